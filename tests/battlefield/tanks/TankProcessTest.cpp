// Tanks between two processes on 127.0.0.1, each a tank_peer with the sample data on the real network
// transport: the host's tanks appear on the client with the host's indices and types, follow the host's
// path points, and a client's hit is applied by the host and relayed with the killer's name.
#include "tests/support/files/TempFolder.h"
#include "tests/support/process/PeerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A peer whose working folder holds the game folder's data set.
class TankPeer : public GameDataPeer {
public:
    explicit TankPeer(const std::string& name)
        : GameDataPeer(
              name, KORVANE_TANK_PEER,
              {"Sounds", "Particles", "Models", "particle.dat", "Effects.ini", "Bullets.ini", "Tanks.ini"}) {}
};

struct TankLine {
    int index = -1, type = -1, alive = 0, onLand = 0;
    float x = 0, y = 0, base = 0;
};

// The tanks the peer reports now.
std::vector<TankLine> Tanks(TankPeer& peer) {
    size_t before = peer.Lines("tank ").size();
    peer.Command("tanks");
    std::string done = peer.WaitFor("tanks ");
    int count = 0;
    std::sscanf(done.c_str(), "tanks %d", &count);
    std::vector<std::string> lines = peer.Lines("tank ");
    std::vector<TankLine> tanks;
    for (size_t i = before; i < lines.size() && static_cast<int>(tanks.size()) < count; ++i) {
        TankLine t;
        std::sscanf(lines[i].c_str(), "tank %d %d %d %d %f %f %f", &t.index, &t.type, &t.alive, &t.onLand,
                    &t.x, &t.y, &t.base);
        tanks.push_back(t);
    }
    return tanks;
}

TEST(TankProcesses, TheHostsTanksRideOnTheClientAndAClientsHitIsTheHostsToApply) {
    auto host = std::make_unique<TankPeer>("Hana");
    const int port = HostOnRandomPort(*host);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host);
    TankPeer client("Ivo");
    client.Command("join 127.0.0.1 " + std::to_string(port));
    ASSERT_TRUE(client.WaitForCount("created ", 2, 20000ms));
    ASSERT_TRUE(host->WaitForCount("created ", 2, 20000ms));

    host->Command("spawn Medium Tank|0 1300 1 0");
    host->Command("spawn Light Tank|-1400 0 0 -1");
    ASSERT_NE(host->WaitFor("spawned 0"), "");
    ASSERT_NE(host->WaitFor("spawned 1"), "");
    std::this_thread::sleep_for(3000ms);

    std::vector<TankLine> there = Tanks(*host);
    std::vector<TankLine> here = Tanks(client);
    ASSERT_EQ(there.size(), 2u);
    ASSERT_EQ(here.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(here[i].index, there[i].index);
        EXPECT_EQ(here[i].type, there[i].type);
        EXPECT_EQ(here[i].alive, 1);
        // The first usable points put the client's tank on land; it drives where the host's does.
        EXPECT_EQ(here[i].onLand, 1);
        EXPECT_LT(std::hypot(here[i].x - there[i].x, here[i].y - there[i].y), 300.0f);
    }
    EXPECT_NE(there[0].type, there[1].type);
    // It moved off its start.
    EXPECT_GT(std::hypot(here[0].x - 0.0f, here[0].y - 1300.0f), 50.0f);

    // The client's shot through the medium tank: the host applies it and credits the client.
    client.Command("hit 0 1000");
    EXPECT_EQ(host->WaitFor("line ", 10000ms), "line Ivo destroyed Medium Tank");
    EXPECT_EQ(client.WaitFor("line ", 10000ms), "line Ivo destroyed Medium Tank");
    there = Tanks(*host);
    here = Tanks(client);
    ASSERT_EQ(there.size(), 2u);
    ASSERT_EQ(here.size(), 2u);
    EXPECT_EQ(there[0].alive, 0);
    EXPECT_EQ(here[0].alive, 0);
    EXPECT_EQ(there[1].alive, 1);
    EXPECT_EQ(here[1].alive, 1);
}

} // namespace
