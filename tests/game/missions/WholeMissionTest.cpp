// Recruit mission 1 of the sample campaigns played in the whole game: g_game initialised over the built game
// folder on the recording device and the clocked null sound device, 1/60 s frames, a fixed seed, the
// mission started directly. A scripted gunner reads the live enemies' positions and velocities from the
// unit managers, turns the gun towards where its rounds will meet them with mouse counts worked out from
// the gun's constant mouse factor, and fires with the left button; it calls the first special attack (Q)
// on airplanes and throws grenades (G) at soldiers within reach. The mission's units report every unit that
// leaves play through a recording link, which makes the run's event log.
#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/boats/Boat.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/infantry/Soldier.h"
#include "battlefield/infantry/SoldierState.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "engine/core/GameText.h"
#include "engine/sound/Sound.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIManager.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionSelection.h"
#include "game/newspaper/NewspaperSplash.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerManager.h"
#include "platform/KeyCodes.h"
#include "platform/VectorMath.h"
#include "tests/support/InProcessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::Vec3;

constexpr float kRadiansToDegrees = 57.29578f;
constexpr int kLeftButton = 0;
constexpr int kEnter = 13;
// Game seconds the mission gets to reach the end of its waves.
constexpr double kMissionSeconds = 400;

std::string ActiveDialog(Game& game) {
    UIDialog* dialog = game.GetUIManager() ? game.GetUIManager()->GetActiveDialog() : nullptr;
    return dialog ? dialog->GetName() : "";
}

// Every unit the battlefield reports to the mission, with the frame it left play in; passed on unchanged.
class RecordingMissionLink : public MissionLink {
public:
    RecordingMissionLink(InProcessGame& run, MissionManager& missions) : m_run(run), m_missions(missions) {}

    bool IsMissionRunning() const override { return m_missions.IsMissionRunning(); }
    void OnUnitKilled(TypeInfo* definition, bool killedByPlayer, bool isResupplyUnit, int count) override {
        char line[160];
        std::snprintf(line, sizeof line, "%6lld %s %s%s x%d", static_cast<long long>(m_run.FrameCount()),
                      killedByPlayer ? "killed" : "gone", definition ? definition->GetName().c_str() : "?",
                      isResupplyUnit ? " (resupply)" : "", count);
        log.push_back(line);
        const std::string name = definition ? definition->GetName() : "";
        (killedByPlayer ? killed : gone)[name] += count;
        m_missions.OnUnitKilled(definition, killedByPlayer, isResupplyUnit, count);
    }
    TypeInfo* GetGunGuys() override { return m_missions.GetGunGuys(); }
    TypeInfo* GetMortarGuys() override { return m_missions.GetMortarGuys(); }
    TypeInfo* GetTanks() override { return m_missions.GetTanks(); }

    std::vector<std::string> log;
    std::map<std::string, int> killed;
    std::map<std::string, int> gone;

private:
    InProcessGame& m_run;
    MissionManager& m_missions;
};

// What the gunner may shoot at: a live enemy's place and motion.
struct Target {
    Vec3 position;
    Vec3 velocity;
    bool soldier = false;
};

class ScriptedGunner {
public:
    explicit ScriptedGunner(InProcessGame& run) : m_run(run) {}

