// The session's reliable delivery between two processes on 127.0.0.1, against ENet's own reliable channel
// measured in the same run: the round trip of one reliable message (send until acknowledged; for ENet,
// until echoed) and a run of reliable ordered messages until the receiver reports the last one in order.
// The program starts itself twice more as the receiving peers (--peer-session, --peer-enet).
#include "RatioReporter.h"

#include "engine/core/MemoryManager.h"
#include "engine/net/NetSession.h"
#include "platform/Clock.h"
#include "platform/net/EnetPeerSession.h"
#include "platform/net/EnetReference.h"
#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kRunMessage = 0x0701;
constexpr int kRunDone = 0x0702;
constexpr int kProbe = 0x0703;
constexpr int kRunLength = 1000;
constexpr int kPayload = 32;
constexpr uint32_t kPeerLifetimeMs = 600000;

// The receiving session: acknowledges everything and answers the last message of each in-order run.
class RunCounter : public SceneNode {
public:
    explicit RunCounter(NetSession& session) : m_session(session) {}
    void HandleNetMessage(NetMessage* message) override {
        if (message->id != kRunMessage || message->size < 14)
            return;
        uint32_t index = NetGetU32(message->Data() + 6), total = NetGetU32(message->Data() + 10);
        m_inOrder &= index == m_expected;
        m_expected = index + 1;
        if (index + 1 == total) {
            uint8_t answer[7] = {0, 0, 0, 0, 0, 0, static_cast<uint8_t>(m_inOrder ? 'D' : 'X')};
            m_session.Send(kRunDone, message->sender, answer, sizeof answer, NET_SEND_RELIABLE, 0);
            m_expected = 0;
            m_inOrder = true;
        }
    }

private:
    NetSession& m_session;
    uint32_t m_expected = 0;
    bool m_inOrder = true;
};

int RunSessionPeer(int port) {
    MemInit();
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    int code = 0;
    {
        NetSession session;
        RunCounter counter(session);
        session.AddListener(&counter, 0xFF00, 0x0700, false);
        if (session.Host(port).code != 0) {
            code = 1;
        } else {
            for (uint32_t start = platform::TimeGetTime();
                 platform::TimeGetTime() - start < kPeerLifetimeMs;) {
                session.Update(0);
                if (getppid() == 1)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        session.RemoveListener(&counter);
    }
    _MemShutdown();
    return code;
}

// This program again in the given peer role; it ends with the benchmark, however that ends.
std::unique_ptr<e2e::ChildProcess> Spawn(const char* role, int port) {
    return std::make_unique<e2e::ChildProcess>("/proc/self/exe",
                                               std::vector<std::string>{role, std::to_string(port)}, ".");
}

int RandomPort() {
    static std::mt19937 random(std::random_device{}());
    return static_cast<int>(20000 + random() % 40000);
}

struct Fixture {
    std::unique_ptr<e2e::ChildProcess> sessionPeer;
    std::unique_ptr<e2e::ChildProcess> enetPeer;
    std::unique_ptr<NetSession> session;
    uint32_t hostId = 0;
    platform::EnetReferenceClient enet;
    bool runDone = false;
    bool runInOrder = false;
};
Fixture* g_fixture = nullptr;

class DoneListener : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override {
        if (message->id == kRunDone && message->size >= 7) {
            g_fixture->runDone = true;
            g_fixture->runInOrder = message->Data()[6] == 'D';
        }
    }
};
DoneListener g_doneListener;

bool ConnectSession(Fixture& f) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int port = RandomPort();
        f.sessionPeer = Spawn("--peer-session", port);
        platform::SleepMs(200);
        f.session = std::make_unique<NetSession>();
        f.session->AddListener(&g_doneListener, 0xFF00, 0x0700, false);
        if (f.session->Connect("127.0.0.1", port).code == 0) {
            for (uint32_t start = platform::TimeGetTime(); platform::TimeGetTime() - start < 7000;) {
                f.session->Update(0);
                if (f.session->GetStatus().code != 0 && f.session->GetHostPlayerId() != 0)
                    break;
                platform::SleepMs(1);
            }
            if (f.session->GetStatus().code == 1 && f.session->GetHostPlayerId() != 0) {
                f.hostId = f.session->GetHostPlayerId();
                return true;
            }
        }
        f.session.reset();
        f.sessionPeer.reset();
    }
    return false;
}

