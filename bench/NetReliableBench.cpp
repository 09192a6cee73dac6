// The session's reliable delivery between two processes on 127.0.0.1, against ENet's own reliable channel
// measured in the same run: the round trip of one reliable message (send until acknowledged; for ENet,
// until echoed) and a run of reliable ordered messages until the receiver reports the last one in order.
// The program starts itself twice more as the receiving peers (--peer-session, --peer-enet).
//
// Both sides of both wait the same way: blocked until something arrives or a millisecond passes (ENet's
// in enet_host_service, the session's in WaitForMessages), never busy and never in fixed sleeps. Every
// iteration is timed on its own; the repetitions of the four benchmarks are interleaved at random, and the
// medians of all iterations are compared, so that the machine's load spreads over both sides alike.
#include <benchmark/benchmark.h>

#include "engine/core/MemoryManager.h"
#include "engine/net/NetSession.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/enet/EnetReference.h"
#include "platform/system/Clock.h"
#include "tests/support/process/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRunMessage = 0x0701;
constexpr int kRunDone = 0x0702;
constexpr int kProbe = 0x0703;
constexpr int kRunLength = 1000;
constexpr int kPayload = 32;
constexpr uint32_t kPeerLifetimeMs = 600000;
// How long a waiting side blocks at most before it looks again (resend timers, time limits).
constexpr uint32_t kWaitMs = 1;
constexpr int kRoundTrips = 500;
constexpr int kRuns = 10;
constexpr int kRepetitions = 10;

// Every iteration's time in microseconds, by benchmark, over all repetitions.
std::map<std::string, std::vector<double>> g_samples;

// Times one iteration into the benchmark's samples.
class IterationTimer {
public:
    explicit IterationTimer(const char* name) : m_samples(g_samples[name]) {}
    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop() {
        m_samples.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count());
    }

private:
    std::vector<double>& m_samples;
    std::chrono::steady_clock::time_point m_start;
};

// The value that a fraction q of the values lie at or below (q 1: the largest).
double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t index = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    return values[index];
}

double Median(const std::vector<double>& values) {
    return Quantile(values, 0.5);
}

// Updates the session until done() holds or limitMs passes, blocking for arrivals in between.
template <typename Done> bool UpdateUntil(NetSession& session, Done done, uint32_t limitMs) {
    for (uint32_t start = platform::TimeGetTime();;) {
        session.Update(0);
        if (done())
            return true;
        if (platform::TimeGetTime() - start >= limitMs)
            return false;
        session.WaitForMessages(kWaitMs);
    }
}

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
            // The parent is looked for ten times a second, not on every pass (a system call each).
            uint32_t start = platform::TimeGetTime(), parentLooked = start;
            for (uint32_t now = start; now - start < kPeerLifetimeMs; now = platform::TimeGetTime()) {
                session.Update(0);
                if (now - parentLooked >= 100) {
                    if (getppid() == 1)
                        break;
                    parentLooked = now;
                }
                session.WaitForMessages(kWaitMs);
            }
        }
        session.RemoveListener(&counter);
    }
    _MemShutdown();
    return code;
}

