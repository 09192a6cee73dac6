// The network session against the scripted transport: set-up results and status texts, found hosts, the
// player list and limit, reliable and ordered delivery, malformed packets, listeners and disconnects.
#include "engine/net/NetSession.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/ProfileCounter.h"
#include "engine/core/Settings.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/ScriptedPeerSession.h"
#include "platform/headless/TestClock.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::headless::ScriptedPeerSession;

constexpr uint32_t kLocal = 0x100;
constexpr uint32_t kRemote = 0x200;
constexpr uint32_t kOther = 0x300;

struct Received {
    int id;
    uint32_t sender;
    int size;
    uint32_t header;
    std::string payload;
};

class Listener : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override {
        Received r{message->id, message->sender, message->size, message->Header(), {}};
        if (!message->isLocal)
            r.payload.assign(reinterpret_cast<const char*>(message->Data()) + 6, message->size - 6);
        got.push_back(r);
        if (onMessage)
            onMessage(message);
    }
    std::vector<Received> got;
    std::function<void(NetMessage*)> onMessage;
};

std::vector<uint8_t> Packet(int id, uint32_t header, const std::string& payload = "") {
    std::vector<uint8_t> bytes(6 + payload.size());
    NetPutU16(bytes.data(), static_cast<uint32_t>(id));
    NetPutU32(bytes.data() + 2, header);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 6);
    return bytes;
}

uint32_t Reliable(uint32_t sequence, bool ordered = false) {
    return (sequence << kNetSequenceShift) | kNetHeaderReliable | kNetHeaderLoopback |
           (ordered ? kNetHeaderOrdered : 0);
}

uint32_t HeaderOf(const ScriptedPeerSession::Sent& sent) {
    return NetGetU32(sent.bytes.data() + 2);
}

class NetSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        ScriptedPeerSession::Install();
        ScriptedPeerSession::refuseSearchOfNext = false;
        platform::headless::InstallTestClock(1000);
        session = std::make_unique<NetSession>();
        session->SetPlayerName("Hana");
        session->SetSessionName("Hana");
        session->AddListener(&listener, 0, 0, true);
    }
    void TearDown() override {
        session.reset();
        platform::SetPeerSessionFactory(nullptr);
        platform::headless::RemoveTestClock();
        _MemShutdown();
    }
    ScriptedPeerSession* Peer() { return ScriptedPeerSession::Last(); }
    void Frame(uint32_t ms = 16) {
        platform::headless::AdvanceTestTime(ms);
        session->Update(ms * 0.001f);
    }
    // A hosted session with the local player and one remote player, their join messages delivered.
    void HostWithRemote() {
        ASSERT_EQ(session->Host(NetSession::kTcpIpPort).code, 0);
        Peer()->AddPlayer(kLocal, "Hana", "10.0.0.1", true, true);
        Peer()->AddPlayer(kRemote, "Ivo", "10.0.0.2", false, false);
        Frame();
        listener.got.clear();
    }
    void Receive(uint32_t sender, const std::vector<uint8_t>& bytes) { Peer()->Receive(sender, bytes); }
    std::vector<std::string> Payloads() {
        std::vector<std::string> out;
        for (auto& r : listener.got)
            out.push_back(r.payload);
        return out;
    }
    // The acknowledgements sent so far, as their sequence numbers.
    std::vector<uint32_t> Acks() {
        std::vector<uint32_t> out;
        for (auto& s : Peer()->sent)
            if (NetGetU16(s.bytes.data()) == MSG_ACK)
                out.push_back(HeaderOf(s) >> kNetSequenceShift);
        return out;
    }
    WorkFolder home;
    LogCapture logCapture;
    Listener listener;
    std::unique_ptr<NetSession> session;
};

TEST_F(NetSessionTest, SetUpCallsReportTheFailingStep) {
    struct Case {
        const char* name;
        std::function<ErrorResult(NetSession&)> call;
        bool haveTransport;
        bool refuseSearch;
        int code;
        const char* text;
    } cases[] = {
        {"no transport", [](NetSession& s) { return s.Host(52973); }, false, false, 1,
         "Couldn't Create DPLay Peer"},
        {"port 0", [](NetSession& s) { return s.Host(0); }, true, false, 8, "Couldn't Set Host Port"},
        {"port too big", [](NetSession& s) { return s.Connect("127.0.0.1", 70000); }, true, false, 8,
         "Couldn't Set Host Port"},
        {"unresolved address", [](NetSession& s) { return s.Connect("no such host", 52973); }, true, false, 4,
         "Invalid IP Address"},
        {"search refused", [](NetSession& s) { return s.Connect("127.0.0.1", 52973); }, true, true, 4,
         "Can't EnumHosts"},
        {"named host, search refused", [](NetSession& s) { return s.Connect("localhost", 52973); }, true,
         true, 4, "Can't EnumHosts"},
        {"broadcast search refused", [](NetSession& s) { return s.Connect("", 52973); }, true, true, 4,
         "Can't EnumHosts"},
        {"named host", [](NetSession& s) { return s.Connect("localhost", 52973); }, true, false, 0, ""},
        {"unknown ipx host", [](NetSession& s) { return s.JoinIpxHost("Nobody"); }, true, false, 1,
         "Host Not Found"},
        {"host", [](NetSession& s) { return s.Host(52973); }, true, false, 0, ""},
        {"host ipx", [](NetSession& s) { return s.HostIpx(); }, true, false, 0, ""},
        {"search", [](NetSession& s) { return s.StartSearchForIpxHosts(); }, true, false, 0, ""},
    };
    for (const Case& c : cases) {
        if (c.haveTransport)
            ScriptedPeerSession::Install();
        else
            platform::SetPeerSessionFactory(nullptr);
        ScriptedPeerSession::refuseSearchOfNext = c.refuseSearch;
        ErrorResult result = c.call(*session);
        EXPECT_EQ(result.code, c.code) << c.name;
        EXPECT_EQ(result.text, c.text) << c.name;
        session->Disconnect();
    }
}

