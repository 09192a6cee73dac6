// The ENet transport on 127.0.0.1: finding, hosting, joining, rosters, refusals, datagrams, endings.
#include "platform/enet/EnetPeerSession.h"
#include "platform/enet/EnetWireFormat.h"
#include "platform/headless/RawEnetHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using namespace std::chrono_literals;

constexpr ApplicationId kApp{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class Recorder : public PeerSessionHandler {
public:
    void OnHostFound(const FoundSession& session) override {
        Note([&] { found.push_back(session); });
    }
    void OnSearchEnded() override {
        Note([&] { ++searchEnded; });
    }
    bool OnJoinRequest(const PeerPlayerInfo& joiner) override {
        bool accept = true;
        Note([&] {
            requests.push_back(joiner.name);
            accept = admit && players.size() < admitBelow;
        });
        return accept;
    }
    void OnConnectComplete(ConnectOutcome outcome) override {
        Note([&] { outcomes.push_back(outcome); });
    }
    void OnPlayerCreated(const PeerPlayerInfo& player) override {
        Note([&] { players[player.id] = player; });
    }
    void OnPlayerDestroyed(PeerId id) override {
        Note([&] {
            players.erase(id);
            destroyed.push_back(id);
        });
    }
    void OnReceive(PeerId sender, const uint8_t* data, size_t size) override {
        Note([&] {
            received.emplace_back(sender, std::string(reinterpret_cast<const char*>(data), size));
            receivingThreads.push_back(std::this_thread::get_id());
        });
    }
    void OnSessionTerminated() override {
        Note([&] { ++terminated; });
    }

    // Waits up to the time limit for the condition; true when it held.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FoundSession> found;
    int searchEnded = 0;
    std::vector<std::string> requests;
    bool admit = true;
    size_t admitBelow = SIZE_MAX; // admit only while fewer players are known
    std::vector<ConnectOutcome> outcomes;
    std::map<PeerId, PeerPlayerInfo> players;
    std::vector<PeerId> destroyed;
    std::vector<std::pair<PeerId, std::string>> received;
    std::vector<std::thread::id> receivingThreads;
    int terminated = 0;

private:
    template <class F> void Note(F change) {
        std::lock_guard lock(mutex);
        change();
        changed.notify_all();
    }
};

uint16_t RandomPort() {
    static std::mt19937 random(std::random_device{}());
    return static_cast<uint16_t>(20000 + random() % 40000);
}

struct Machine {
    Machine(PeerProvider provider, const std::string& name, uint16_t discoveryPort) {
        config.provider = provider;
        config.applicationId = kApp;
        config.playerName = name;
        config.playerData = name + "-data";
        config.broadcastIpv4 = 0x7F000001;
        config.discoveryPort = discoveryPort;
        session = CreateEnetPeerSession(recorder, config);
    }
    PeerSessionConfig config;
    Recorder recorder;
    std::unique_ptr<PeerSession> session;
};

// Hosts on a free random port; returns the port.
uint16_t HostSomewhere(Machine& machine, const std::string& sessionName, int maxPlayers) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        uint16_t port = RandomPort();
        if (machine.session->Host(port, sessionName, maxPlayers))
            return port;
    }
    ADD_FAILURE() << "no free port";
    return 0;
}

bool Join(Machine& machine, const FoundSession& session) {
    if (!machine.session->Connect(session))
        return false;
    return machine.recorder.WaitFor([&] { return !machine.recorder.outcomes.empty(); }) &&
           machine.recorder.outcomes.back() == ConnectOutcome::Connected;
}

FoundSession Search(Machine& machine, uint16_t port) {
    EXPECT_TRUE(machine.session->StartSearch("127.0.0.1", port, 100, 0));
    EXPECT_TRUE(machine.recorder.WaitFor([&] { return !machine.recorder.found.empty(); }));
    machine.session->CancelSearch();
    std::lock_guard lock(machine.recorder.mutex);
    return machine.recorder.found.empty() ? FoundSession{} : machine.recorder.found.front();
}

class EnetPeerSessionTest : public ::testing::TestWithParam<PeerProvider> {
protected:
    uint16_t discoveryPort = RandomPort();
};