    // The gunner's input for the next frame, then the frame.
    void Frame(bool fire) {
        Game& game = m_run.GetGame();
        PlayerManager& players = *game.GetPlayerManager();
        const bool active = fire && game.GetMissionManager()->GetState() == MissionState::Running &&
                            !game.IsUIActive() && players.LocalSeat() && !players.GetGuns().empty();
        bool trigger = false;
        if (m_keyDown) {
            m_run.input.ReleaseKey(m_keyDown);
            m_keyDown = 0;
        } else if (active) {
            // The quad gun first, then whichever gun still has rounds.
            const GunInfo* gun = players.GetCurrentGun();
            if (!m_quadChosen) {
                m_keyDown = kKey3;
                m_quadChosen = true;
            } else if (gun && players.AmmoCount(gun->ammoType) == 0) {
                m_keyDown = kKeyTab;
            }
            if (m_keyDown)
                m_run.input.PressKey(m_keyDown);
        }
        if (active && !m_keyDown) {
            std::vector<Target> targets = Targets(game);
            if (!UseGrenade(players, targets))
                trigger = Aim(players, targets);
            if (CountAirplanes(game) >= 2)
                CallAirStrike(players);
        }
        if (trigger != m_triggerDown) {
            if (trigger)
                m_run.input.PressButton(kLeftButton);
            else
                m_run.input.ReleaseButton(kLeftButton);
            m_triggerDown = trigger;
        }
        m_run.Frame();
    }
    int AirStrikesCalled() const { return m_airStrikes; }
    int GrenadesThrown() const { return m_grenades; }
    // Whether a live soldier ever stood within the grenade's reach.
    bool SoldierWithinGrenadeReach() const { return m_soldierInReach; }
    int SoldiersSeen() const { return m_soldiersSeen; }

private:
    static int CountAirplanes(Game& game) {
        int count = 0;
        for (const Airplane* airplane : game.GetAirplaneManager()->GetAirplanes())
            if (airplane->IsAlive() && airplane->IsIntact() && !airplane->GetType()->goodGuy)
                ++count;
        return count;
    }

    // Live enemies: airplanes (the resupply transport too), boats (a landing boat once its soldiers are
    // ashore), soldiers and tanks.
    std::vector<Target> Targets(Game& game) {
        std::vector<Target> targets;
        for (const Airplane* airplane : game.GetAirplaneManager()->GetAirplanes())
            if (airplane->IsAlive() && airplane->IsIntact() && !airplane->GetType()->goodGuy)
                targets.push_back({airplane->GetPosition(), airplane->GetVelocity()});
        BoatManager& boats = *game.GetBoatManager();
        for (int i = 0; i < boats.GetBoatCount(); ++i) {
            const Boat* boat = boats.GetBoat(i);
            if (!boat || !boat->IsInPlay() || boat->GetState() == BoatState::Sinking)
                continue;
            if (boat->GetType()->kind == HIGGINS && !boat->AreTroopsDeployed())
                continue;
            targets.push_back({boat->GetPosition() + Vec3{0, 0, 40}, boat->GetVelocity()});
        }
        InfantryManager& infantry = *game.GetInfantryManager();
        int soldiers = 0;
        for (int i = 0; i < infantry.GetSoldierCount(); ++i) {
            const Soldier* soldier = infantry.GetSoldier(i);
            if (soldier && soldier->IsAlive()) {
                // A mortar man at his mortar crouches: his sprite's middle stands lower than a walking
                // soldier's.
                const int state = soldier->GetState();
                const bool crouched = state >= kSoldierSettingUpMortar && state <= kSoldierIdlingWhileSetup;
                const Vec3 middle = soldier->GetPosition() + Vec3{0, 0, crouched ? 20.0f : 60.0f};
                targets.push_back({middle, {}, true});
                ++soldiers;
            }
        }
        m_soldiersSeen = std::max(m_soldiersSeen, soldiers);
        TankManager& tanks = *game.GetTankManager();
        for (int i = 0; i < tanks.GetTankCount(); ++i) {
            const Tank* tank = tanks.GetTank(i);
            if (tank && tank->IsAlive())
                targets.push_back({tank->GetPosition() + Vec3{0, 0, 60}, tank->GetVelocity()});
        }
        return targets;
    }

