// A mission of the sample campaigns played in the whole game (InProcessGame: the built game folder, the
// recording device and the clocked null sound device, 1/60 s frames, a fixed seed), the mission started
// directly. A scripted gunner reads the live enemies' positions and velocities from the unit managers,
// turns the gun towards where its rounds will meet them with mouse counts worked out from the gun's
// constant mouse factor, and fires with the left button; it calls the first special attack (Q) on
// airplanes and throws grenades (G) at soldiers within reach. Its orders name the gun it holds and what it
// shoots at. The mission's units report every unit that leaves play through a recording link, which makes
// the run's event log. Header only: the programs that include it link the game library.
#pragma once

#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/boats/Boat.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/infantry/Soldier.h"
#include "battlefield/infantry/SoldierState.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIManager.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/missions/WaveBoatGroup.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerManager.h"
#include "platform/input/KeyCodes.h"
#include "platform/math/VectorMath.h"
#include "tests/support/game/InProcessGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wholegame {

constexpr float kRadiansToDegrees = 57.29578f;
constexpr int kLeftButton = 0;

inline std::string ActiveDialog(Game& game) {
    UIDialog* dialog = game.GetUIManager() ? game.GetUIManager()->GetActiveDialog() : nullptr;
    return dialog ? dialog->GetName() : "";
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

inline int Count(const std::map<std::string, int>& counts, const char* name) {
    auto found = counts.find(name);
    return found == counts.end() ? 0 : found->second;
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

enum class TargetKind { Airplane, Boat, Soldier, Tank };

// What the gunner may shoot at: a live enemy's place and motion, its kind, its index in its manager's
// list, and whether only armour-piercing rounds harm it (tanks and every boat but the patrol and landing
// boats).
struct Target {
    platform::Vec3 position;
    platform::Vec3 velocity;
    TargetKind kind = TargetKind::Airplane;
    int index = -1;
    bool armoured = false;
};

// What the gunner does: the gun it takes first (by name; one the mission does not hand out is not taken),
// whether it changes guns (to one with rounds when that one runs dry, to an armour-piercing one in reach
// while the nearest target is armoured, and back), what it shoots at (every enemy when accept is empty),
// whether it throws grenades and calls the air strike.
struct GunnerOrders {
    std::string gun = "50cal Quad Machine Gun";
    bool changeGuns = true;
    std::function<bool(const Target&)> accept;
    bool grenades = true;
    bool airStrikes = true;
};

class ScriptedGunner {
public:
    explicit ScriptedGunner(InProcessGame& run) : m_run(run) {}

    // New orders from the next frame on: the gun is taken again.
    void SetOrders(const GunnerOrders& orders) {
        m_orders = orders;
        m_gunChosen = false;
    }

    // The gunner's input for the next frame, then the frame.
    void Frame(bool fire) {
        Game& game = m_run.GetGame();
        PlayerManager& players = *game.GetPlayerManager();
        const bool active = fire && game.GetMissionManager()->GetState() == MissionState::Running &&
                            !game.IsUIActive() && players.LocalSeat() && !players.GetGuns().empty();
        bool trigger = false;
        m_onTarget = false;
        std::vector<Target> targets;
        if (active)
            targets = Targets(game);
        if (m_keyDown) {
            m_run.input.ReleaseKey(m_keyDown);
            m_keyDown = 0;
        } else if (active) {
            // The ordered gun first; then one that harms the nearest target, or whichever gun still has
            // rounds.
            const GunInfo* gun = players.GetCurrentGun();
            if (!m_gunChosen) {
                m_keyDown = GunKey(players, m_orders.gun);
                m_gunChosen = true;
            } else if (m_orders.changeGuns && gun && players.AmmoCount(gun->ammoType) == 0) {
                m_keyDown = kKeyTab;
            } else if (m_orders.changeGuns) {
                m_keyDown = GunForTarget(players, targets);
            }
            if (m_keyDown)
                m_run.input.PressKey(m_keyDown);
        }
        if (active && !m_keyDown) {
            if (!(m_orders.grenades && UseGrenade(players, targets)))
                trigger = Aim(players, targets);
            if (m_orders.airStrikes && CountAirplanes(game) >= 2)
                CallAirStrike(players);
        }
        if (trigger != m_triggerDown) {
            if (trigger)
                m_run.input.PressButton(kLeftButton);
            else
                m_run.input.ReleaseButton(kLeftButton);
            m_triggerDown = trigger;
        }
        m_onTarget = trigger;
        m_run.Frame();
    }
    int AirStrikesCalled() const { return m_airStrikes; }
    int GrenadesThrown() const { return m_grenades; }
    // Whether a live soldier ever stood within the grenade's reach.
    bool SoldierWithinGrenadeReach() const { return m_soldierInReach; }
    int SoldiersSeen() const { return m_soldiersSeen; }
    // Whether the trigger was held on a target in the last frame.
    bool OnTarget() const { return m_onTarget; }

private:
    // The key that takes the named gun (the keys 1 to 6 take the guns in hand order); 0 for none.
    static uint8_t GunKey(PlayerManager& players, const std::string& name) {
        const std::vector<GunSlot>& guns = players.GetGuns();
        for (size_t i = 0; i < guns.size() && i < 6; ++i)
            if (guns[i].gun && guns[i].gun->GetName() == name)
                return static_cast<uint8_t>(kKey1 + i);
        return 0;
    }

    static const BulletType* Round(const GunInfo* gun) {
        return gun ? dynamic_cast<const BulletType*>(gun->bullet) : nullptr;
    }
    // The nearest target to the seat; null for none.
    static const Target* Nearest(const PlayerSeat& seat, const std::vector<Target>& targets) {
        const Target* best = nullptr;
        float bestDistance = 0;
        for (const Target& target : targets) {
            float distance = platform::Length(target.position - seat.position);
            if (!best || distance < bestDistance) {
                best = &target;
                bestDistance = distance;
            }
        }
        return best;
    }
    // The key of the gun for the nearest target when the gun in hand is not it: for an armoured one the
    // first gun with armour-piercing rounds left that reach it, for any other the ordered gun while it has
    // rounds; 0 to keep the gun in hand.
    uint8_t GunForTarget(PlayerManager& players, const std::vector<Target>& targets) const {
        const Target* nearest = Nearest(*players.LocalSeat(), targets);
        const GunInfo* current = players.GetCurrentGun();
        const BulletType* currentRound = Round(current);
        if (!nearest || !currentRound)
            return 0;
        const std::vector<GunSlot>& guns = players.GetGuns();
        if (nearest->armoured) {
            if (currentRound->armorPiercing)
                return 0;
            const float distance = platform::Length(nearest->position - players.LocalSeat()->position);
            for (size_t i = 0; i < guns.size() && i < 6; ++i) {
                const BulletType* round = Round(guns[i].gun);
                if (round && round->armorPiercing && players.AmmoCount(guns[i].gun->ammoType) > 0 &&
                    distance < guns[i].gun->velocity * round->life * 0.8f)
                    return static_cast<uint8_t>(kKey1 + i);
            }
            return 0;
        }
        if (current->GetName() == m_orders.gun)
            return 0;
        for (size_t i = 0; i < guns.size() && i < 6; ++i)
            if (guns[i].gun && guns[i].gun->GetName() == m_orders.gun &&
                players.AmmoCount(guns[i].gun->ammoType) > 0)
                return static_cast<uint8_t>(kKey1 + i);
        return 0;
    }

    static int CountAirplanes(Game& game) {
        int count = 0;
        for (const Airplane* airplane : game.GetAirplaneManager()->GetAirplanes())
            if (airplane->IsAlive() && airplane->IsIntact() && !airplane->GetType()->goodGuy)
                ++count;
        return count;
    }

    void Add(std::vector<Target>& targets, const Target& target) const {
        if (!m_orders.accept || m_orders.accept(target))
            targets.push_back(target);
    }

    // Live enemies: airplanes (the resupply transport too), boats (a landing boat once its soldiers are
    // ashore), soldiers and tanks.
    std::vector<Target> Targets(Game& game) {
        std::vector<Target> targets;
        const std::vector<Airplane*>& airplanes = game.GetAirplaneManager()->GetAirplanes();
        for (size_t i = 0; i < airplanes.size(); ++i) {
            const Airplane* airplane = airplanes[i];
            if (airplane->IsAlive() && airplane->IsIntact() && !airplane->GetType()->goodGuy)
                Add(targets, {airplane->GetPosition(), airplane->GetVelocity(), TargetKind::Airplane,
                              static_cast<int>(i)});
        }
        BoatManager& boats = *game.GetBoatManager();
        for (int i = 0; i < boats.GetBoatCount(); ++i) {
            const Boat* boat = boats.GetBoat(i);
            if (!boat || !boat->IsInPlay() || boat->GetState() == BoatState::Sinking)
                continue;
            if (boat->GetType()->kind == HIGGINS && !boat->AreTroopsDeployed())
                continue;
            const bool armoured = boat->GetType()->kind != PATROL_BOAT && boat->GetType()->kind != HIGGINS;
            Add(targets, {boat->GetPosition() + platform::Vec3{0, 0, 40}, boat->GetVelocity(),
                          TargetKind::Boat, i, armoured});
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
                const platform::Vec3 middle =
                    soldier->GetPosition() + platform::Vec3{0, 0, crouched ? 20.0f : 60.0f};
                Add(targets, {middle, {}, TargetKind::Soldier, i});
                ++soldiers;
            }
        }
        m_soldiersSeen = std::max(m_soldiersSeen, soldiers);
        TankManager& tanks = *game.GetTankManager();
        for (int i = 0; i < tanks.GetTankCount(); ++i) {
            const Tank* tank = tanks.GetTank(i);
            if (tank && tank->IsAlive())
                Add(targets, {tank->GetPosition() + platform::Vec3{0, 0, 60}, tank->GetVelocity(),
                              TargetKind::Tank, i, true});
        }
        return targets;
    }

    // Turns the gun towards the nearest target's meeting point; true when it is on it (fire).
    bool Aim(PlayerManager& players, const std::vector<Target>& targets) {
        const GunInfo* gun = players.GetCurrentGun();
        const PlayerSeat& seat = *players.LocalSeat();
        const BulletType* round = Round(gun);
        if (!round || targets.empty())
            return false;
        const platform::Vec3 muzzle = seat.position;
        const float speed = gun->velocity;
        const float gravity = round->gravity * BulletManager::kGravityScale;
        const Target* best = Nearest(seat, targets);
        const float bestDistance = platform::Length(best->position - muzzle);
        // Where the round meets the target: the flight time refined a few times.
        float t = bestDistance / speed;
        platform::Vec3 aim = best->position;
        for (int i = 0; i < 4; ++i) {
            aim = best->position + best->velocity * t;
            t = platform::Length(aim - muzzle) / speed;
        }
        aim.z += 0.5f * gravity * t * t;
        const platform::Vec3 d = aim - muzzle;
        const float pitch = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * kRadiansToDegrees;
        const float yawError = YawError(d, seat.yaw);
        const float pitchError = pitch - (seat.pitch + players.GetShakePitch());
        MoveMouse(*gun, yawError, pitchError);
        const float reach = speed * round->life;
        return std::fabs(yawError) < 0.6f && std::fabs(pitchError) < 0.6f && bestDistance < reach * 0.8f;
    }

    // Degrees the seat must turn to face along d (yaw 0 looks along +Y, positive yaw turns left), between
    // -180 and 180.
    static float YawError(const platform::Vec3& d, float seatYaw) {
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
            const platform::Vec3 d = target.position - seat.position;
            float range = std::sqrt(d.x * d.x + d.y * d.y);
            if (target.kind == TargetKind::Soldier && range > grenade->aimingRange.min &&
                range < grenade->aimingRange.max && (!near || range < nearest)) {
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
        const platform::Vec3 d = near->position - seat.position;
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
    GunnerOrders m_orders;
    bool m_triggerDown = false;
    bool m_onTarget = false;
    uint8_t m_keyDown = 0;
    bool m_gunChosen = false;
    bool m_grenadeDown = false;
    bool m_qDown = false;
    int m_aimFrames = 0;
    int m_airStrikes = 0;
    int m_grenades = 0;
    bool m_soldierInReach = false;
    int m_soldiersSeen = 0;
};

// The index of the first mission of the difficulty whose waves send a boat of the kind; -1 for none.
inline int FirstMissionWithBoat(const MissionManager& missions, int difficulty, BoatKind kind) {
    const PtrArray<Mission>& list = missions.GetMissions(difficulty);
    for (int m = 0; m < list.Count(); ++m)
        for (int w = 0; w < list.Get(m)->waves.Count(); ++w)
            for (int g = 0; g < list.Get(m)->waves.Get(w)->boatGroups.Count(); ++g) {
                const auto* boat =
                    dynamic_cast<const BoatType*>(list.Get(m)->waves.Get(w)->boatGroups.Get(g)->boat);
                if (boat && boat->kind == kind)
                    return m;
            }
    return -1;
}

// One run of the game with a mission started from a new single player: of the Recruit campaign at
// difficulty 0 unless another is given; the mission of that index, or the one the picker chooses from the
// loaded missions of that campaign.
class MissionRun {
public:
    using Picker = std::function<int(const MissionManager&)>;

    explicit MissionRun(unsigned seed, int mission = 0)
        : MissionRun(seed, [mission](const MissionManager&) { return mission; }) {}
    MissionRun(unsigned seed, const Picker& pick, int difficulty = 0) : game(seed), gunner(game) {
        Game& g = game.GetGame();
        missions = g.GetMissionManager();
        link = std::make_unique<RecordingMissionLink>(game, *missions);
        g.GetAirplaneManager()->SetMissionLink(link.get());
        g.GetBoatManager()->SetMissionLink(link.get());
        g.GetInfantryManager()->SetMissionLink(link.get());
        g.GetTankManager()->SetMissionLink(link.get());
        missions->SetDifficulty(difficulty);
        missionIndex = pick(*missions);
        if (missionIndex >= 0)
            missions->StartSinglePlayerMission(missionIndex, 0, 0);
    }
    ~MissionRun() {
        Game& g = game.GetGame();
        g.GetAirplaneManager()->SetMissionLink(missions);
        g.GetBoatManager()->SetMissionLink(missions);
        g.GetInfantryManager()->SetMissionLink(missions);
        g.GetTankManager()->SetMissionLink(missions);
    }
    MissionRun(const MissionRun&) = delete;
    MissionRun& operator=(const MissionRun&) = delete;

    // Frames until the waves are done, the mission failed, the player is out of action or seconds of game
    // time are up; the gunner fires or holds.
    void Play(bool fire, double seconds) {
        PlayUntil(fire, seconds, [] { return false; });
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
    // The same until done holds (checked before each frame); true when it did.
    template <class Done> bool PlayUntil(bool fire, double seconds, Done done) {
        const int64_t last = game.FrameCount() + static_cast<int64_t>(seconds * 60);
        while (game.FrameCount() < last && !missions->AreWavesDone() && !missions->IsFailed() &&
               !game->GetPlayerManager()->IsOutOfAction()) {
            if (done())
                return true;
            int wave = missions->GetWave();
            MissionState state = missions->GetState();
            gunner.Frame(fire);
            if (missions->GetWave() != wave || missions->GetState() != state)
                Note("wave " + std::to_string(missions->GetWave()) + " state " +
                     std::to_string(static_cast<int>(missions->GetState())));
        }
        return done();
    }
    // Frames of the gunner until done holds (checked before each frame) or seconds of game time are up,
    // whatever the mission's state; true when done held. A failed mission's screen is put away as it comes:
    // the battle goes on under it.
    template <class Done> bool FightUntil(bool fire, double seconds, Done done) {
        for (int64_t last = game.FrameCount() + static_cast<int64_t>(seconds * 60);
             game.FrameCount() < last;) {
            if (done())
                return true;
            if (missions->IsFailed() && ActiveDialog(game.GetGame()) == "MissionFailed")
                game->GetUIManager()->Hide();
            gunner.Frame(fire);
        }
        return done();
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
    // The mission started; -1 when the picker found none (nothing started).
    int missionIndex = -1;
    std::unique_ptr<RecordingMissionLink> link;
    std::vector<std::string> steps;
};

} // namespace wholegame