TEST_F(NetSessionTest, SetUpStepsLogInTheirOrder) {
    const std::vector<std::string> peer = {"MP: creating peer", "MP: creating peer done", "MP: init peer",
                                           "MP: init peer done"};
    const std::vector<std::string> hostAddress = {
        "MP: creating host address", "MP: done creating host address", "MP: set sp", "MP: done setting sp"};
    const std::vector<std::string> device = {"MP: create device address", "MP: done creating device address",
                                             "MP: setting sp", "MP: done setting sp"};
    const std::vector<std::string> hostsIp = {"MP: setting hosts ip", "MP: done setting hosts ip"};
    const std::vector<std::string> port = {"MP: setting port", "MP: done setting port"};
    const std::vector<std::string> info = {"MP: setting peer info"};
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        std::function<ErrorResult(NetSession&)> call;
        std::vector<std::string> lines;
    } cases[] = {
        {"tcp/ip host", [](NetSession& s) { return s.Host(52973); },
         join({peer, device, port, info, {"MP: hosting", "MP: done host()ing", "MP: launch successful"}})},
        {"tcp/ip join", [](NetSession& s) { return s.Connect("10.0.0.9", 52973); },
         join({peer,
               hostAddress,
               device,
               hostsIp,
               port,
               info,
               {"MP: EnumHosts", "MP: done EnumHosts", "MP: launch successful"}})},
        {"tcp/ip join by broadcast", [](NetSession& s) { return s.Connect("", 52973); },
         join({peer,
               hostAddress,
               device,
               port,
               info,
               {"MP: EnumHosts", "MP: done EnumHosts", "MP: launch successful"}})},
        {"unresolved join", [](NetSession& s) { return s.Connect("nowhere", 52973); },
         join({peer, hostAddress, device, hostsIp, port, info, {"MP: EnumHosts"}})},
        {"ipx host", [](NetSession& s) { return s.HostIpx(); },
         join({peer, device, info, {"MP: hosting", "MP: done host()ing", "MP: launch successful"}})},
        {"ipx search", [](NetSession& s) { return s.StartSearchForIpxHosts(); },
         join({{"StartSearchForIpxHosts:deleting old hosts"},
               peer,
               hostAddress,
               device,
               info,
               {"StartSearchForIpxHosts: EnumHosts", "StartSearchForIpxHosts: done EnumHosts"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->Disconnect();
        LogLines().clear();
        c.call(*session);
        std::vector<std::string> steps;
        for (std::string line : LogLines()) {
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            if ((line.starts_with("MP: ") || line.starts_with("StartSearch")) &&
                !line.starts_with("MP: starting") && !line.starts_with("MP: disconnect"))
                steps.push_back(line);
        }
        EXPECT_EQ(steps, c.lines);
    }
    ASSERT_EQ(session->Connect("localhost", 52973).code, 0);
    EXPECT_EQ(Peer()->searchAddress, "127.0.0.1"); // the search asks the address the name resolved to
}

TEST_F(NetSessionTest, HostingChoosesTheProviderAndTheTransportLimit) {
    std::snprintf(g_localAddress, sizeof g_localAddress, "%s", "192.168.1.20");
    ASSERT_EQ(session->Host(52973).code, 0);
    EXPECT_EQ(Peer()->config.playerData, "192.168.1.20");
    EXPECT_TRUE(session->IsHost());
    EXPECT_FALSE(session->IsClient());
    EXPECT_EQ(Peer()->config.provider, platform::PeerProvider::Udp);
    EXPECT_EQ(Peer()->maxPlayers, 0);
    EXPECT_EQ(Peer()->sessionName, "Hana");
    EXPECT_EQ(Peer()->config.playerName, "Hana");

    ASSERT_EQ(session->HostIpx().code, 0);
    EXPECT_EQ(Peer()->config.provider, platform::PeerProvider::LanBroadcast);
    EXPECT_EQ(Peer()->maxPlayers, 4);
    EXPECT_TRUE(Peer()->config.playerData.empty());
}

TEST_F(NetSessionTest, TheBroadcastAddressAndDiscoveryPortAreSettings) {
    SetSettingString("", "LanBroadcastAddress", "127.0.0.1");
    SetSettingInt("", "LanDiscoveryPort", 40001);
    ASSERT_EQ(session->StartSearchForIpxHosts().code, 0);
    EXPECT_EQ(Peer()->config.broadcastIpv4, 0x7F000001u);
    EXPECT_EQ(Peer()->config.discoveryPort, 40001);
}

TEST_F(NetSessionTest, ConnectOutcomesBecomeTheStatus) {
    struct Case {
        platform::ConnectOutcome outcome;
        int code;
        const char* text;
        bool client;
    } cases[] = {
        {platform::ConnectOutcome::Connected, 1, "", true},
        {platform::ConnectOutcome::SessionFull, 2, "Session is Full", false},
        {platform::ConnectOutcome::Refused, 2, "Host Rejected the Connection", false},
        {platform::ConnectOutcome::NotReachable, 2, "Player Not Reachable", false},
        {platform::ConnectOutcome::Failed, 2, "Connection Failed", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(session->Connect("127.0.0.1", 52973).code, 0);
        EXPECT_TRUE(session->IsConnecting());
        EXPECT_EQ(session->GetStatus().code, 0);
        Peer()->handler.OnHostFound({7, "Coast", {0x7F000001, 52973}});
        ASSERT_EQ(Peer()->connects.size(), 1u);
        Peer()->handler.OnConnectComplete(c.outcome);
        ErrorResult status = session->GetStatus();
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(session->IsClient(), c.client);
        EXPECT_FALSE(session->IsConnecting());
    }
}

TEST_F(NetSessionTest, ATcpIpJoinConnectsToTheFirstAnswerOnly) {
    ASSERT_EQ(session->Connect("127.0.0.1", 52973).code, 0);
    EXPECT_EQ(Peer()->searchAddress, "127.0.0.1");
    EXPECT_EQ(Peer()->searchPort, 52973);
    EXPECT_EQ(Peer()->searchTimeoutMs, 5000u);
    Peer()->handler.OnHostFound({7, "Coast", {0x7F000001, 52973}});
    Peer()->handler.OnHostFound({7, "Coast", {0x7F000001, 52973}});
    Peer()->handler.OnHostFound({8, "Other", {0x7F000001, 52974}});
    ASSERT_EQ(Peer()->connects.size(), 1u);
    EXPECT_EQ(Peer()->connects[0].instanceId, 7u);
    EXPECT_FALSE(Peer()->searching);
    EXPECT_TRUE(session->IsConnecting());
}

TEST_F(NetSessionTest, ATcpIpJoinThatNoHostAnswersFails) {
    ASSERT_EQ(session->Connect("127.0.0.1", 52973).code, 0);
    Peer()->handler.OnSearchEnded();
    ErrorResult status = session->GetStatus();
    EXPECT_EQ(status.code, 2);
    EXPECT_EQ(status.text, "Connection Failed");
    EXPECT_FALSE(session->IsConnecting());
    // A connect that cannot even start fails the same way.
    ASSERT_EQ(session->Connect("127.0.0.1", 52973).code, 0);
    Peer()->refuseConnect = true;
    Peer()->handler.OnHostFound({7, "Coast", {0x7F000001, 52973}});
    EXPECT_EQ(session->GetStatus().text, "Connection Failed");
    EXPECT_FALSE(session->IsConnecting());
}

TEST_F(NetSessionTest, DisconnectingWhileJoiningCancels) {
    ASSERT_EQ(session->Connect("127.0.0.1", 52973).code, 0);
    session->Disconnect();
    EXPECT_EQ(session->GetStatus().code, -1);
    EXPECT_FALSE(session->IsConnecting());
}

TEST_F(NetSessionTest, FoundHostsAreListedJoinedByNameAndAgeOut) {
    ASSERT_EQ(session->StartSearchForIpxHosts().code, 0);
    Frame();
    Peer()->handler.OnHostFound({1, "Coast", {0x7F000001, 4000}});
    Peer()->handler.OnHostFound({2, "", {0x7F000001, 4001}});
    Peer()->handler.OnHostFound({1, "Coast", {0x7F000001, 4000}});
    char names[4][NetSession::kTextSize];
    ASSERT_EQ(session->GetHostNames(names, 4), 2);
    EXPECT_STREQ(names[0], "");
    EXPECT_STREQ(names[1], "Coast");
    EXPECT_EQ(session->GetHostNames(names, 1), 1);

    // Host 1 keeps answering every second; host 2 falls silent and is gone four seconds later.
    for (int second = 1; second <= 5; ++second) {
        for (int frame = 0; frame < 50; ++frame)
            Frame(20);
        Peer()->handler.OnHostFound({1, "Coast", {0x7F000001, 4000}});
        // Four ticks of the one-second age timer after the last answer, so between four and five seconds.
        if (second != 4) {
            EXPECT_EQ(session->GetHostNames(names, 4), second < 4 ? 2 : 1) << second;
        }
    }
    EXPECT_STREQ(names[0], "Coast");

    ErrorResult joined = session->JoinIpxHost("cOAST");
    EXPECT_EQ(joined.code, 0);
    ASSERT_EQ(Peer()->connects.size(), 1u);
    EXPECT_EQ(Peer()->connects[0].address.port, 4000);
    EXPECT_TRUE(session->IsConnecting());

    ASSERT_EQ(session->StopSearchForIpxHosts().code, 0);
    EXPECT_EQ(session->GetHostNames(names, 4), 0);
}

TEST_F(NetSessionTest, AJoinThatCompletesBeforeConnectReturnsIsNotLost) {
    ASSERT_EQ(session->StartSearchForIpxHosts().code, 0);
    Peer()->handler.OnHostFound({1, "Coast", {0x7F000001, 4000}});
    Peer()->completeOnConnect = platform::ConnectOutcome::Connected;
    ASSERT_EQ(session->JoinIpxHost("Coast").code, 0);
    EXPECT_EQ(session->GetStatus().code, 1);
    EXPECT_TRUE(session->IsClient());
    EXPECT_FALSE(session->IsConnecting());
}

TEST_F(NetSessionTest, FourPlayersAtMostAndOnlyWhileAccepting) {
    ASSERT_EQ(session->Host(52973).code, 0);
    platform::PeerPlayerInfo joiner{0, "X", "", false, false};
    Peer()->AddPlayer(kLocal, "Hana", "", true, true);
    for (uint32_t i = 1; i <= 3; ++i) {
        EXPECT_TRUE(Peer()->handler.OnJoinRequest(joiner)) << i;
        Peer()->AddPlayer(kLocal + i, "X", "", false, false);
    }
    EXPECT_EQ(session->GetPlayerCount(), 4);
    EXPECT_FALSE(Peer()->handler.OnJoinRequest(joiner));
    Peer()->RemovePlayer(kLocal + 3);
    EXPECT_TRUE(Peer()->handler.OnJoinRequest(joiner));
    session->SetAccepting(false);
    EXPECT_FALSE(Peer()->handler.OnJoinRequest(joiner));
    session->SetAccepting(true);

    // A later session starts counting afresh: it, too, takes four players and no fifth.
    Frame();
    ASSERT_EQ(session->Host(52973).code, 0);
    EXPECT_EQ(session->GetPlayerCount(), 0);
    Peer()->AddPlayer(kLocal, "Hana", "", true, true);
    for (uint32_t i = 1; i <= 3; ++i)
        Peer()->AddPlayer(kLocal + i, "X", "", false, false);
    EXPECT_FALSE(Peer()->handler.OnJoinRequest(joiner));
}

TEST_F(NetSessionTest, PlayersArriveAndLeaveAsSystemMessagesWithTheirRecords) {
    ASSERT_EQ(session->Host(52973).code, 0);
    std::vector<NetPlayer*> seen;
    listener.onMessage = [&](NetMessage* message) { seen.push_back(message->Player()); };
    Peer()->AddPlayer(kLocal, "Hana", "10.1.2.3", true, true);
    Peer()->AddPlayer(kRemote, "A name far longer than twenty-four", "123.123.123.123456", false, false);
    Frame();
    ASSERT_EQ(listener.got.size(), 2u);
    for (auto& r : listener.got) {
        EXPECT_EQ(r.id, MSG_PLAYER_CREATED);
        EXPECT_EQ(r.size, kNetSystemMessageSize);
        EXPECT_EQ(r.header, 8u);
        EXPECT_EQ(r.sender, kLocal);
    }
    ASSERT_NE(seen[1], nullptr);
    EXPECT_STREQ(seen[1]->name, "A name far longer than ");
    EXPECT_STREQ(seen[1]->address, "123.123.123.123");
    EXPECT_TRUE(seen[0]->isLocal && seen[0]->isHost);
    EXPECT_EQ(session->GetLocalPlayerId(), kLocal);
    EXPECT_EQ(session->GetHostPlayerId(), kLocal);
    char host[NetPlayer::kAddressSize];
    session->GetHostAddress(host);
    EXPECT_STREQ(host, "10.1.2.3");

    NetPlayer* players[4];
    ASSERT_EQ(session->GetPlayers(players, 4), 2);
    EXPECT_EQ(players[0]->id, kRemote); // newest first
    session->ReleasePlayers(players, 2);
    EXPECT_EQ(players[0], nullptr);

    Peer()->RemovePlayer(kRemote);
    NetPlayer* leaving = session->FindPlayer(kRemote);
    ASSERT_NE(leaving, nullptr);
    EXPECT_TRUE(leaving->gone);
    session->ReleasePlayerRecord(leaving);
    EXPECT_EQ(session->GetPlayers(players, 4), 1);
    session->ReleasePlayers(players, 1);
    seen.clear();
    listener.got.clear();
    Frame();
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_EQ(listener.got[0].id, MSG_PLAYER_DESTROYED);
    // The message's reference was the last: the record is gone.
    EXPECT_EQ(session->FindPlayer(kRemote), nullptr);
}

TEST_F(NetSessionTest, AListenerMayKeepThePlayerReference) {
    ASSERT_EQ(session->Host(52973).code, 0);
    NetPlayer* kept = nullptr;
    listener.onMessage = [&](NetMessage* message) {
        if (message->id != MSG_PLAYER_DESTROYED)
            return;
        kept = message->Player();
        message->ClearPlayer();
    };
    Peer()->AddPlayer(kRemote, "Ivo", "", false, false);
    Peer()->RemovePlayer(kRemote);
    Frame();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->references, 1);
    session->ReleasePlayerRecord(kept);
    EXPECT_EQ(session->FindPlayer(kRemote), nullptr);
}

TEST_F(NetSessionTest, DisconnectForgetsTheHostAndSendToHostThenSendsNothing) {
    ASSERT_EQ(session->Connect("127.0.0.1", 52973).code, 0);
    Peer()->AddPlayer(kRemote, "Hana", "10.0.0.9", false, true);
    Peer()->AddPlayer(kLocal, "Ivo", "10.0.0.2", true, false);
    uint8_t buffer[10] = {};
    EXPECT_TRUE(session->SendToHost(0x0401, buffer, sizeof buffer, 0, 0));
    ASSERT_EQ(Peer()->sent.size(), 1u);
    EXPECT_EQ(Peer()->sent[0].target, kRemote);

    session->Disconnect();
    EXPECT_EQ(session->GetHostPlayerId(), 0u);
    EXPECT_EQ(session->GetLocalPlayerId(), 0u);
    char host[NetPlayer::kAddressSize];
    session->GetHostAddress(host);
    EXPECT_STREQ(host, "");
    ASSERT_EQ(session->HostIpx().code, 0);
    EXPECT_FALSE(session->SendToHost(0x0401, buffer, sizeof buffer, 0, 0));
    EXPECT_TRUE(Peer()->sent.empty());
}

TEST_F(NetSessionTest, SendWritesTheHeaderForEachFlag) {
    HostWithRemote();
    struct Case {
        int flags;
        uint32_t header;
        int options;
        std::vector<uint32_t> targets;
    } cases[] = {
        {0, kNetHeaderLoopback, 0, {0}},
        {NET_SEND_NO_LOOPBACK, 0, platform::kPeerSendNoLoopback, {0}},
        {NET_SEND_HIGH_PRIORITY, kNetHeaderLoopback, platform::kPeerSendHighPriority, {0}},
        {NET_SEND_RELIABLE, (1 << 4) | kNetHeaderReliable | kNetHeaderLoopback, 0, {kRemote, kLocal}},
        {NET_SEND_RELIABLE | NET_SEND_NO_LOOPBACK,
         (2 << 4) | kNetHeaderReliable,
         platform::kPeerSendNoLoopback,
         {kRemote}},
        {NET_SEND_RELIABLE | NET_SEND_ORDERED,
         (1 << 4) | kNetHeaderReliable | kNetHeaderOrdered | kNetHeaderLoopback,
         0,
         {kRemote, kLocal}},
    };
    for (const Case& c : cases) {
        Peer()->sent.clear();
        uint8_t buffer[9] = {0, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
        float before = g_netSentCounter.GetSample(0).value;
        ASSERT_TRUE(session->SendToAll(0x0105, buffer, sizeof buffer, c.flags, 1000)) << c.flags;
        EXPECT_EQ(g_netSentCounter.GetSample(0).value, before + 1);
        std::vector<uint32_t> targets;
        for (auto& s : Peer()->sent) {
            targets.push_back(s.target);
            EXPECT_EQ(NetGetU16(s.bytes.data()), 0x0105u);
            EXPECT_EQ(HeaderOf(s), c.header) << c.flags;
            EXPECT_EQ(s.options, c.options) << c.flags;
            EXPECT_EQ(s.bytes.size(), 9u);
        }
        EXPECT_EQ(targets, c.targets) << c.flags;
    }
}

TEST_F(NetSessionTest, ReliablePacketsAreResentUntilAcknowledged) {
    HostWithRemote();
    uint8_t buffer[8] = {0, 0, 0, 0, 0, 0, 'h', 'i'};
    ASSERT_TRUE(session->Send(0x0201, kRemote, buffer, sizeof buffer, NET_SEND_RELIABLE, 0));
    ASSERT_EQ(Peer()->sent.size(), 1u);
    std::vector<uint8_t> first = Peer()->sent[0].bytes;
    Peer()->sent.clear();
    for (int i = 0; i < 40; ++i)
        Frame(20);
    ASSERT_GE(Peer()->sent.size(), 1u);
    EXPECT_EQ(Peer()->sent[0].bytes, first);
    EXPECT_EQ(Peer()->sent[0].target, kRemote);

    Receive(kRemote, Packet(MSG_ACK, (HeaderOf(Peer()->sent[0]) & ~kNetHeaderReliable) | kNetHeaderAck));
    Frame();
    Peer()->sent.clear();
    for (int i = 0; i < 100; ++i)
        Frame(20);
    EXPECT_TRUE(Peer()->sent.empty());
    EXPECT_TRUE(listener.got.empty()) << "an acknowledgement is never dispatched";
}

// A frame's acknowledgements are taken together: from two players in turn, each removes only its own
// player's packet of its own channel; one from someone who is not a player removes nothing.
TEST_F(NetSessionTest, AcknowledgementsOfSeveralPlayersInOneFrameRemoveOnlyTheirOwnPackets) {
    HostWithRemote();
    Peer()->AddPlayer(kOther, "Jan", "10.0.0.3", false, false);
    Frame();
    uint8_t buffer[8] = {0, 0, 0, 0, 0, 0, 'h', 'i'};
    for (uint32_t target : {kRemote, kRemote, kOther, kOther})
        ASSERT_TRUE(session->Send(0x0201, target, buffer, sizeof buffer, NET_SEND_RELIABLE, 0));
    auto ack = [](uint32_t sequence, bool ordered) {
        return Packet(MSG_ACK,
                      (sequence << kNetSequenceShift) | kNetHeaderAck | (ordered ? kNetHeaderOrdered : 0));
    };
    Receive(kRemote, ack(1, false));
    Receive(kOther, ack(1, false));
    Receive(kRemote, ack(2, false));
    Receive(0x999, ack(2, false));
    Receive(kOther, ack(2, true));
    Frame();
    Peer()->sent.clear();
    for (int i = 0; i < 40; ++i)
        Frame(20);
    ASSERT_FALSE(Peer()->sent.empty());
    for (auto& sent : Peer()->sent) {
        EXPECT_EQ(sent.target, kOther);
        EXPECT_EQ(HeaderOf(sent) >> kNetSequenceShift, 2u);
    }
}

TEST_F(NetSessionTest, AReliableSendToSomeoneWhoIsNotAPlayerFails) {
    HostWithRemote();
    uint8_t buffer[6] = {};
    EXPECT_FALSE(session->Send(0x0201, 0x999, buffer, sizeof buffer, NET_SEND_RELIABLE, 0));
    Peer()->RemovePlayer(kRemote);
    EXPECT_FALSE(session->Send(0x0201, kRemote, buffer, sizeof buffer, NET_SEND_RELIABLE, 0));
    EXPECT_FALSE(session->Send(0x0201, kRemote, buffer, 5, 0, 0));
    EXPECT_TRUE(Peer()->sent.empty());
}

TEST_F(NetSessionTest, ReceivedPacketsAreCheckedBeforeAnyListenerSeesThem) {
    HostWithRemote();
    session->SetMessageMinLength(0x0210, 10);
    struct Case {
        const char* name;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        size_t dispatched;
        size_t acks;
    } cases[] = {
        {"shorter than a header", kRemote, {0x01, 0x02, 0x00}, 0, 0},
        {"empty", kRemote, {}, 0, 0},
        {"system id from the network", kRemote,
         Packet(MSG_PLAYER_CREATED, 8, "\x01\x02\x03\x04\x05\x06\x07\x08"), 0, 0},
        {"session-terminated from the network", kRemote, Packet(MSG_SESSION_TERMINATED, 8, "12345678"), 0, 0},
        {"reliable system id", kRemote, Packet(0xFF44, Reliable(1), "12345678"), 0, 0},
        {"ack bit on a game id", kRemote, Packet(0x0201, kNetHeaderAck | (1 << 4)), 0, 0},
        {"acknowledgement", kRemote, Packet(MSG_ACK, kNetHeaderAck | (5 << 4)), 0, 0},
        {"too short for its id", kRemote, Packet(0x0210, 0, "abc"), 0, 0},
        {"long enough for its id", kRemote, Packet(0x0210, 0, "abcd"), 1, 0},
        {"unlisted id", kRemote, Packet(0x0211, 0, ""), 1, 0},
        {"unreliable from a stranger", 0x999, Packet(0x0201, 0, "x"), 0, 0},
        {"reliable from a stranger", 0x999, Packet(0x0201, Reliable(1), "x"), 0, 0},
        {"reliable too short for its id", kRemote, Packet(0x0210, Reliable(3), "a"), 0, 1},
        {"reliable", kRemote, Packet(0x0201, Reliable(4), "x"), 1, 1},
    };
    for (const Case& c : cases) {
        listener.got.clear();
        Peer()->sent.clear();
        Receive(c.sender, c.bytes);
        Frame();
        EXPECT_EQ(listener.got.size(), c.dispatched) << c.name;
        EXPECT_EQ(Acks().size(), c.acks) << c.name;
    }
    // Still a working session.
    EXPECT_NE(session->FindPlayer(kRemote), nullptr);
}

TEST_F(NetSessionTest, RandomPacketsNeverBreakTheSession) {
    HostWithRemote();
    session->SetMessageMinLength(0x0105, 20);
    std::mt19937 random(12345);
    const uint32_t senders[] = {kLocal, kRemote, 0x999, 0};
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> bytes(random() % 40);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        // Mostly plausible headers, so the reliable and ordered paths are walked too.
        if (bytes.size() >= 6 && random() % 2) {
            static const int ids[] = {0x0105, 0x0201, MSG_ACK, MSG_PLAYER_CREATED, 0xFF03, 0x0600};
            NetPutU16(bytes.data(), static_cast<uint32_t>(ids[random() % 6]));
            NetPutU32(bytes.data() + 2, (random() % 8) | ((random() % 600) << kNetSequenceShift));
        }
        Receive(senders[random() % 4], bytes);
        if (i % 64 == 0)
            Frame(20);
    }
    Frame();
    NetPlayer* players[4];
    EXPECT_EQ(session->GetPlayers(players, 4), 2);
    session->ReleasePlayers(players, 2);
    session->Disconnect();
    EXPECT_EQ(MemFreeBlockCount(), 1u);
}

TEST_F(NetSessionTest, OrderedPacketsAreDeliveredInSequenceExactlyOnce) {
    HostWithRemote();
    auto ordered = [&](uint32_t sequence, const std::string& text) {
        Receive(kRemote, Packet(0x0301, Reliable(sequence, true), text));
        Frame();
    };
    ordered(3, "three");
    EXPECT_TRUE(listener.got.empty());
    ordered(1, "one");
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"one"}));
    ordered(3, "three again");
    ordered(2, "two");
    ordered(1, "one again");
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"one", "two", "three"}));
    // Every copy is acknowledged, duplicates and already delivered ones included.
    EXPECT_EQ(Acks(), (std::vector<uint32_t>{3, 1, 3, 2, 1}));
}