    // Turns the gun towards the nearest target's meeting point; true when it is on it (fire).
    bool Aim(PlayerManager& players, const std::vector<Target>& targets) {
        const GunInfo* gun = players.GetCurrentGun();
        const PlayerSeat& seat = *players.LocalSeat();
        const auto* round = gun ? dynamic_cast<const BulletType*>(gun->bullet) : nullptr;
        if (!round || targets.empty())
            return false;
        const Vec3 muzzle = seat.position;
        const float speed = gun->velocity;
        const float gravity = round->gravity * BulletManager::kGravityScale;
        const Target* best = nullptr;
        float bestDistance = 0;
        for (const Target& target : targets) {
            float distance = platform::Length(target.position - muzzle);
            if (!best || distance < bestDistance) {
                best = &target;
                bestDistance = distance;
            }
        }
        // Where the round meets the target: the flight time refined a few times.
        float t = bestDistance / speed;
        Vec3 aim = best->position;
        for (int i = 0; i < 4; ++i) {
            aim = best->position + best->velocity * t;
            t = platform::Length(aim - muzzle) / speed;
        }
        aim.z += 0.5f * gravity * t * t;
        const Vec3 d = aim - muzzle;
        const float pitch = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * kRadiansToDegrees;
        const float yawError = YawError(d, seat.yaw);
        const float pitchError = pitch - (seat.pitch + players.GetShakePitch());
        MoveMouse(*gun, yawError, pitchError);
        const float reach = speed * round->life;
        return std::fabs(yawError) < 0.6f && std::fabs(pitchError) < 0.6f && bestDistance < reach * 0.8f;
    }

    // Degrees the seat must turn to face along d (yaw 0 looks along +Y, positive yaw turns left), between
    // -180 and 180.
    static float YawError(const Vec3& d, float seatYaw) {
        float error = std::atan2(-d.x, d.y) * kRadiansToDegrees - seatYaw;
        while (error > 180)
            error -= 360;
        while (error < -180)
            error += 360;
        return error;
    }

    // Mouse counts that turn the gun by these degrees: yaw falls and pitch rises with the counts, each by
    // the gun's constant factor times the engine's scale of one count; a few degrees a frame at most.
    void MoveMouse(const GunInfo& gun, float yawDegrees, float pitchDegrees) {
        const float scale = m_run->ScaleMouseAxis(1);
        const float xFactor = gun.mouseX.factor * scale, yFactor = gun.mouseY.factor * scale;
        auto counts = [](float degrees, float factor) {
            float c = std::round(degrees / factor);
            return static_cast<int>(std::clamp(c, -30.0f, 30.0f));
        };
        int dx = xFactor > 0 ? -counts(yawDegrees, xFactor) : 0;
        int dy = yFactor > 0 ? -counts(pitchDegrees, yFactor) : 0;
        if (dx != 0 || dy != 0)
            m_run.input.MoveMouse(dx, dy);
    }

    // A soldier within throwing range: G held while the throw is aimed at him (the range follows the pitch),
    // let go to throw. True while the grenade takes the gunner's hands.
    bool UseGrenade(PlayerManager& players, const std::vector<Target>& targets) {
        const GunInfo* grenade = players.GetGrenade();
        const PlayerSeat& seat = *players.LocalSeat();
        if (!grenade || players.AmmoCount(grenade->ammoType) == 0)
            return false;
        const Target* near = nullptr;
        float nearest = 0;
        for (const Target& target : targets) {
            const Vec3 d = target.position - seat.position;
            float range = std::sqrt(d.x * d.x + d.y * d.y);
            if (target.soldier && range > grenade->aimingRange.min && range < grenade->aimingRange.max &&
                (!near || range < nearest)) {
                near = &target;
                nearest = range;
            }
        }
        m_soldierInReach = m_soldierInReach || near;
        if (!m_grenadeDown) {
            if (!near || players.GetGrenadeCooldown() > 0)
                return false;
            m_run.input.PressKey(kKeyG);
            m_grenadeDown = true;
            m_aimFrames = 0;
            return true;
        }
        if (!players.IsAimingGrenade() && ++m_aimFrames > 30) {
            m_run.input.ReleaseKey(kKeyG);
            m_grenadeDown = false;
            return false;
        }
        if (!near) {
            m_run.input.ReleaseKey(kKeyG);
            m_grenadeDown = false;
            return false;
        }
        const Vec3 d = near->position - seat.position;
        const float yawError = YawError(d, seat.yaw);
        const float t =
            (nearest - grenade->aimingRange.min) / (grenade->aimingRange.max - grenade->aimingRange.min);
        const float pitch =
            grenade->aimingPitch.min + t * (grenade->aimingPitch.max - grenade->aimingPitch.min);
        const float pitchError = pitch - seat.pitch;
        MoveMouse(*grenade, yawError, pitchError);
        if (players.IsAimingGrenade() && std::fabs(yawError) < 0.6f && std::fabs(pitchError) < 0.6f) {
            m_run.input.ReleaseKey(kKeyG);
            m_grenadeDown = false;
            ++m_grenades;
        }
        return true;
    }