// This program again in the given peer role; it ends with the benchmark, however that ends.
std::unique_ptr<e2e::ChildProcess> Spawn(const char* role, int port) {
    static const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    return std::make_unique<e2e::ChildProcess>(self, std::vector<std::string>{role, std::to_string(port)},
                                               ".");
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

bool SessionRoundTripOnce(Fixture& f) {
    uint8_t buffer[6 + kPayload] = {};
    return f.session->Send(kProbe, f.hostId, buffer, sizeof buffer,
                           NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY, 0) &&
           UpdateUntil(
               *f.session, [&] { return PendingToHost(f) == 0; }, 2000);
}

bool SessionRunOnce(Fixture& f) {
    uint8_t buffer[6 + kPayload] = {};
    f.runDone = false;
    for (int i = 0; i < kRunLength; ++i) {
        NetPutU32(buffer + 6, static_cast<uint32_t>(i));
        NetPutU32(buffer + 10, kRunLength);
        // No more in flight than the session keeps for resending, as ENet keeps to its own window; looked at
        // every 16 messages, with room for 16 more.
        constexpr size_t kRoom = NetSession::kMaxPending - 16;
        if (i % 16 == 0 && PendingToHost(f) > kRoom)
            UpdateUntil(
                *f.session, [&] { return PendingToHost(f) <= kRoom; }, 10000);
        f.session->Send(kRunMessage, f.hostId, buffer, sizeof buffer, NET_SEND_RELIABLE | NET_SEND_ORDERED,
                        0);
        // Every 64 messages the network is looked at without waiting, what arrived is taken and what was sent
        // leaves, as ENet's client services its host every 64 packets.
        if (i % 64 == 63) {
            f.session->WaitForMessages(0);
            f.session->Update(0);
        }
    }
    // The run leaves now, as ENet's flush sends its run.
    f.session->Update(0);
    return UpdateUntil(
               *f.session, [&] { return f.runDone; }, 10000) &&
           f.runInOrder;
}

// Each benchmark starts with one untimed iteration: after the other benchmarks' turn, both sides' first
// exchange wakes processes and caches that sat idle.
template <typename Once>
void TimedIterations(benchmark::State& state, const char* name, Once once, const char* failure) {
    IterationTimer timer(name);
    if (!once()) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        timer.Start();
        if (!once()) {
            state.SkipWithError(failure);
            break;
        }
        timer.Stop();
    }
}

void SessionRoundTrip(benchmark::State& state) {
    TimedIterations(
        state, "SessionRoundTrip", [] { return SessionRoundTripOnce(*g_fixture); }, "no acknowledgement");
}
BENCHMARK(SessionRoundTrip)
    ->Iterations(kRoundTrips)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void EnetRoundTrip(benchmark::State& state) {
    TimedIterations(
        state, "EnetRoundTrip", [] { return g_fixture->enet.RoundTrip(6 + kPayload, 2000); }, "no echo");
}
BENCHMARK(EnetRoundTrip)
    ->Iterations(kRoundTrips)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void SessionOrderedRun(benchmark::State& state) {
    TimedIterations(
        state, "SessionOrderedRun", [] { return SessionRunOnce(*g_fixture); }, "run not confirmed in order");
    state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(SessionOrderedRun)
    ->Iterations(kRuns)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void EnetOrderedRun(benchmark::State& state) {
    TimedIterations(
        state, "EnetOrderedRun", [] { return g_fixture->enet.SendRun(kRunLength, 6 + kPayload, 10000); },
        "run not confirmed in order");
    state.SetItemsProcessed(state.iterations() * kRunLength);
}
BENCHMARK(EnetOrderedRun)
    ->Iterations(kRuns)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The medians of every iteration and their ratios.
void PrintMedians() {
    std::printf("\nmedians of every iteration (%d round trips, %d runs of %d ordered messages per side):\n",
                kRoundTrips * kRepetitions, kRuns * kRepetitions, kRunLength);
    for (const char* name : {"SessionRoundTrip", "EnetRoundTrip", "SessionOrderedRun", "EnetOrderedRun"})
        std::printf("  %-20s %10.1f us  (%zu iterations; 90%% below %.1f us, slowest %.1f us)\n", name,
                    Median(g_samples[name]), g_samples[name].size(), Quantile(g_samples[name], 0.9),
                    Quantile(g_samples[name], 1.0));
    double enetTrip = Median(g_samples["EnetRoundTrip"]), enetRun = Median(g_samples["EnetOrderedRun"]);
    std::printf("ratios (median time):\n");
    if (enetTrip > 0)
        std::printf("  session round trip / ENet round trip                   = %6.3f\n",
                    Median(g_samples["SessionRoundTrip"]) / enetTrip);
    if (enetRun > 0)
        std::printf("  session ordered run / ENet ordered run                 = %6.3f\n",
                    Median(g_samples["SessionOrderedRun"]) / enetRun);
}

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
        // The repetitions of the four benchmarks run in a random order, not one benchmark after the other.
        std::vector<char*> args(argv, argv + argc);
        std::string interleave = "--benchmark_enable_random_interleaving=true";
        args.insert(args.begin() + 1, interleave.data());
        int count = static_cast<int>(args.size());
        benchmark::Initialize(&count, args.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        PrintMedians();
    }
    fixture.session.reset();
    fixture.sessionPeer.reset();
    fixture.enetPeer.reset();
    g_fixture = nullptr;
    _MemShutdown();
    return code;
}
