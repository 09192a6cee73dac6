// Recruit mission 1 of the sample campaigns played through the mission manager: a battlefield that flies
// and sails the spawned units (each leaves play 30 s after it came, a landing boat lands its soldiers after
// 20 s) and a gunner who shoots the oldest enemy in play every 1.5 s. Every wave ends, the kills are
// credited, a resupply is delivered, the complete line and sound come, N opens "Scoring" and closing it
// leads to the next briefing; one seed gives one event log twice; holding fire fails the mission and
// RestartMission starts it again.
#include "tests/game/missions/MissionTestBase.h"

#include "engine/defs/TypeDatabase.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

using namespace missiontest;

const std::string kMissionsContent = std::string(KORVANE_SOURCE_DIR) + "/content/Missions/";

std::string ReadContent(const std::string& name) {
    std::ifstream in(kMissionsContent + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The units in play, moved on by Step; the mission hears of each that leaves play through MissionLink.
class SimulatedBattlefield : public missionfixtures::RecordingBattlefield {
public:
    SimulatedBattlefield(EventLog& log, MissionLink*& link)
        : RecordingBattlefield(log), m_log(log), m_link(link) {}

    bool AllHostilesGone() override { return None("Airplane"); }
    bool AllBoatsDone() override { return None("Boat"); }
    bool AllInfantryDead() override { return None("Infantry"); }
    bool AllTanksDead() override { return None("Tank"); }

    void SpawnAirplanes(int count, TypeInfo* airplane) override { Spawn(count, airplane); }
    int AddBoats(int count, TypeInfo* boat) override {
        int first = static_cast<int>(m_units.size());
        Spawn(count, boat);
        return first;
    }
    void ClearBullets() override {}
    void ResetBoats() override { m_units.clear(); }
    // A battlefield as new.
    void Reset() {
        m_units.clear();
        m_killed.clear();
        m_time = 0;
        m_reload = 0;
    }

    // Advances the battlefield by dt; a firing gunner shoots the oldest enemy in play every 1.5 s.
    void Step(float dt, bool firing) {
        m_time += dt;
        for (size_t i = 0; i < m_units.size(); ++i) {
            Unit& unit = m_units[i];
            if (!unit.alive)
                continue;
            unit.age += dt;
            if (Kind(unit) == "HIGGINS" && unit.age >= 20) {
                // The boat lands its soldiers and leaves play.
                Leave(i, false);
                Spawn(2, m_link->GetGunGuys());
                Spawn(1, m_link->GetMortarGuys());
            } else if (!TypeDatabase::IsCategory(unit.definition, "Infantry") && unit.age >= 30) {
                Leave(i, false);
            }
        }
        m_reload -= dt;
        if (firing && m_reload <= 0) {
            // The gunner leaves the landing boats to come ashore and shoots their soldiers there.
            for (size_t i = 0; i < m_units.size(); ++i)
                if (m_units[i].alive && Kind(m_units[i]) != "HIGGINS") {
                    Leave(i, true);
                    m_reload = 1.5f;
                    break;
                }
        }
    }
    int Killed(const std::string& name) const { return m_killed.count(name) ? m_killed.at(name) : 0; }

private:
    struct Unit {
        TypeInfo* definition;
        float age;
        bool alive;
    };
    static std::string Kind(const Unit& unit) { return missionfixtures::AsFixture(*unit.definition)->kind; }
    bool None(const char* category) const {
        for (const Unit& unit : m_units)
            if (unit.alive && TypeDatabase::IsCategory(unit.definition, category) && !IsResupply(unit))
                return false;
        return true;
    }
    static bool IsResupply(const Unit& unit) {
        return Kind(unit) == "CARGO_BOAT" || Kind(unit) == "TRANSPORT";
    }
    void Spawn(int count, TypeInfo* definition) {
        for (int i = 0; i < count; ++i)
            m_units.push_back({definition, 0, true});
        Record("spawn " + std::to_string(count) + " " + definition->GetName());
    }
    void Leave(size_t index, bool killed) {
        Unit unit = m_units[index];
        m_units[index].alive = false;
        Record(std::string(killed ? "kill " : "away ") + unit.definition->GetName());
        if (killed)
            ++m_killed[unit.definition->GetName()];
        m_link->OnUnitKilled(unit.definition, killed, IsResupply(unit), 1);
    }
    void Record(const std::string& what) {
        char stamp[24];
        std::snprintf(stamp, sizeof stamp, "%7.3f ", static_cast<double>(m_time));
        m_log.push_back(stamp + what);
    }

    EventLog& m_log;
    MissionLink*& m_link;
    std::vector<Unit> m_units;
    std::map<std::string, int> m_killed;
    float m_time = 0;
    float m_reload = 0;
};

class SampleMissionRunTest : public MissionTestBase {
protected:
    void SetUp() override {
        MissionTestBase::SetUp();
        WriteText("Units.ini", missionfixtures::kSampleCampaignUnits);
        Build(ReadContent("MissionsRecruit.ini"), ReadContent("SpecialMissionsRecruit.ini"));
        link = missions;
        missions->SetBattlefield(&field);
        missions->SetDifficulty(0);
    }
    // Plays frames until the state is left or the time is up; the battlefield moves before each frame.
    void Play(float seconds, bool firing) {
        int frames = static_cast<int>(seconds * 8 + 0.5f);
        for (int i = 0; i < frames && missions->GetState() == MissionState::Running &&
                        !missions->AreWavesDone() && !missions->IsFailed();
             ++i) {
            if (!game->IsPaused())
                field.Step(0.125f, firing);
            Frame();
        }
    }
    // The mission from its start to the complete line, with the gunner firing.
    EventLog PlayThrough() {
        log.clear();
        platform::GameSeed(1234);
        missions->StartSinglePlayerMission(0, 0, 0);
        RunUntil(MissionState::Running);
        Play(400.0f, true);
        return log;
    }

    MissionLink* link = nullptr;
    SimulatedBattlefield field{log, link};
};

TEST_F(SampleMissionRunTest, TheGunnerPlaysRecruitMissionOneThroughToTheNextBriefing) {
    PlayThrough();
    const Mission& mission = *missions->GetCurrentMission();
    EXPECT_EQ(mission.name, "Coast Watch");
    ASSERT_TRUE(missions->AreWavesDone());
    EXPECT_FALSE(missions->IsFailed());
    EXPECT_EQ(missions->GetWave(), mission.waves.Count());
    // The bombers of the objective were shot down and credited; the soldiers the landing boat put ashore too.
    EXPECT_GE(missions->GetObjectiveCounters()[0].killed, 2);
    EXPECT_GE(field.Killed("Rifleman"), 1);
    EXPECT_EQ(CentreLine(), GetGameText(GameTextId::kMissionComplete));
    EXPECT_TRUE(missions->GetCompleteSound()->PlayingFlag());
    EXPECT_EQ(std::count(screens.messages.begin(), screens.messages.end(),
                         std::string(GetGameText(GameTextId::kResupplyDelivered))),
              field.Killed("Junkers") + field.Killed("Cargo Ship"));
    EXPECT_GE(field.Killed("Junkers") + field.Killed("Cargo Ship"), 1);

    Frame({kKeyN});
    EXPECT_EQ(missions->GetState(), MissionState::Scoring);
    EXPECT_EQ(ActiveDialog(), "Scoring");
    EXPECT_FALSE(missions->GetCompleteSound()->PlayingFlag());
    ui->Hide();
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::FadeToNext);
    // The HUD's fade to black ends.
    screens.fadeDone = true;
    RunUntil(MissionState::BriefingNext);
    EXPECT_EQ(ActiveDialog(), "Objectives");
    EXPECT_EQ(g_selectedMission, 1);
}

TEST_F(SampleMissionRunTest, OneSeedGivesOneEventLog) {
    EventLog first = PlayThrough();
    missions->CancelMission();
    field.Reset();
    EventLog second = PlayThrough();
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(first, second);
}

TEST_F(SampleMissionRunTest, HoldingFireFailsTheObjectiveAndRestartStartsOver) {
    platform::GameSeed(99);
    missions->StartSinglePlayerMission(0, 0, 0);
    RunUntil(MissionState::Running);
    Play(400.0f, false);
    EXPECT_TRUE(missions->IsFailed());
    EXPECT_EQ(ActiveDialog(), "MissionFailed");
    EXPECT_EQ(players.health, 100.0f);
    // The bombers of the opening wave got away (both leave in one frame here) and failed it: the
    // objective asks for both.
    EXPECT_GT(missions->GetObjectiveCounters()[0].escaped, 0);
    EXPECT_EQ(missions->GetWave(), 0);

    missions->RestartMission();
    EXPECT_FALSE(missions->GetFailedSound()->PlayingFlag());
    EXPECT_EQ(missions->GetState(), MissionState::LoadingText);
    field.Reset();
    RunUntil(MissionState::Running);
    Frame();
    EXPECT_FALSE(missions->IsFailed());
    EXPECT_EQ(missions->GetWave(), 0);
    EXPECT_EQ(missions->GetObjectiveCounters()[0].escaped, 0);
}

} // namespace