    void CallAirStrike(PlayerManager& players) {
        bool ready = false, inFlight = false;
        float reloadLeft = 0;
        players.GetSpecialAttackState(0, ready, inFlight, reloadLeft);
        if (!ready || inFlight)
            return;
        if (m_qDown) {
            m_run.input.ReleaseKey(kKeyQ);
            m_qDown = false;
            return;
        }
        m_run.input.PressKey(kKeyQ);
        m_qDown = true;
        ++m_airStrikes;
    }

    InProcessGame& m_run;
    bool m_triggerDown = false;
    uint8_t m_keyDown = 0;
    bool m_quadChosen = false;
    bool m_grenadeDown = false;
    bool m_qDown = false;
    int m_aimFrames = 0;
    int m_airStrikes = 0;
    int m_grenades = 0;
    bool m_soldierInReach = false;
    int m_soldiersSeen = 0;
};

// One run of the game with Recruit mission 1 started from a new single player at difficulty 0.
class MissionRun {
public:
    explicit MissionRun(unsigned seed) : game(seed), gunner(game) {
        Game& g = game.GetGame();
        missions = g.GetMissionManager();
        link = std::make_unique<RecordingMissionLink>(game, *missions);
        g.GetAirplaneManager()->SetMissionLink(link.get());
        g.GetBoatManager()->SetMissionLink(link.get());
        g.GetInfantryManager()->SetMissionLink(link.get());
        g.GetTankManager()->SetMissionLink(link.get());
        missions->SetDifficulty(0);
        missions->StartSinglePlayerMission(0, 0, 0);
    }
    ~MissionRun() {
        Game& g = game.GetGame();
        g.GetAirplaneManager()->SetMissionLink(missions);
        g.GetBoatManager()->SetMissionLink(missions);
        g.GetInfantryManager()->SetMissionLink(missions);
        g.GetTankManager()->SetMissionLink(missions);
    }

    // Frames until the waves are done, the mission failed or the time is up; the gunner fires or holds.
    void Play(bool fire) {
        const int64_t last = game.FrameCount() + static_cast<int64_t>(kMissionSeconds * 60);
        while (game.FrameCount() < last && !missions->AreWavesDone() && !missions->IsFailed() &&
               !game->GetPlayerManager()->IsOutOfAction()) {
            int wave = missions->GetWave();
            MissionState state = missions->GetState();
            gunner.Frame(fire);
            if (missions->GetWave() != wave || missions->GetState() != state)
                Note("wave " + std::to_string(missions->GetWave()) + " state " +
                     std::to_string(static_cast<int>(missions->GetState())));
        }
        Note(missions->AreWavesDone()                    ? "waves done"
             : missions->IsFailed()                      ? "failed"
             : game->GetPlayerManager()->IsOutOfAction() ? "out of action"
                                                         : "time up");
        char health[64];
        std::snprintf(health, sizeof health, "health %.0f lowest %.0f",
                      game->GetPlayerManager()->GetPlayer(0).health,
                      game->GetPlayerManager()->GetStats().healthLow);
        Note(health);
    }
    // The run's events: the mission's steps and every unit that left play, each with its frame.
    std::vector<std::string> EventLog() const {
        std::vector<std::string> events = steps;
        events.insert(events.end(), link->log.begin(), link->log.end());
        std::sort(events.begin(), events.end());
        return events;
    }
    void Note(const std::string& what) {
        char stamp[24];
        std::snprintf(stamp, sizeof stamp, "%6lld ", static_cast<long long>(game.FrameCount()));
        steps.push_back(stamp + what);
    }
    std::string CentreLine() {
        TextObject* line = game->GetMessageText(1, 0);
        return line ? line->GetText() : "";
    }

