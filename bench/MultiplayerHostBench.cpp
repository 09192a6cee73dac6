// The host's update per frame (Game::Frame on the recording device and the null sound device, over the
// built game folder, no picture drawn) in the first mission of the multiplayer list with three clients
// against it, against the same mission in single player. Every machine is a game_peer process (the whole
// game on the test backend; the machines must run one program, since the data checksum the lobby compares
// takes in the program file) on 127.0.0.1 over the real network transport: the host hosts and the clients
// join through the screens as players do. Each peer runs its frames of 1/60 s at the wall clock's rate and
// times the ones asked of it: the time per iteration is one frame of the host's Game::Frame (manual time).
// The players are in god mode, so the enemies' fire never ends the mission. Printed besides: the bytes each
// machine sent per second (CountingPeerSession: the datagrams the session handed the transport, once per
// player each went to, without the transport's own headers and acknowledgements).
#include "RatioReporter.h"

#include "platform/headless/PrivateNetwork.h"
#include "tests/support/process/PeerProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Twenty seconds of game time per benchmark.
constexpr int kFrames = 1200;
// The mission state a peer reports while the mission runs.
constexpr int kRunning = 6;

#ifdef KORVANE_GAME_PEER
constexpr const char* kGamePeer = KORVANE_GAME_PEER;
#else
constexpr const char* kGamePeer = nullptr;
#endif

class Machine : public PeerProcess {
public:
    explicit Machine(const std::string& name) : PeerProcess(name, Options{kGamePeer, {}}) {}

    std::string Ask(const std::string& command, const std::string& prefix) {
        Command(command);
        return WaitFor(prefix, 30000ms);
    }
    int Number(const std::string& command, const std::string& prefix) {
        const std::string line = Ask(command, prefix);
        return line.size() > prefix.size() ? std::atoi(line.c_str() + prefix.size()) : -1;
    }
    unsigned long long Traffic() {
        const std::string line = Ask("traffic", "traffic ");
        return line.size() > 8 ? std::strtoull(line.c_str() + 8, nullptr, 10) : 0;
    }
    // How many players this machine lists ready.
    int ReadyPlayers() {
        const size_t before = Lines("player ").size();
        Ask("players", "players ");
        const std::vector<std::string> lines = Lines("player ");
        int ready = 0;
        for (size_t i = before; i < lines.size(); ++i) {
            int index = 0, seat = 0, flag = 0;
            unsigned id = 0;
            if (std::sscanf(lines[i].c_str(), "player %d %u %d %d", &index, &id, &seat, &flag) == 4 && flag)
                ++ready;
        }
        return ready;
    }
};

bool Until(const std::function<bool()>& condition, std::chrono::seconds limit) {
    for (const auto deadline = Clock::now() + limit; !condition();) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

// Waits until the condition holds; false, the benchmark skipped with the failure, after the time limit.
bool Reached(benchmark::State& state, const std::function<bool()>& condition, std::chrono::seconds limit,
             const char* failure) {
    if (Until(condition, limit))
        return true;
    state.SkipWithError(failure);
    return false;
}

// The host's next frames, timed by the host, one an iteration.
void TimedFrames(benchmark::State& state, Machine& host) {
    host.Command("time " + std::to_string(state.max_iterations));
    for (auto _ : state) {
        const std::string line = host.WaitFor("frametime ", 30000ms);
        if (line.empty()) {
            state.SkipWithError("the host stopped answering");
            break;
        }
        state.SetIterationTime(std::atof(line.c_str() + 10) * 1e-6);
    }
}

void SinglePlayerMission(benchmark::State& state) {
    if (!Reached(
            state, [] { return kGamePeer != nullptr; }, 0s,
            "built without game_peer (the tests' peer program)"))
        return;
    Machine ada("Ada");
    // The lobby's first choices: difficulty 1, mission 0.
    ada.Command("single 1 0");
    if (!Reached(
            state, [&] { return ada.Number("mission", "mission ") == kRunning; }, 120s,
            "the mission did not start"))
        return;
    ada.Command("god");
    TimedFrames(state, ada);
}
BENCHMARK(SinglePlayerMission)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void HostWithThreeClients(benchmark::State& state) {
    if (!Reached(
            state, [] { return kGamePeer != nullptr; }, 0s,
            "built without game_peer (the tests' peer program)"))
        return;
    Machine ada("Ada");
    ada.Command("tcpip");
    ada.Command("click CreateButton");
    if (!Reached(
            state, [&] { return ada.Ask("dialog", "dialog ") == "dialog Staging"; }, 60s,
            "the host's lobby did not open"))
        return;
    std::vector<std::unique_ptr<Machine>> clients;
    for (const char* name : {"Bo", "Cy", "Di"}) {
        clients.push_back(std::make_unique<Machine>(name));
        clients.back()->Command("tcpip");
        clients.back()->Command("join 127.0.0.1");
    }
    for (auto& client : clients) {
        if (!Reached(
                state, [&] { return client->Ask("dialog", "dialog ") == "dialog Staging"; }, 120s,
                "a client's lobby did not open"))
            return;
        client->Command("click readyButton");
    }
    ada.Command("click readyButton");
    if (!Reached(
            state, [&] { return ada.ReadyPlayers() == 4; }, 60s, "the players were not ready"))
        return;
    // The lobby's refresh enables the fight button.
    std::this_thread::sleep_for(1s);
    ada.Command("click fightButton");
    const std::vector<Machine*> machines = {&ada, clients[0].get(), clients[1].get(), clients[2].get()};
    for (Machine* machine : machines)
        if (!Reached(
                state, [&] { return machine->Number("mission", "mission ") == kRunning; }, 120s,
                "the mission did not start on every machine"))
            return;
    for (Machine* machine : machines)
        machine->Command("god");

    std::vector<unsigned long long> before;
    for (Machine* machine : machines)
        before.push_back(machine->Traffic());
    const auto start = Clock::now();
    TimedFrames(state, ada);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("bytes sent per second over %.1f s:", seconds);
    for (size_t i = 0; i < machines.size(); ++i) {
        const double perSecond = static_cast<double>(machines[i]->Traffic() - before[i]) / seconds;
        state.counters[machines[i]->Name() + "_B/s"] = perSecond;
        std::printf(" %s%s %.0f", machines[i]->Name().c_str(), i == 0 ? " (host)" : "", perSecond);
    }
    std::printf("\n");
}
BENCHMARK(HostWithThreeClients)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The host takes the game's fixed port: in a network of its own it is free whatever else runs here.
    if (!platform::headless::EnterPrivateNetwork())
        std::printf("no network of its own: the game's port is shared with the machine\n");
    return RunWithRatios(argc, argv,
                         {{"HostWithThreeClients/iterations:1200/manual_time",
                           "SinglePlayerMission/iterations:1200/manual_time"}});
}