TEST_F(NetSessionTest, OrderedPacketsThatCannotBeKeptAreLeftUnacknowledged) {
    HostWithRemote();
    Receive(kRemote, Packet(0x0301, Reliable(1 + NetSession::kOrderedWindow, true), "far"));
    Frame();
    EXPECT_TRUE(Acks().empty());
    // Fill the reorder list, then one more early packet is refused; its resend is taken later.
    for (uint32_t s = 3; s < 3 + NetSession::kMaxReorder; ++s)
        Receive(kRemote, Packet(0x0301, Reliable(s, true), "early"));
    Frame();
    EXPECT_EQ(Acks().size(), static_cast<size_t>(NetSession::kMaxReorder));
    Peer()->sent.clear();
    uint32_t refused = 3 + NetSession::kMaxReorder;
    Receive(kRemote, Packet(0x0301, Reliable(refused, true), "refused"));
    Frame();
    EXPECT_TRUE(Acks().empty());
    Receive(kRemote, Packet(0x0301, Reliable(1, true), "one"));
    Receive(kRemote, Packet(0x0301, Reliable(2, true), "two"));
    Frame();
    EXPECT_EQ(listener.got.size(), static_cast<size_t>(NetSession::kMaxReorder) + 2);
    Receive(kRemote, Packet(0x0301, Reliable(refused, true), "refused"));
    Frame();
    EXPECT_EQ(listener.got.back().payload, "refused");
}