    InProcessGame game;
    ScriptedGunner gunner;
    MissionManager* missions = nullptr;
    std::unique_ptr<RecordingMissionLink> link;
    std::vector<std::string> steps;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

int Count(const std::map<std::string, int>& counts, const char* name) {
    auto found = counts.find(name);
    return found == counts.end() ? 0 : found->second;
}

TEST(WholeMission, TheScriptedGunnerPlaysRecruitMissionOneThroughToTheNextBriefing) {
    MissionRun run(1234);
    Game& game = run.game.GetGame();
    // The gunner is no marksman: whether it outlives the bombs hangs on every detail of the battle, which
    // any change to a unit's behaviour moves. Kept alive, its run shows the mission's flow; being put out of
    // action is the hold-fire run's.
    game.GetPlayerManager()->SetGodMode(true);
    run.Play(true);
    const std::string events = Joined(run.EventLog());
    ASSERT_TRUE(run.missions->AreWavesDone()) << events;
    ASSERT_FALSE(run.missions->IsFailed()) << events;
    const Mission& mission = *run.missions->GetCurrentMission();
    EXPECT_EQ(mission.name, "Coast Watch");
    EXPECT_EQ(run.missions->GetWave(), mission.waves.Count());

    // Every kind of enemy the mission brings was met and shot: fighters and bombers, patrol boats, the
    // soldiers the landing boat put ashore; the mission has no tank landing craft, so no tanks came.
    const RecordingMissionLink& link = *run.link;
    EXPECT_GE(Count(link.killed, "Fighter"), 1) << events;
    EXPECT_GE(Count(link.killed, "Bomber"), 2) << events;
    EXPECT_GE(Count(link.killed, "Patrol Boat"), 1) << events;
    EXPECT_EQ(Count(link.gone, "Landing Boat"), 1) << events;
    EXPECT_GE(run.gunner.SoldiersSeen(), 1);
    EXPECT_GE(Count(link.killed, "Rifleman") + Count(link.killed, "Mortar Man"), run.gunner.SoldiersSeen())
        << events;
    EXPECT_EQ(game.GetTankManager()->GetTankCount(), 0);
    // The air strike flew (its fighters left play again).
    EXPECT_GE(run.gunner.AirStrikesCalled(), 1);
    EXPECT_GE(Count(link.gone, "Allied Fighter"), 1) << events;

    // A grenade flew at the soldiers ashore once one came within its reach (the mission hands out fifteen;
    // the beach lies near the edge of the reach, so the gun may have shot them all before).
    const GunInfo* grenade = game.GetPlayerManager()->GetGrenade();
    ASSERT_NE(grenade, nullptr);
    if (run.gunner.SoldierWithinGrenadeReach()) {
        EXPECT_GE(run.gunner.GrenadesThrown(), 1);
        EXPECT_LT(game.GetPlayerManager()->AmmoCount(grenade->ammoType),
                  15 + game.GetPlayerManager()->GetStats().ammoResupplied[grenade->ammoType]);
    }

    // The kills are credited: the objective's bombers, the player's score; a shot-down resupply unit
    // delivered its ammunition.
    PlayerManager& players = *game.GetPlayerManager();
    EXPECT_GE(run.missions->GetObjectiveCounters()[0].killed, 2);
    EXPECT_GT(players.GetPlayer(0).score, 0);
    EXPECT_GE(Count(link.killed, "Junkers") + Count(link.killed, "Cargo Ship"), 1) << events;
    int resupplied = 0;
    for (int rounds : players.GetStats().ammoResupplied)
        resupplied += rounds;
    EXPECT_GT(resupplied, 0);

    // The complete line and sound, then N opens the score screen and stops the sound.
    EXPECT_EQ(run.CentreLine(), GetGameText(GameTextId::kMissionComplete));
    ASSERT_NE(run.missions->GetCompleteSound(), nullptr);
    EXPECT_TRUE(run.missions->GetCompleteSound()->PlayingFlag());
    run.game.TapKey(kKeyN);
    EXPECT_EQ(run.missions->GetState(), MissionState::Scoring);
    EXPECT_EQ(ActiveDialog(game), "Scoring");
    EXPECT_FALSE(run.missions->GetCompleteSound()->PlayingFlag());

    // Whatever screens follow the score screen are dismissed by a key until the next briefing shows, or
    // the next mission starts (a won province goes on through the newspaper and the war map, whose end
    // starts the next mission).
    std::vector<std::string> screens;
    const int64_t last = run.game.FrameCount() + 120 * 60;
    auto nextMissionStarted = [&] {
        return run.missions->GetMissionIndex() == 1 && run.missions->GetState() != MissionState::Idle;
    };
    while (run.game.FrameCount() < last && ActiveDialog(game) != "Objectives" && !nextMissionStarted()) {
        const std::string dialog = ActiveDialog(game);
        const std::string screen = !dialog.empty()                                          ? dialog
                                   : game.IsWarMapActive()                                  ? "war map"
                                   : game.GetNewspaper() && game.GetNewspaper()->IsActive() ? "newspaper"
                                                                                            : "";
        if (!screen.empty() && (screens.empty() || screens.back() != screen))
            screens.push_back(screen);
        if (run.game.FrameCount() % 60 == 0) {
            if (!dialog.empty())
                run.game.TypeChar(kEnter);
            else if (!screen.empty())
                run.game.TapKey(kKeySpace);
        }
        run.game.Frame();
    }
    ASSERT_TRUE(ActiveDialog(game) == "Objectives" || nextMissionStarted()) << Joined(screens);
    if (ActiveDialog(game) == "Objectives") {
        EXPECT_EQ(run.missions->GetState(), MissionState::BriefingNext);
        EXPECT_EQ(g_selectedMission, 1);
    }
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.front(), "Scoring") << Joined(screens);
}

