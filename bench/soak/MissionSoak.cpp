// Four game peers (tests/netpeer/GamePeerMain.cpp: the whole game on the test backend, the real network
// transport on 127.0.0.1) play one networked campaign for a given time: Ada hosts, Bo, Cy and Di join, all
// tick ready and Ada fights (the campaign's first mission, or the one chosen). Each mission runs for a while
// with every player in god mode, then the score screen's message ends it on all four and Ada's OK starts the
// next (the campaign's last mission repeats). After each mission the program prints every process's resident
// memory (VmRSS) and, as the process itself reports them, the bytes its C heap holds in use and the log it
// has written so far; at the end the growth of each since the end of the first mission and over the run's
// second half, also as a rate per hour.
//
// Run it at low priority, e.g.
//   nice -n 10 build/bin/soak_Missions --minutes 15 --mission-seconds 30 --mission 17
// Arguments: --minutes M of play (3), --mission-seconds S per mission (30), --mission N the mission to start
// from (0; 17, the last, plays one mission over and over, the figures of each alike), --peer PATH the
// game_peer to run (the build's; give a copy to go on building while it runs). It takes a network of its own
// where the system allows it (the host holds the game's fixed port); elsewhere run nothing else that hosts
// on that port meanwhile. Exit status 0 when every mission started and ended on all four.
#include "platform/headless/PrivateNetwork.h"
#include "tests/support/process/GamePeerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// States of the mission manager (MissionState) the soak waits for.
constexpr int kRunning = 6;
constexpr int kScoring = 7;

// Resident memory of a process in KiB, from /proc; 0 when it cannot be read.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

struct Options {
    double minutes = 3;
    int missionSeconds = 30;
    int mission = 0;
    std::string peer = KORVANE_GAME_PEER;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--minutes") == 0 && hasValue)
            options.minutes = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--mission-seconds") == 0 && hasValue)
            options.missionSeconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--mission") == 0 && hasValue)
            options.mission = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--peer") == 0 && hasValue)
            options.peer = argv[++i];
        else
            return false;
    }
    return options.minutes > 0 && options.missionSeconds > 0 && options.mission >= 0;
}

// What a peer says of its own memory: the C heap in use and the log written so far, in KiB.
std::string HeapAndLog(GamePeerProcess& peer) {
    peer.Command("memory");
    unsigned long heap = 0, log = 0;
    std::sscanf(peer.WaitFor("memory ", 20000ms).c_str(), "memory %lu %lu", &heap, &log);
    return std::to_string(heap) + "/" + std::to_string(log);
}

struct Sample {
    double minutes;
    std::vector<long> kib;
};

void PrintGrowth(const char* what, const Sample& from, const Sample& to,
                 const std::vector<std::unique_ptr<GamePeerProcess>>& peers) {
    const double hours = (to.minutes - from.minutes) / 60;
    std::printf("growth %s, over %.1f minutes:\n", what, hours * 60);
    for (size_t i = 0; i < peers.size(); ++i) {
        const double growth =
            from.kib[i] > 0 ? 100.0 * static_cast<double>(to.kib[i] - from.kib[i]) / from.kib[i] : 0;
        std::printf("  %-4s %ld KiB -> %ld KiB: %+.2f %%, %+.2f %% per hour\n", peers[i]->Name().c_str(),
                    from.kib[i], to.kib[i], growth, hours > 0 ? growth / hours : 0.0);
    }
}

bool AllInState(const std::vector<std::unique_ptr<GamePeerProcess>>& peers, int state) {
    for (const auto& peer : peers)
        if (peer->Mission() != state)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--minutes M] [--mission-seconds S] [--mission N] [--peer PATH]\n",
                     argv[0]);
        return 2;
    }
    // A peer that has ended must not end the soak before its figures are out.
    std::signal(SIGPIPE, SIG_IGN);
    if (!platform::headless::EnterPrivateNetwork())
        std::printf("sharing the machine's network (no network of its own)\n");
    // The peers quit by themselves a while after the soak's end at the latest.
    const std::vector<std::string> limit = {"--limit",
                                            std::to_string(static_cast<int>(options.minutes * 60) + 600)};
    std::vector<std::unique_ptr<GamePeerProcess>> peers;
    for (const char* name : {"Ada", "Bo", "Cy", "Di"})
        peers.push_back(std::make_unique<GamePeerProcess>(name, options.peer, limit));
    GamePeerProcess& host = *peers[0];
    if (!host.Host()) {
        std::printf("the host's lobby did not open\n");
        return 1;
    }
    for (size_t i = 1; i < peers.size(); ++i)
        if (!peers[i]->Join()) {
            std::printf("%s did not reach the lobby\n", peers[i]->Name().c_str());
            return 1;
        }
    if (!GamePeerProcess::WaitUntil([&] { return host.Players().size() == peers.size(); }, 60s)) {
        std::printf("the host does not list the four players\n");
        return 1;
    }
    // The lobby's month: each click the next mission.
    for (int i = 0; i < options.mission; ++i)
        host.Command("click Month");
    for (auto it = peers.rbegin(); it != peers.rend(); ++it)
        (*it)->Command("click readyButton");
    const bool ready = GamePeerProcess::WaitUntil(
        [&] {
            for (const GamePeerPlayer& player : host.Players())
                if (!player.ready)
                    return false;
            return true;
        },
        60s);
    if (!ready) {
        std::printf("not every player is ready\n");
        return 1;
    }
    host.Command("click fightButton");

    std::printf("mission");
    for (const auto& peer : peers)
        std::printf(" %10s", (peer->Name() + " KiB").c_str());
    std::printf("   minutes   heap/log KiB of each\n");
    std::fflush(stdout);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(options.minutes * 60));
    // Each mission's end: its minute and each process's resident KiB.
    std::vector<Sample> samples;
    int missions = 0;
    while (missions == 0 || Clock::now() < end) {
        if (!GamePeerProcess::WaitUntil([&] { return AllInState(peers, kRunning); }, 180s)) {
            std::printf("mission %d did not start on every machine\n", missions + 1);
            return 1;
        }
        for (const auto& peer : peers)
            peer->Command("god");
        std::this_thread::sleep_for(std::chrono::seconds(options.missionSeconds));
        host.Command("scoring");
        if (!GamePeerProcess::WaitUntil([&] { return AllInState(peers, kScoring); }, 60s)) {
            std::printf("mission %d did not end on every machine\n", missions + 1);
            return 1;
        }
        ++missions;
        Sample sample{std::chrono::duration<double>(Clock::now() - start).count() / 60, {}};
        std::printf("%7d", missions);
        for (const auto& peer : peers) {
            sample.kib.push_back(ResidentKiB(peer->Pid()));
            std::printf(" %10ld", sample.kib.back());
        }
        std::printf("   %7.1f  ", sample.minutes);
        samples.push_back(sample);
        for (const auto& peer : peers)
            std::printf(" %s", HeapAndLog(*peer).c_str());
        std::printf("\n");
        std::fflush(stdout);
        host.Command("click OkButton");
    }
    // From the first mission on, and over the run's second half (the first missions still warm the heap
    // up).
    const Sample& last = samples.back();
    const Sample* half = &samples.front();
    for (const Sample& sample : samples)
        if (sample.minutes <= last.minutes / 2)
            half = &sample;
    PrintGrowth("after the first mission", samples.front(), last, peers);
    PrintGrowth("over the second half", *half, last, peers);
    std::fflush(stdout);
    for (const auto& peer : peers)
        peer->Command("quit");
    return 0;
}