TEST_P(EnetPeerSessionTest, FindsJoinsAndSharesTheRosterEverywhere) {
    Machine host(GetParam(), "Hana", discoveryPort);
    uint16_t port = HostSomewhere(host, "Coast", 4);
    ASSERT_TRUE(host.recorder.WaitFor([&] { return host.recorder.players.size() == 1; }));

    Machine first(GetParam(), "Ivo", discoveryPort);
    FoundSession found = Search(first, port);
    EXPECT_EQ(found.sessionName, "Coast");
    EXPECT_EQ(found.address.ipv4, 0x7F000001u);
    EXPECT_EQ(found.address.port, port);
    EXPECT_NE(found.instanceId, 0u);
    ASSERT_TRUE(Join(first, found));

    Machine second(GetParam(), "Jon", discoveryPort);
    FoundSession again = Search(second, port);
    EXPECT_EQ(again.instanceId, found.instanceId);
    ASSERT_TRUE(Join(second, again));

    for (Machine* machine : {&host, &first, &second}) {
        ASSERT_TRUE(machine->recorder.WaitFor([&] { return machine->recorder.players.size() == 3; }))
            << machine->config.playerName;
        std::lock_guard lock(machine->recorder.mutex);
        std::map<std::string, PeerPlayerInfo> byName;
        for (auto& [id, player] : machine->recorder.players) {
            EXPECT_NE(id, 0u);
            byName[player.name] = player;
        }
        EXPECT_TRUE(byName["Hana"].isHost);
        EXPECT_FALSE(byName["Ivo"].isHost);
        EXPECT_EQ(byName["Jon"].data, "Jon-data");
        EXPECT_TRUE(byName[machine->config.playerName].isLocal);
        int locals = 0;
        for (auto& [name, player] : byName)
            locals += player.isLocal;
        EXPECT_EQ(locals, 1);
    }
    // The ids agree across machines.
    std::lock_guard a(host.recorder.mutex);
    std::lock_guard b(second.recorder.mutex);
    for (auto& [id, player] : host.recorder.players)
        EXPECT_EQ(second.recorder.players[id].name, player.name);
}

