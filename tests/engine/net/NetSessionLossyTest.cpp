// Reliable delivery over a bad network: two sessions on the real transport, joined through a relay on
// 127.0.0.1 that drops, duplicates and reorders datagrams; every reliable message arrives exactly once,
// the ordered ones in order.
#include "engine/core/MemoryManager.h"
#include "engine/net/NetSession.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/headless/LossyUdpRelay.h"
#include "platform/system/Clock.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class Collector : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override {
        if (message->isLocal)
            return;
        messages[message->id].emplace_back(reinterpret_cast<const char*>(message->Data()) + 6,
                                           message->size - 6);
    }
    std::map<int, std::vector<std::string>> messages;
};

class NetSessionLossyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
        host = std::make_unique<NetSession>();
        client = std::make_unique<NetSession>();
        host->SetPlayerName("Hana");
        client->SetPlayerName("Ivo");
        host->AddListener(&atHost, 0, 0, false);
        client->AddListener(&atClient, 0, 0, false);
    }
    void TearDown() override {
        client.reset();
        host.reset();
        platform::SetPeerSessionFactory(nullptr);
        _MemShutdown();
    }
    // Updates both sessions until the condition holds or the time limit passes.
    bool RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
        uint32_t start = platform::TimeGetTime();
        while (platform::TimeGetTime() - start < limitMs) {
            host->Update(0.002f);
            client->Update(0.002f);
            if (done())
                return true;
            platform::SleepMs(2);
        }
        return false;
    }
    WorkFolder home;
    Collector atHost, atClient;
    std::unique_ptr<NetSession> host, client;
};

TEST_F(NetSessionLossyTest, ReliableMessagesArriveExactlyOnceAndOrderedOnesInOrder) {
    std::mt19937 random(std::random_device{}());
    int port = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        int candidate = 20000 + static_cast<int>(random() % 40000);
        if (host->Host(candidate).code == 0)
            port = candidate;
    }
    ASSERT_NE(port, 0);
    platform::headless::LossyUdpRelay relay(static_cast<uint16_t>(port), random());
    ASSERT_NE(relay.Port(), 0);
    ASSERT_EQ(client->Connect("127.0.0.1", relay.Port()).code, 0);
    ASSERT_TRUE(
        RunUntil([&] { return client->GetStatus().code != 0 && host->GetPlayerCount() == 2; }, 10000));
    ASSERT_EQ(client->GetStatus().code, 1);
    ASSERT_TRUE(RunUntil([&] { return client->GetPlayerCount() == 2; }, 5000));

    relay.SetFaults({20, 10, 20});
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        std::string text = "ordered " + std::to_string(i);
        std::vector<uint8_t> buffer(6 + text.size());
        std::copy(text.begin(), text.end(), buffer.begin() + 6);
        ASSERT_TRUE(client->SendToHost(0x0601, buffer.data(), static_cast<int>(buffer.size()),
                                       NET_SEND_RELIABLE | NET_SEND_ORDERED, 0));
        text = "plain " + std::to_string(i);
        buffer.assign(6 + text.size(), 0);
        std::copy(text.begin(), text.end(), buffer.begin() + 6);
        ASSERT_TRUE(host->Send(0x0602, client->GetLocalPlayerId(), buffer.data(),
                               static_cast<int>(buffer.size()), NET_SEND_RELIABLE, 0));
        if (i % 20 == 0)
            RunUntil([] { return false; }, 10);
    }
    bool done = RunUntil(
        [&] {
            return atHost.messages[0x0601].size() >= kCount && atClient.messages[0x0602].size() >= kCount;
        },
        60000);
    // Let late resends and duplicates arrive: none of them may be delivered again.
    RunUntil([] { return false; }, 1500);
    ASSERT_TRUE(done) << atHost.messages[0x0601].size() << " ordered, " << atClient.messages[0x0602].size()
                      << " plain";

    const auto& ordered = atHost.messages[0x0601];
    ASSERT_EQ(ordered.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(ordered[i], "ordered " + std::to_string(i));
    auto plain = atClient.messages[0x0602];
    ASSERT_EQ(plain.size(), static_cast<size_t>(kCount));
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(std::unique(plain.begin(), plain.end()), plain.end());
    EXPECT_GT(relay.dropped, 0);
    EXPECT_GT(relay.duplicated, 0);
    EXPECT_GT(relay.reordered, 0);
}

} // namespace