TEST_F(NetSessionTest, APlainDuplicateIsDroppedUntilItIsOlderThanTheHistory) {
    HostWithRemote();
    Receive(kRemote, Packet(0x0201, Reliable(1), "first"));
    Receive(kRemote, Packet(0x0201, Reliable(1), "copy"));
    Frame();
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"first"}));
    for (uint32_t s = 2; s <= SequenceHistory::kSize; ++s)
        Receive(kRemote, Packet(0x0201, Reliable(s), "n"));
    Frame();
    Receive(kRemote, Packet(0x0201, Reliable(1), "still known"));
    Frame();
    EXPECT_EQ(listener.got.back().payload, "n");
    Receive(kRemote, Packet(0x0201, Reliable(SequenceHistory::kSize + 1), "pushes 1 out"));
    Receive(kRemote, Packet(0x0201, Reliable(1), "forgotten"));
    Frame();
    EXPECT_EQ(listener.got.back().payload, "forgotten");
}

TEST_F(NetSessionTest, ListenersAreCalledNewestFirstByBand) {
    HostWithRemote();
    std::vector<std::string> calls;
    Listener earlier, later, other, system;
    earlier.onMessage = [&](NetMessage*) { calls.push_back("earlier"); };
    later.onMessage = [&](NetMessage*) { calls.push_back("later"); };
    other.onMessage = [&](NetMessage*) { calls.push_back("other"); };
    system.onMessage = [&](NetMessage*) { calls.push_back("system"); };
    session->AddListener(&earlier, 0xFF00, 0x0500, false);
    session->AddListener(&other, 0xFF00, 0x0600, false);
    session->AddListener(&later, 0xFF00, 0x0500, false);
    session->AddListener(&system, 0xFF00, 0x0700, true);
    Receive(kRemote, Packet(0x0503, 0));
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"later", "earlier"}));
    calls.clear();
    Peer()->AddPlayer(kOther, "Jon", "", false, false);
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"system"}));

    // A listener removing itself and another during the dispatch.
    calls.clear();
    later.onMessage = [&](NetMessage*) {
        calls.push_back("later");
        session->RemoveListener(&later);
        session->RemoveListener(&earlier);
    };
    Receive(kRemote, Packet(0x0503, 0));
    Receive(kRemote, Packet(0x0503, 0));
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"later"}));
    session->RemoveListener(&other);
    session->RemoveListener(&system);
}