bool ConnectEnet(Fixture& f) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int port = RandomPort();
        f.enetPeer = Spawn("--peer-enet", port);
        platform::SleepMs(200);
        if (f.enet.Connect(static_cast<uint16_t>(port), 3000))
            return true;
        f.enetPeer.reset();
    }
    return false;
}

size_t PendingToHost(Fixture& f) {
    NetPlayer* host = f.session->FindPlayer(f.hostId);
    if (!host)
        return 0;
    size_t pending = host->pending[NetPlayer::kPlain].size() + host->pending[NetPlayer::kOrdered].size();
    f.session->ReleasePlayerRecord(host);
    return pending;
}

void SessionRoundTrip(benchmark::State& state) {
    Fixture& f = *g_fixture;
    uint8_t buffer[6 + kPayload] = {};
    for (auto _ : state) {
        if (!f.session->Send(kProbe, f.hostId, buffer, sizeof buffer,
                             NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY, 0)) {
            state.SkipWithError("send failed");
            break;
        }
        uint32_t start = platform::TimeGetTime();
        while (PendingToHost(f) != 0 && platform::TimeGetTime() - start < 2000)
            f.session->Update(0);
    }
}
BENCHMARK(SessionRoundTrip)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);

void EnetRoundTrip(benchmark::State& state) {
    for (auto _ : state)
        if (!g_fixture->enet.RoundTrip(6 + kPayload, 2000)) {
            state.SkipWithError("no echo");
            break;
        }
}
BENCHMARK(EnetRoundTrip)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);

void SessionOrderedRun(benchmark::State& state) {
    Fixture& f = *g_fixture;
    uint8_t buffer[6 + kPayload] = {};
    for (auto _ : state) {
        f.runDone = false;
        for (int i = 0; i < kRunLength; ++i) {
            NetPutU32(buffer + 6, static_cast<uint32_t>(i));
            NetPutU32(buffer + 10, kRunLength);
            while (PendingToHost(f) >= NetSession::kMaxPending / 2)
                f.session->Update(0);
            f.session->Send(kRunMessage, f.hostId, buffer, sizeof buffer,
                            NET_SEND_RELIABLE | NET_SEND_ORDERED, 0);
        }
        uint32_t start = platform::TimeGetTime();
        while (!f.runDone && platform::TimeGetTime() - start < 10000)
            f.session->Update(0);
        if (!f.runDone || !f.runInOrder) {
            state.SkipWithError("run not confirmed in order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(SessionOrderedRun)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

void EnetOrderedRun(benchmark::State& state) {
    for (auto _ : state)
        if (!g_fixture->enet.SendRun(kRunLength, 6 + kPayload, 10000)) {
            state.SkipWithError("run not confirmed in order");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(EnetOrderedRun)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peer-session") == 0)
        return RunSessionPeer(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--peer-enet") == 0)
        return platform::RunEnetReferencePeer(static_cast<uint16_t>(std::atoi(argv[2])), kPeerLifetimeMs);

    MemInit();
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    Fixture fixture;
    g_fixture = &fixture;
    int code = 0;
    if (!ConnectSession(fixture) || !ConnectEnet(fixture)) {
        std::fprintf(stderr, "could not start the peers on 127.0.0.1\n");
        code = 1;
    } else {
        code = RunWithRatios(
            argc, argv,
            {{"SessionRoundTrip/iterations:500/real_time", "EnetRoundTrip/iterations:500/real_time"},
             {"SessionOrderedRun/iterations:10/real_time", "EnetOrderedRun/iterations:10/real_time"}});
    }
    fixture.session.reset();
    fixture.sessionPeer.reset();
    fixture.enetPeer.reset();
    g_fixture = nullptr;
    _MemShutdown();
    return code;
}