TEST_P(EnetPeerSessionTest, ASearchKeepsHearingFromALiveHostTwiceASecond) {
    Machine host(GetParam(), "Hana", discoveryPort);
    uint16_t port = HostSomewhere(host, "Coast", 4);
    Machine searcher(GetParam(), "Ivo", discoveryPort);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(searcher.session->StartSearch("127.0.0.1", port, 0, 0));
    ASSERT_TRUE(searcher.recorder.WaitFor([&] { return searcher.recorder.found.size() >= 4; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    std::lock_guard lock(searcher.recorder.mutex);
    for (auto& answer : searcher.recorder.found)
        EXPECT_EQ(answer.instanceId, searcher.recorder.found[0].instanceId);
}

TEST_P(EnetPeerSessionTest, DatagramsReachTheirTargetsThroughTheHostAndLoopBack) {
    Machine host(GetParam(), "Hana", discoveryPort);
    uint16_t port = HostSomewhere(host, "Coast", 0);
    Machine first(GetParam(), "Ivo", discoveryPort);
    ASSERT_TRUE(Join(first, Search(first, port)));
    Machine second(GetParam(), "Jon", discoveryPort);
    ASSERT_TRUE(Join(second, Search(second, port)));
    ASSERT_TRUE(host.recorder.WaitFor([&] { return host.recorder.players.size() == 3; }));
    ASSERT_TRUE(first.recorder.WaitFor([&] { return first.recorder.players.size() == 3; }));

    auto idOf = [&](const std::string& name) {
        std::lock_guard lock(host.recorder.mutex);
        for (auto& [id, player] : host.recorder.players)
            if (player.name == name)
                return id;
        return PeerId{0};
    };
    auto send = [](Machine& from, PeerId to, const std::string& text, int options) {
        return from.session->SendTo(to, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options);
    };
    PeerId hana = idOf("Hana"), ivo = idOf("Ivo"), jon = idOf("Jon");

    EXPECT_TRUE(send(first, jon, "ivo-to-jon", 0));
    EXPECT_TRUE(send(first, hana, "ivo-to-hana", 0));
    EXPECT_TRUE(send(first, 0, "ivo-to-all", kPeerSendNoLoopback));
    EXPECT_TRUE(send(host, 0, "hana-to-all", 0));
    EXPECT_TRUE(send(second, jon, "jon-to-self", 0));
    EXPECT_FALSE(send(first, 0x7777, "nobody", 0));
    EXPECT_FALSE(first.session->SendTo(jon, nullptr, 0, 0));

    struct Expect {
        Machine* machine;
        std::vector<std::pair<PeerId, std::string>> messages;
    } expected[] = {
        {&host, {{ivo, "ivo-to-hana"}, {ivo, "ivo-to-all"}, {hana, "hana-to-all"}}},
        {&first, {{hana, "hana-to-all"}}},
        {&second, {{ivo, "ivo-to-jon"}, {ivo, "ivo-to-all"}, {hana, "hana-to-all"}, {jon, "jon-to-self"}}},
    };
    for (auto& e : expected) {
        ASSERT_TRUE(e.machine->recorder.WaitFor([&] {
            return e.machine->recorder.received.size() >= e.messages.size();
        })) << e.machine->config.playerName;
        std::this_thread::sleep_for(100ms);
        std::lock_guard lock(e.machine->recorder.mutex);
        auto got = e.machine->recorder.received;
        std::sort(got.begin(), got.end());
        auto want = e.messages;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << e.machine->config.playerName;
    }
}

TEST_P(EnetPeerSessionTest, AWaitingCallerServicesTheNetworkItselfInOrderWithTheWorker) {
    Machine host(GetParam(), "Hana", discoveryPort);
    uint16_t port = HostSomewhere(host, "Coast", 0);
    Machine joiner(GetParam(), "Ivo", discoveryPort);
    ASSERT_TRUE(Join(joiner, Search(joiner, port)));
    ASSERT_TRUE(host.recorder.WaitFor([&] { return host.recorder.players.size() == 2; }));
    PeerId ivo = 0;
    {
        std::lock_guard lock(host.recorder.mutex);
        for (auto& [id, player] : host.recorder.players)
            if (player.name == "Ivo")
                ivo = id;
    }

    // A caller that is ready returns at once, whatever time it offered.
    auto start = std::chrono::steady_clock::now();
    joiner.session->ServiceWhileWaiting(5000, [] { return true; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);

    // Bursts of numbered datagrams, while the joiner's caller takes turns with its worker: waiting in
    // ServiceWhileWaiting, then away long enough for the worker to take over. Datagrams are not resent: the
    // sender keeps no more than a few dozen unread, so that a slow joiner's socket buffer never overflows.
    constexpr int kCount = 300;
    constexpr size_t kMostUnread = 40;
    std::thread sender([&] {
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        for (int i = 0; i < kCount; ++i) {
            auto unread = [&] {
                std::lock_guard lock(joiner.recorder.mutex);
                return static_cast<size_t>(i) -
                       std::min(joiner.recorder.received.size(), static_cast<size_t>(i));
            };
            while (unread() >= kMostUnread && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(1ms);
            std::string text = std::to_string(i);
            host.session->SendTo(ivo, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                 kPeerSendHighPriority);
            if (i % 10 == 9)
                std::this_thread::sleep_for(2ms);
        }
    });
    auto all = [&] {
        std::lock_guard lock(joiner.recorder.mutex);
        return joiner.recorder.received.size() >= static_cast<size_t>(kCount);
    };
    for (auto end = std::chrono::steady_clock::now() + 10s;
         !all() && std::chrono::steady_clock::now() < end;) {
        joiner.session->ServiceWhileWaiting(2, nullptr);
        std::this_thread::sleep_for(4ms);
    }
    sender.join();
    ASSERT_TRUE(joiner.recorder.WaitFor([&] { return joiner.recorder.received.size() >= kCount; }));
    std::lock_guard lock(joiner.recorder.mutex);
    std::set<std::thread::id> threads(joiner.recorder.receivingThreads.begin(),
                                      joiner.recorder.receivingThreads.end());
    EXPECT_TRUE(threads.count(std::this_thread::get_id())) << "the caller delivered none";
    EXPECT_GE(threads.size(), 2u) << "the worker delivered none";
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(joiner.recorder.received[static_cast<size_t>(i)].second, std::to_string(i))
            << "out of order";
}

TEST_P(EnetPeerSessionTest, RefusesAJoinerWithTheReason) {
    struct Case {
        int maxPlayers;
        bool admit;
        ConnectOutcome outcome;
        size_t requests;
    } cases[] = {
        {1, true, ConnectOutcome::SessionFull, 0},
        {0, false, ConnectOutcome::Refused, 1},
    };
    for (const Case& c : cases) {
        Machine host(GetParam(), "Hana", discoveryPort);
        host.recorder.admit = c.admit;
        uint16_t port = HostSomewhere(host, "Coast", c.maxPlayers);
        Machine joiner(GetParam(), "Ivo", discoveryPort);
        FoundSession found = Search(joiner, port);
        ASSERT_TRUE(joiner.session->Connect(found));
        ASSERT_TRUE(joiner.recorder.WaitFor([&] { return !joiner.recorder.outcomes.empty(); }));
        std::lock_guard lock(joiner.recorder.mutex);
        EXPECT_EQ(joiner.recorder.outcomes.front(), c.outcome);
        EXPECT_EQ(host.recorder.requests.size(), c.requests);
        EXPECT_TRUE(joiner.recorder.players.empty());
    }
}

TEST_P(EnetPeerSessionTest, JoinersArrivingTogetherAreCountedOneAfterTheOther) {
    Machine host(GetParam(), "Hana", discoveryPort);
    host.recorder.admitBelow = 3;
    uint16_t port = HostSomewhere(host, "Coast", 0);
    std::vector<std::unique_ptr<Machine>> joiners;
    for (const char* name : {"Ivo", "Jon", "Kai", "Lea"})
        joiners.push_back(std::make_unique<Machine>(GetParam(), name, discoveryPort));
    std::vector<FoundSession> found;
    for (auto& joiner : joiners)
        found.push_back(Search(*joiner, port));
    for (size_t i = 0; i < joiners.size(); ++i)
        ASSERT_TRUE(joiners[i]->session->Connect(found[i]));
    int connected = 0, refused = 0;
    for (auto& joiner : joiners) {
        ASSERT_TRUE(joiner->recorder.WaitFor([&] { return !joiner->recorder.outcomes.empty(); }));
        std::lock_guard lock(joiner->recorder.mutex);
        connected += joiner->recorder.outcomes[0] == ConnectOutcome::Connected;
        refused += joiner->recorder.outcomes[0] == ConnectOutcome::Refused;
    }
    EXPECT_EQ(connected, 2);
    EXPECT_EQ(refused, 2);
    std::lock_guard lock(host.recorder.mutex);
    EXPECT_EQ(host.recorder.players.size(), 3u);
}

TEST_P(EnetPeerSessionTest, ARefusedJoinerCanTryAgainWhenASlotFrees) {
    Machine host(GetParam(), "Hana", discoveryPort);
    uint16_t port = HostSomewhere(host, "Coast", 2);
    Machine first(GetParam(), "Ivo", discoveryPort);
    ASSERT_TRUE(Join(first, Search(first, port)));
    Machine second(GetParam(), "Jon", discoveryPort);
    FoundSession found = Search(second, port);
    EXPECT_FALSE(Join(second, found));
    first.session->Close();
    ASSERT_TRUE(host.recorder.WaitFor([&] { return host.recorder.players.size() == 1; }));
    {
        std::lock_guard lock(second.recorder.mutex);
        EXPECT_EQ(second.recorder.outcomes, std::vector<ConnectOutcome>{ConnectOutcome::SessionFull});
        second.recorder.outcomes.clear();
    }
    EXPECT_TRUE(Join(second, found));
}

TEST_P(EnetPeerSessionTest, TheHostLeavingEndsTheSessionForEveryone) {
    Machine host(GetParam(), "Hana", discoveryPort);
    uint16_t port = HostSomewhere(host, "Coast", 4);
    Machine first(GetParam(), "Ivo", discoveryPort);
    ASSERT_TRUE(Join(first, Search(first, port)));
    ASSERT_TRUE(first.recorder.WaitFor([&] { return first.recorder.players.size() == 2; }));

    host.session->Close();
    {
        std::lock_guard lock(host.recorder.mutex);
        EXPECT_EQ(host.recorder.terminated, 1);
        EXPECT_TRUE(host.recorder.players.empty());
    }
    ASSERT_TRUE(first.recorder.WaitFor([&] { return first.recorder.terminated == 1; }));
    std::lock_guard lock(first.recorder.mutex);
    EXPECT_TRUE(first.recorder.players.empty());
    EXPECT_EQ(first.recorder.destroyed.size(), 2u);
}

TEST_P(EnetPeerSessionTest, AJoinerLeavingIsRemovedEverywhere) {
    Machine host(GetParam(), "Hana", discoveryPort);
    uint16_t port = HostSomewhere(host, "Coast", 4);
    Machine first(GetParam(), "Ivo", discoveryPort);
    ASSERT_TRUE(Join(first, Search(first, port)));
    Machine second(GetParam(), "Jon", discoveryPort);
    ASSERT_TRUE(Join(second, Search(second, port)));
    ASSERT_TRUE(second.recorder.WaitFor([&] { return second.recorder.players.size() == 3; }));

    first.session->Close();
    EXPECT_TRUE(host.recorder.WaitFor([&] { return host.recorder.players.size() == 2; }));
    EXPECT_TRUE(second.recorder.WaitFor([&] { return second.recorder.players.size() == 2; }));
    std::lock_guard lock(second.recorder.mutex);
    EXPECT_EQ(second.recorder.terminated, 0);
}

INSTANTIATE_TEST_SUITE_P(Providers, EnetPeerSessionTest,
                         ::testing::Values(PeerProvider::Udp, PeerProvider::LanBroadcast),
                         [](const auto& test) {
                             return test.param == PeerProvider::Udp ? "Udp" : "LanBroadcast";
                         });

TEST(EnetPeerSession, ASearchWithATimeLimitEndsWhenNoHostAnswers) {
    Machine searcher(PeerProvider::Udp, "Ivo", 0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(searcher.session->StartSearch("127.0.0.1", RandomPort(), 100, 600));
    ASSERT_TRUE(searcher.recorder.WaitFor([&] { return searcher.recorder.searchEnded == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 550ms);
    std::lock_guard lock(searcher.recorder.mutex);
    EXPECT_TRUE(searcher.recorder.found.empty());
}

TEST(EnetPeerSession, ConnectingToNobodyReportsTheFailure) {
    Machine joiner(PeerProvider::Udp, "Ivo", 0);
    FoundSession nowhere;
    nowhere.address = {0x7F000001, RandomPort()};
    ASSERT_TRUE(joiner.session->Connect(nowhere));
    ASSERT_TRUE(joiner.recorder.WaitFor([&] { return !joiner.recorder.outcomes.empty(); }, 15s));
    std::lock_guard lock(joiner.recorder.mutex);
    EXPECT_EQ(joiner.recorder.outcomes.front(), ConnectOutcome::NotReachable);
}

// ENet does not match a connection still being made against the session a packet belongs to, so the
// resent disconnection of a refused attempt can reach the next attempt from the same socket. The host
// marks every disconnection it starts: such a leftover makes the joiner connect again, while any other
// disconnection before the connection is made still ends the attempt.
TEST(EnetPeerSession, AHostsLeftoverDisconnectionDoesNotEndTheNextAttempt) {
    struct Case {
        uint32_t data;
        bool triesAgain;
    } cases[] = {{enetwire::kHostLetGoMagic, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        headless::RawEnetHost raw;
        ASSERT_NE(raw.Port(), 0);
        Machine joiner(PeerProvider::Udp, "Ivo", 0);
        FoundSession there;
        there.address = {0x7F000001, raw.Port()};
        ASSERT_TRUE(joiner.session->Connect(there));
        ASSERT_TRUE(raw.NextConnectRequest(5s));
        raw.SendDisconnect(c.data);
        if (c.triesAgain) {
            EXPECT_TRUE(raw.NextConnectRequest(5s));
            std::lock_guard lock(joiner.recorder.mutex);
            EXPECT_TRUE(joiner.recorder.outcomes.empty());
        } else {
            ASSERT_TRUE(joiner.recorder.WaitFor([&] { return !joiner.recorder.outcomes.empty(); }, 2s));
            std::lock_guard lock(joiner.recorder.mutex);
            EXPECT_EQ(joiner.recorder.outcomes.front(), ConnectOutcome::NotReachable);
        }
    }
}

TEST(EnetPeerSession, ResolvesDottedAddressesAndLocalNames) {
    Machine machine(PeerProvider::Udp, "Ivo", 0);
    struct Case {
        const char* name;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"10.1.2.3", true, 0x0A010203},
        {"localhost", true, 0x7F000001}, // from the hosts file, no name server asked
        {"", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(machine.session->ResolveAddress(c.name, value), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

TEST(EnetPeerSession, ParsesDottedAddresses) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"256.1.1.1", false, 0},
        {"1..2.3", false, 0},
        {"", false, 0},
        {"a.b.c.d", false, 0},
        {"1.2.3.4 ", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(ParseIpv4(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