TEST_F(NetSessionTest, DisconnectFromAListenerEndsTheDeliveryCleanly) {
    HostWithRemote();
    int calls = 0;
    listener.onMessage = [&](NetMessage* message) {
        ++calls;
        if (message->id == 0x0402)
            session->Disconnect();
    };
    Receive(kRemote, Packet(0x0401, Reliable(1, true), "a"));
    Receive(kRemote, Packet(0x0403, Reliable(3, true), "c"));
    Receive(kRemote, Packet(0x0402, Reliable(2, true), "b"));
    Receive(kRemote, Packet(0x0404, 0, "d"));
    Peer()->AddPlayer(kOther, "Jon", "", false, false);
    Frame();
    EXPECT_EQ(calls, 2) << "nothing after the disconnect is delivered";
    EXPECT_FALSE(session->IsHost());
    // Every record went with its last reference.
    EXPECT_EQ(session->FindPlayer(kRemote), nullptr);
    EXPECT_EQ(session->FindPlayer(kOther), nullptr);
    EXPECT_EQ(session->FindPlayer(kLocal), nullptr);
    Frame();
    EXPECT_EQ(calls, 2);
}

TEST_F(NetSessionTest, DisconnectDiscardsQueuedAcknowledgementsAndSystemMessages) {
    HostWithRemote();
    uint8_t buffer[6] = {};
    ASSERT_TRUE(session->Send(0x0201, kRemote, buffer, sizeof buffer, NET_SEND_RELIABLE, 0));
    Receive(kRemote, Packet(MSG_ACK, kNetHeaderAck | (1 << 4)));
    Peer()->AddPlayer(kOther, "Jon", "", false, false);
    Peer()->RemovePlayer(kRemote);
    session->Disconnect();
    EXPECT_EQ(session->FindPlayer(kRemote), nullptr);
    EXPECT_EQ(session->FindPlayer(kOther), nullptr);
    Frame();
    EXPECT_TRUE(listener.got.empty());
    // The heap holds nothing of the old session.
    EXPECT_EQ(MemFreeBlockCount(), 1u);
}

