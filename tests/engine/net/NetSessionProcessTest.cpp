// Network sessions between processes on 127.0.0.1: each net_peer process holds one NetSession on the real
// ENet transport. Hosting and joining over TCP/IP and over LAN broadcast, the player limit, a join with no
// host, messages, a silent player dropped, and the host leaving.
#include "tests/support/process/PeerProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

PeerProcess::Options NetPeer() {
    return {KORVANE_NET_PEER, {}};
}

enum class Provider { TcpIp, Lan };

class NetSessionProcessTest : public ::testing::TestWithParam<Provider> {
protected:
    // Starts the host; for TCP/IP on a free random port, for LAN on a random discovery port at 127.0.0.1.
    std::unique_ptr<PeerProcess> StartHost(const std::string& name) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            auto host = std::make_unique<PeerProcess>(name, NetPeer());
            port = RandomTestPort();
            if (GetParam() == Provider::Lan) {
                Configure(*host);
                host->Command("host ipx");
            } else {
                host->Command("host tcp " + std::to_string(port));
            }
            if (host->WaitFor("result ") == "result 0 ")
                return host;
        }
        ADD_FAILURE() << "could not host";
        return nullptr;
    }
    void Configure(PeerProcess& peer) {
        peer.Command("set LanBroadcastAddress 127.0.0.1");
        peer.Command("set LanDiscoveryPort " + std::to_string(port));
    }
    // Starts a join; the outcome arrives as a status line.
    std::unique_ptr<PeerProcess> StartJoin(const std::string& name, const std::string& hostName) {
        auto peer = std::make_unique<PeerProcess>(name, NetPeer());
        if (GetParam() == Provider::Lan) {
            Configure(*peer);
            peer->Command("search ipx");
            EXPECT_EQ(peer->WaitFor("result "), "result 0 ");
            EXPECT_NE(peer->WaitFor("hosts " + hostName), "") << name;
            peer->Command("joinipx " + hostName);
        } else {
            peer->Command("join tcp 127.0.0.1 " + std::to_string(port));
        }
        EXPECT_EQ(peer->WaitFor("result "), "result 0 ") << name;
        return peer;
    }
    int port = 0;
};

TEST_P(NetSessionProcessTest, FourPlayersMeetTheFifthIsRefusedAndTheHostLeavingEndsIt) {
    auto host = StartHost("Hana");
    ASSERT_TRUE(host);
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (const char* name : {"Ivo", "Jon", "Kai"}) {
        clients.push_back(StartJoin(name, "Hana"));
        ASSERT_EQ(clients.back()->WaitFor("status "), "status 1 ") << name;
    }
    std::vector<PeerProcess*> everyone{host.get()};
    for (auto& c : clients)
        everyone.push_back(c.get());
    for (PeerProcess* peer : everyone) {
        ASSERT_TRUE(peer->WaitForCount("created ", 4)) << peer->Name();
        auto created = peer->Lines("created ");
        int locals = 0, hosts = 0;
        for (auto& line : created) {
            locals += line.ends_with(" 1 0") || line.ends_with(" 1 1");
            hosts += line.ends_with(" 1") ? 1 : 0;
        }
        EXPECT_EQ(locals, 1) << peer->Name();
        EXPECT_EQ(hosts, 1) << peer->Name();
        bool seesHana = false;
        for (auto& line : created)
            seesHana |= line.find(" Hana ") != std::string::npos;
        EXPECT_TRUE(seesHana) << peer->Name();
    }

    auto fifth = StartJoin("Lea", "Hana");
    std::string refused =
        GetParam() == Provider::Lan ? "status 2 Session is Full" : "status 2 Host Rejected the Connection";
    EXPECT_EQ(fifth->WaitFor("status "), refused);
    EXPECT_TRUE(fifth->Lines("created ").empty());

    // Messages reach everyone; then the host leaves and the session ends for each client.
    clients[0]->Command("send 0501 5 all hello everyone");
    for (PeerProcess* peer : everyone)
        EXPECT_NE(peer->WaitFor("recv 0501 "), "") << peer->Name();

    host->Command("disconnect");
    for (auto& client : clients) {
        EXPECT_NE(client->WaitFor("terminated"), "") << client->Name();
        EXPECT_TRUE(client->WaitForCount("destroyed ", 4)) << client->Name();
        client->Command("players");
        EXPECT_EQ(client->WaitFor("players "), "players 0");
    }
}

TEST_P(NetSessionProcessTest, APlayerThatStopsAnsweringIsRemoved) {
    auto host = StartHost("Hana");
    ASSERT_TRUE(host);
    auto quiet = StartJoin("Ivo", "Hana");
    ASSERT_EQ(quiet->WaitFor("status "), "status 1 ");
    auto other = StartJoin("Jon", "Hana");
    ASSERT_EQ(other->WaitFor("status "), "status 1 ");
    ASSERT_TRUE(other->WaitForCount("created ", 3));
    quiet->Stop();
    EXPECT_NE(host->WaitFor("destroyed ", 15000ms), "");
    EXPECT_NE(other->WaitFor("destroyed ", 15000ms), "");
    quiet->Resume();
    host->Command("players");
    EXPECT_EQ(host->WaitFor("players "), "players 2");
}

TEST_P(NetSessionProcessTest, AHostThatStopsAnsweringEndsTheSession) {
    auto host = StartHost("Hana");
    ASSERT_TRUE(host);
    auto client = StartJoin("Ivo", "Hana");
    ASSERT_EQ(client->WaitFor("status "), "status 1 ");
    ASSERT_TRUE(client->WaitForCount("created ", 2));
    host->Stop();
    EXPECT_NE(client->WaitFor("terminated", 15000ms), "");
    client->Command("players");
    EXPECT_EQ(client->WaitFor("players "), "players 0");
    host->Resume();
}

INSTANTIATE_TEST_SUITE_P(Providers, NetSessionProcessTest, ::testing::Values(Provider::TcpIp, Provider::Lan),
                         [](const auto& test) { return test.param == Provider::TcpIp ? "TcpIp" : "Lan"; });

TEST(NetSessionProcess, AJoinThatNoHostAnswersFails) {
    PeerProcess peer("Ivo", NetPeer());
    auto start = Clock::now();
    peer.Command("join tcp 127.0.0.1 " + std::to_string(RandomTestPort()));
    EXPECT_EQ(peer.WaitFor("result "), "result 0 ");
    EXPECT_EQ(peer.WaitFor("status ", 15000ms), "status 2 Connection Failed");
    EXPECT_GE(Clock::now() - start, 4500ms);
}

TEST(NetSessionProcess, ReliableOrderedMessagesArriveOnceAndInOrder) {
    PeerProcess host("Hana", NetPeer());
    int port = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        port = RandomTestPort();
        host.Command("host tcp " + std::to_string(port));
        if (host.WaitFor("result ") == "result 0 ")
            break;
    }
    PeerProcess client("Ivo", NetPeer());
    client.Command("join tcp 127.0.0.1 " + std::to_string(port));
    ASSERT_EQ(client.WaitFor("status "), "status 1 ");
    for (int i = 0; i < 50; ++i)
        client.Command("send 0601 5 host m" + std::to_string(i));
    ASSERT_TRUE(host.WaitForCount("recv 0601 ", 50));
    auto got = host.Lines("recv 0601 ");
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(got[i].ends_with(" m" + std::to_string(i))) << got[i];
}

} // namespace