TEST(WholeMission, OneSeedPlaysOneEventLogTwice) {
    std::vector<std::string> first, second;
    {
        MissionRun run(4321);
        run.Play(true);
        first = run.EventLog();
    }
    {
        MissionRun run(4321);
        run.Play(true);
        second = run.EventLog();
    }
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(Joined(first), Joined(second));
}

// Nothing leaves play early in this mission (the bombers of the objective come back over the sea only
// after some 280 s), so a gunner who holds fire is put out of action before the objective can fail.
TEST(WholeMission, HoldingFirePutsThePlayerOutOfActionAndRestartStartsTheMissionOver) {
    MissionRun run(99);
    Game& game = run.game.GetGame();
    PlayerManager& players = *game.GetPlayerManager();
    run.Play(false);
    const std::string events = Joined(run.EventLog());
    EXPECT_FALSE(run.missions->AreWavesDone()) << events;
    EXPECT_EQ(players.GetPlayer(0).health, 0.0f);
    EXPECT_TRUE(players.IsOutOfAction());
    EXPECT_EQ(ActiveDialog(game), "Telegram");
    EXPECT_EQ(run.missions->GetObjectiveCounters()[0].killed, 0);

    game.GetUIManager()->Hide();
    run.missions->RestartMission();
    EXPECT_EQ(run.missions->GetState(), MissionState::LoadingText);
    for (int i = 0; i < 600 && run.missions->GetWave() != 0; ++i)
        run.game.Frame();
    EXPECT_EQ(run.missions->GetState(), MissionState::Running);
    EXPECT_EQ(run.missions->GetWave(), 0);
    EXPECT_FALSE(run.missions->IsFailed());
    EXPECT_EQ(players.GetPlayer(0).health, 100.0f);
    EXPECT_FALSE(players.IsOutOfAction());
    EXPECT_EQ(run.missions->GetObjectiveCounters()[0].escaped, 0);
    // The restarted mission plays through as a new one (the gunner kept alive, as in the first run).
    players.SetGodMode(true);
    run.Play(true);
    EXPECT_TRUE(run.missions->AreWavesDone()) << Joined(run.EventLog());
}

} // namespace