TEST_F(NetSessionTest, SendRefusesWorkItCannotKeep) {
    HostWithRemote();
    uint8_t buffer[6] = {};
    for (int i = 0; i < NetSession::kMaxPending; ++i)
        ASSERT_TRUE(session->Send(0x0201, kRemote, buffer, sizeof buffer, NET_SEND_RELIABLE, 0)) << i;
    size_t sent = Peer()->sent.size();
    EXPECT_FALSE(session->Send(0x0201, kRemote, buffer, sizeof buffer, NET_SEND_RELIABLE, 0));
    EXPECT_EQ(Peer()->sent.size(), sent);
    // The ordered channel has its own list.
    EXPECT_TRUE(
        session->Send(0x0201, kRemote, buffer, sizeof buffer, NET_SEND_RELIABLE | NET_SEND_ORDERED, 0));

    // With the heap used up, a reliable send fails and a received packet is dropped unacknowledged.
    std::vector<void*> hog;
    while (void* block = MemAlloc(1024))
        hog.push_back(block);
    while (void* block = MemAlloc(8))
        hog.push_back(block);
    std::vector<uint8_t> big(200, 0);
    EXPECT_FALSE(
        session->Send(0x0201, kLocal, big.data(), static_cast<int>(big.size()), NET_SEND_RELIABLE, 0));
    Peer()->sent.clear();
    Receive(kRemote, Packet(0x0201, Reliable(1), std::string(100, 'x')));
    Frame();
    EXPECT_TRUE(Acks().empty());
    for (void* block : hog)
        MemFree(block);
    Receive(kRemote, Packet(0x0201, Reliable(1), std::string(100, 'x')));
    Frame();
    EXPECT_EQ(Acks().size(), 1u);
}

TEST_F(NetSessionTest, ReceivedPacketsAreCounted) {
    HostWithRemote();
    float count = g_netReceivedCounter.GetSample(0).value;
    float bytes = g_netBytesReceivedCounter.GetSample(0).value;
    Receive(kRemote, Packet(0x0201, 0, "abcd"));
    Frame();
    EXPECT_EQ(g_netReceivedCounter.GetSample(0).value, count + 1);
    EXPECT_EQ(g_netBytesReceivedCounter.GetSample(0).value, bytes + 10);
}

} // namespace
