// The mission messages 0x0501-0x0508 on a client and on the host: a table of id, length, sender and state
// against the effect (host messages only from the host, READY only on the host, SCORING only from a player,
// GO only while waiting, bad difficulty and wave dropped, the abort screen bounded and checked, the
// waves-done line and sound at once); a client's countdown on its own clock from the host's waves; what the
// host sends, with its lengths and flags; the go sent once.
#include "tests/game/missions/MissionTestBase.h"

#include "platform/input/KeyCodes.h"

#include <functional>

namespace {

using namespace missiontest;

class MissionMessageTest : public MissionTestBase {
protected:
    void BuildMissions() {
        Build(MissionHeader("First") + Wave("time = 100\r\nboatType = 2, 0, Patrol Boat\r\n") +
                  Wave("time = 100\r\n") + Wave("time = 100\r\n") + MissionHeader("Second") +
                  Wave("time = 100\r\n"),
              "[Mission 1]\r\nmustKillUnit = 1, Patrol Boat\r\nDialogue = 2,3,0.5\r\n");
        battlefield.SetAllGone(false);
    }
    // The packet as the transport hands it over from the sender (size: its length, cut or padded with
    // zeros; -1 for the payload's), delivered by the session.
    void Deliver(int id, uint32_t sender, const std::vector<uint8_t>& payload, int size = -1) {
        std::vector<uint8_t> bytes(kNetHeaderSize);
        NetPutU16(bytes.data(), static_cast<uint32_t>(id));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        if (size >= 0)
            bytes.resize(static_cast<size_t>(size));
        net.Receive(sender, bytes);
        UpdateSession();
    }
    // A client brought into the state by the host's messages.
    void ClientInto(MissionState state) {
        missions->CancelMission();
        if (state == MissionState::Idle)
            return;
        Deliver(MSG_MISSION_START, kHostId, Ints({0, 1, 2, 1}));
        RunUntil(MissionState::WaitingForPlayers);
        if (state == MissionState::WaitingForPlayers)
            return;
        Deliver(MSG_MISSION_GO, kHostId, {});
        RunUntil(MissionState::Running);
        Frame();
    }
};

TEST_F(MissionMessageTest, AClientObeysTheHostAloneAndChecksWhatItIsTold) {
    Join();
    // The stranger is a player of the session too, another client.
    net.AddSecondClient();
    BuildMissions();
    const std::vector<uint8_t> noName(64, 'A');
    auto text = [](const char* name) {
        std::vector<uint8_t> bytes(64, 0);
        std::memcpy(bytes.data(), name, std::strlen(name));
        return bytes;
    };
    struct Case {
        const char* what;
        MissionState before;
        int id;
        uint32_t sender;
        std::vector<uint8_t> payload;
        int size;
        MissionState after;
        std::function<void(MissionMessageTest&)> check;
    };
    auto none = [](MissionMessageTest&) {};
    const std::vector<Case> cases = {
        {"start", MissionState::Idle, MSG_MISSION_START, kHostId, Ints({1, 4, 5, 0}), -1,
         MissionState::LoadingText,
         [](MissionMessageTest& t) {
             EXPECT_EQ(t.missions->GetDifficulty(), 0);
             EXPECT_EQ(t.missions->GetMissionIndex(), 1);
             EXPECT_EQ(t.missions->GetSky(), 4);
             EXPECT_EQ(t.missions->GetClouds(), 5);
             EXPECT_TRUE(t.TheGame().IsPaused());
             EXPECT_TRUE(t.TheGame().IsUIActive());
         }},
        {"start with a negative mission", MissionState::Idle, MSG_MISSION_START, kHostId, Ints({-5, 0, 0, 2}),
         -1, MissionState::LoadingText,
         [](MissionMessageTest& t) { EXPECT_EQ(t.missions->GetMissionIndex(), 0); }},
        {"start of difficulty 3", MissionState::Running, MSG_MISSION_START, kHostId, Ints({1, 0, 0, 3}), -1,
         MissionState::Running, [](MissionMessageTest& t) { EXPECT_EQ(t.missions->GetDifficulty(), 1); }},
        {"start of difficulty -1", MissionState::Idle, MSG_MISSION_START, kHostId, Ints({1, 0, 0, -1}), -1,
         MissionState::Idle, none},
        {"start from a client", MissionState::Idle, MSG_MISSION_START, kClientId, Ints({1, 0, 0, 1}), -1,
         MissionState::Idle, none},
        {"start from a stranger", MissionState::Idle, MSG_MISSION_START, kStrangerId, Ints({1, 0, 0, 1}), -1,
         MissionState::Idle, none},
        {"start cut short", MissionState::Idle, MSG_MISSION_START, kHostId, Ints({1, 0, 0, 1}), 21,
         MissionState::Idle, none},
        {"ready on a client",
         MissionState::Running,
         MSG_MISSION_READY,
         kHostId,
         {},
         -1,
         MissionState::Running,
         [](MissionMessageTest& t) { EXPECT_TRUE(t.players.ready.empty()); }},
        {"go while waiting",
         MissionState::WaitingForPlayers,
         MSG_MISSION_GO,
         kHostId,
         {},
         -1,
         MissionState::Setup,
         none},
        {"a late go", MissionState::Running, MSG_MISSION_GO, kHostId, {}, -1, MissionState::Running, none},
        {"go from a client",
         MissionState::WaitingForPlayers,
         MSG_MISSION_GO,
         kClientId,
         {},
         -1,
         MissionState::WaitingForPlayers,
         none},
        {"abort to the lobby", MissionState::Running, MSG_MISSION_ABORT, kHostId, text("Staging"), -1,
         MissionState::Aborting,
         [](MissionMessageTest& t) { EXPECT_STREQ(t.missions->GetAbortScreen(), "Staging"); }},
        {"abort to the level list", MissionState::Running, MSG_MISSION_ABORT, kHostId, text("LevelSelect"),
         -1, MissionState::Aborting,
         [](MissionMessageTest& t) { EXPECT_STREQ(t.missions->GetAbortScreen(), "LevelSelect"); }},
        {"abort to no screen", MissionState::Running, MSG_MISSION_ABORT, kHostId, text("Nowhere"), -1,
         MissionState::Aborting,
         [](MissionMessageTest& t) { EXPECT_STREQ(t.missions->GetAbortScreen(), "Staging"); }},
        {"abort without a terminator", MissionState::Running, MSG_MISSION_ABORT, kHostId, noName, -1,
         MissionState::Aborting,
         [](MissionMessageTest& t) { EXPECT_STREQ(t.missions->GetAbortScreen(), "Staging"); }},
        {"abort cut short", MissionState::Running, MSG_MISSION_ABORT, kHostId, text("Staging"), 69,
         MissionState::Running, none},
        // The host's word ends the waves, whatever this machine counted of the objective.
        {"waves done with the objective unmet here",
         MissionState::Running,
         MSG_MISSION_WAVES_DONE,
         kHostId,
         {},
         -1,
         MissionState::Running,
         [](MissionMessageTest& t) {
             EXPECT_TRUE(t.missions->AreWavesDone());
             EXPECT_EQ(t.CentreLine(), GetGameText(GameTextId::kMissionComplete));
             EXPECT_TRUE(t.missions->GetCompleteSound()->PlayingFlag());
         }},
        {"waves done from a client",
         MissionState::Running,
         MSG_MISSION_WAVES_DONE,
         kClientId,
         {},
         -1,
         MissionState::Running,
         [](MissionMessageTest& t) { EXPECT_FALSE(t.missions->AreWavesDone()); }},
        {"failed",
         MissionState::Running,
         MSG_MISSION_FAILED,
         kHostId,
         {},
         -1,
         MissionState::Running,
         [](MissionMessageTest& t) {
             EXPECT_TRUE(t.missions->IsFailed());
             EXPECT_TRUE(t.players.missionOver);
             EXPECT_EQ(t.ActiveDialog(), "MissionFailed");
             EXPECT_TRUE(t.missions->GetFailedSound()->PlayingFlag());
         }},
        {"failed from a stranger",
         MissionState::Running,
         MSG_MISSION_FAILED,
         kStrangerId,
         {},
         -1,
         MissionState::Running,
         [](MissionMessageTest& t) { EXPECT_FALSE(t.missions->IsFailed()); }},
        {"wave", MissionState::Running, MSG_MISSION_WAVE, kHostId, Ints({1}), -1, MissionState::Running,
         [](MissionMessageTest& t) {
             EXPECT_EQ(t.missions->GetWave(), 1);
             EXPECT_EQ(t.missions->GetDialogueChannel()->GetQueueLength(), 1);
         }},
        {"wave beyond the mission", MissionState::Running, MSG_MISSION_WAVE, kHostId, Ints({3}), -1,
         MissionState::Running, [](MissionMessageTest& t) { EXPECT_EQ(t.missions->GetWave(), -1); }},
        {"negative wave", MissionState::Running, MSG_MISSION_WAVE, kHostId, Ints({-1}), -1,
         MissionState::Running, [](MissionMessageTest& t) { EXPECT_EQ(t.missions->GetWave(), -1); }},
        {"wave while idle", MissionState::Idle, MSG_MISSION_WAVE, kHostId, Ints({0}), -1, MissionState::Idle,
         none},
        {"scoring from the host",
         MissionState::Running,
         MSG_MISSION_SCORING,
         kHostId,
         {},
         -1,
         MissionState::Scoring,
         [](MissionMessageTest& t) { EXPECT_EQ(t.Count("level count 0"), 0); }},
        {"scoring from this player",
         MissionState::Running,
         MSG_MISSION_SCORING,
         kClientId,
         {},
         -1,
         MissionState::Scoring,
         none},
        {"scoring from someone who is no player",
         MissionState::Running,
         MSG_MISSION_SCORING,
         0x999,
         {},
         -1,
         MissionState::Running,
         none},
        {"scoring while waiting",
         MissionState::WaitingForPlayers,
         MSG_MISSION_SCORING,
         kHostId,
         {},
         -1,
         MissionState::WaitingForPlayers,
         none},
        {"another id of the band", MissionState::Running, 0x0509, kHostId, Ints({0, 0, 0, 0}), -1,
         MissionState::Running, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientInto(c.before);
        if (c.before == MissionState::Running) {
            // The clients' wave comes from the host; none has come yet.
            ASSERT_EQ(missions->GetWave(), -1);
        }
        ui->Hide();
        log.clear();
        Deliver(c.id, c.sender, c.payload, c.size);
        EXPECT_EQ(missions->GetState(), c.after);
        c.check(*this);
    }
}

TEST_F(MissionMessageTest, AClientNeverRunsTheWavesAndItsFinishKeyWaitsForTheObjectives) {
    Join();
    BuildMissions();
    ClientInto(MissionState::Running);
    RunFor(150.0f);
    EXPECT_EQ(missions->GetWave(), -1);
    EXPECT_EQ(CountPrefix("boats"), 0);
    // Escapes that would fail the host's mission do not fail a client by itself.
    missions->OnUnitKilled(Find("Patrol Boat", "Boat"), false, false, 2);
    Frame();
    EXPECT_FALSE(missions->IsFailed());
    Deliver(MSG_MISSION_WAVES_DONE, kHostId, {});
    Frame({kKeyN});
    EXPECT_EQ(SentTo(kHostId, MSG_MISSION_SCORING) + SentTo(0, MSG_MISSION_SCORING), 0);
    // With the objective met N asks everyone, this machine too, to score.
    missions->OnUnitKilled(Find("Patrol Boat", "Boat"), true, false, 1);
    Frame({kKeyN});
    EXPECT_EQ(SentTo(0, MSG_MISSION_SCORING), 1);
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::Scoring);
}

TEST_F(MissionMessageTest, AClientsCountdownRunsOnItsOwnClockFromEachOfTheHostsWaves) {
    Join();
    Build(MissionHeader("Timed") + Wave("time = 100\r\n") + Wave("time = 100\r\n"),
          "[Mission 1]\r\nmustKillEverythingWave = 2\r\nobjectiveTimeText = 2, Left %d:%02d\r\n");
    battlefield.SetAllGone(false);
    ClientInto(MissionState::Running);
    float seconds = 0;
    EXPECT_FALSE(missions->GetObjectiveCountdown(seconds)) << "no wave yet";
    // The host starts the second wave, a 100 s must-kill-everything wave with its timed text.
    Deliver(MSG_MISSION_WAVE, kHostId, Ints({1}));
    RunFor(30.0f);
    ASSERT_TRUE(missions->GetObjectiveCountdown(seconds));
    EXPECT_NEAR(seconds, 70.0f, 0.2f);
    EXPECT_EQ(screens.objectiveLines, std::vector<std::string>{"Left 1:10"});
    RunFor(40.0f);
    ASSERT_TRUE(missions->GetObjectiveCountdown(seconds));
    EXPECT_NEAR(seconds, 30.0f, 0.2f);
    // The client never ends a wave itself: past the limit the host's word is awaited.
    RunFor(40.0f);
    EXPECT_EQ(missions->GetWave(), 1);
    // A wave message of the host starts the wave's clock again.
    Deliver(MSG_MISSION_WAVE, kHostId, Ints({1}));
    ASSERT_TRUE(missions->GetObjectiveCountdown(seconds));
    EXPECT_EQ(seconds, 100.0f);
    // Once the host ends the waves the clock stands.
    Deliver(MSG_MISSION_WAVES_DONE, kHostId, {});
    RunFor(5.0f);
    ASSERT_TRUE(missions->GetObjectiveCountdown(seconds));
    EXPECT_EQ(seconds, 100.0f);
}

TEST_F(MissionMessageTest, TheHostLeadsTheMissionWithItsMessages) {
    Host();
    BuildMissions();
    players.players = 2;
    missions->SetDifficulty(2);
    missions->StartMultiplayerMission(1, 3, 4);
    EXPECT_FALSE(net.session->IsAccepting());
    EXPECT_EQ(Count("clear ready"), 1);
    EXPECT_EQ(missions->GetState(), MissionState::WaitingForPlayers);
    auto starts = SentPackets(kClientId, MSG_MISSION_START);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].size(), 22u);
    EXPECT_EQ(NetGetU32(starts[0].data() + 6), 1u);
    EXPECT_EQ(NetGetU32(starts[0].data() + 10), 3u);
    EXPECT_EQ(NetGetU32(starts[0].data() + 14), 4u);
    EXPECT_EQ(NetGetU32(starts[0].data() + 18), 2u);
    // The host's own copy starts the mission here too; the host readies itself.
    Frame();
    EXPECT_EQ(missions->GetState(), MissionState::LoadingPause);
    RunUntil(MissionState::WaitingForPlayers);
    Frame();
    EXPECT_EQ(missions->GetMissionIndex(), 1);
    EXPECT_EQ(players.ready, (std::vector<uint32_t>{kHostId}));
    EXPECT_EQ(SentTo(kClientId, MSG_MISSION_GO), 0);
    // A ready from the client completes the players: the go goes out once.
    Deliver(MSG_MISSION_READY, kClientId, {});
    Frame();
    Frame();
    EXPECT_EQ(Count("start host game"), 1);
    EXPECT_EQ(SentTo(kClientId, MSG_MISSION_GO), 1);
    RunUntil(MissionState::Running);
    Frame();
    // The first wave is announced.
    EXPECT_EQ(SentTo(kClientId, MSG_MISSION_WAVE), 1);
    RunFor(5.0f);
    EXPECT_EQ(SentTo(kClientId, MSG_MISSION_GO), 1);

    missions->AbortMultiplayerMission("Staging");
    auto aborts = SentPackets(kClientId, MSG_MISSION_ABORT);
    ASSERT_EQ(aborts.size(), 1u);
    ASSERT_EQ(aborts[0].size(), 70u);
    EXPECT_STREQ(reinterpret_cast<const char*>(aborts[0].data() + 6), "Staging");
    // NextMission on the host after the last mission sends the mission count: everyone restarts the last.
    missions->NextMission();
    starts = SentPackets(kClientId, MSG_MISSION_START);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(NetGetU32(starts[1].data() + 6), 2u);
}

TEST_F(MissionMessageTest, EveryMessageHasItsLengthAndFlags) {
    struct Expected {
        int id, length, flags, timeout;
    };
    const std::vector<Expected> table = {
        {0x0501, 22, 7, 0}, {0x0502, 6, 7, 0},    {0x0503, 6, 7, 0},  {0x0504, 70, 15, 0},
        {0x0505, 6, 15, 0}, {0x0506, 6, 2, 5000}, {0x0507, 6, 15, 0}, {0x0508, 10, 15, 0},
    };
    for (const Expected& e : table) {
        const MissionMessageInfo* info = FindMissionMessage(e.id);
        ASSERT_NE(info, nullptr) << e.id;
        EXPECT_EQ(info->length, e.length) << e.id;
        EXPECT_EQ(info->flags, e.flags) << e.id;
        EXPECT_EQ(info->timeoutMs, e.timeout) << e.id;
    }
    EXPECT_EQ(FindMissionMessage(0x0509), nullptr);
}

} // namespace
