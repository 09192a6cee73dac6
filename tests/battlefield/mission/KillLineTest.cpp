#include "battlefield/mission/KillLine.h"

#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "tests/support/engine/ScriptedSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KillLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKillLineSink([this](const char* text) { shown.push_back(text); });
    }
    void TearDown() override { SetKillLineSink(nullptr); }

    int References(uint32_t id) {
        NetPlayer* player = net.session->FindPlayer(id);
        int references = player ? player->references - 1 : -1;
        if (player)
            net.session->ReleasePlayerRecord(player);
        return references;
    }

    ScriptedSession net;
    std::vector<std::string> shown;
};

TEST_F(KillLineTest, NamesTheKillerAndTheTypeAndGivesThePlayerBack) {
    net.Host();
    int before = References(ScriptedSession::kClientId);
    ShowKillLine(ScriptedSession::kClientId, "Fighter");
    ASSERT_EQ(shown, std::vector<std::string>{"Ivo destroyed Fighter"});
    EXPECT_EQ(References(ScriptedSession::kClientId), before);
}

TEST_F(KillLineTest, ShowsNothingWithoutAKnownKillerOrASession) {
    ShowKillLine(ScriptedSession::kClientId, "Fighter"); // no session
    net.Host();
    ShowKillLine(0, "Fighter");     // the local player's own kill
    ShowKillLine(0x999, "Fighter"); // nobody of the session
    EXPECT_TRUE(shown.empty());
    SetKillLineSink(nullptr);
    ShowKillLine(ScriptedSession::kHostId, "Fighter"); // no HUD handed over: dropped, no crash
}

} // namespace
