// Boats between two processes on 127.0.0.1, each a boat_peer with the sample data on the real network
// transport: the host's boats appear on the client with the host's indices and types and sail where the
// host's sail; a client's hits sink a boat on both, the host crediting the client; a landing craft lands on
// both, also through a relay that loses, doubles and reorders datagrams.
#include "platform/headless/LossyUdpRelay.h"
#include "tests/support/process/PeerProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class BoatPeer : public GameDataPeer {
public:
    explicit BoatPeer(const std::string& name)
        : GameDataPeer(name, KORVANE_BOAT_PEER,
                       {"Sounds", "Particles", "Models", "particle.dat", "Effects.ini", "Bullets.ini",
                        "Boats.ini", "WakeStrip.tga"}) {}
};

struct BoatLine {
    int index = -1, type = -1, inPlay = 0, alive = 0, landed = 0;
    float x = 0, y = 0, health = 0;
};

std::vector<BoatLine> Boats(BoatPeer& peer) {
    const size_t before = peer.Lines("boat ").size();
    peer.Command("boats");
    const std::string done = peer.WaitFor("boats ");
    int count = 0;
    std::sscanf(done.c_str(), "boats %d", &count);
    const std::vector<std::string> lines = peer.Lines("boat ");
    std::vector<BoatLine> boats;
    for (size_t i = before; i < lines.size() && static_cast<int>(boats.size()) < count; ++i) {
        BoatLine b;
        std::sscanf(lines[i].c_str(), "boat %d %d %d %d %d %f %f %f", &b.index, &b.type, &b.inPlay, &b.alive,
                    &b.landed, &b.x, &b.y, &b.health);
        boats.push_back(b);
    }
    return boats;
}

// Waits until the client lists count boats.
bool ClientHas(BoatPeer& client, size_t count) {
    for (int i = 0; i < 100; ++i) {
        if (Boats(client).size() == count)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// Waits until the boat of that index has landed on the peer.
bool LandedOn(BoatPeer& peer, int index) {
    for (int i = 0; i < 100; ++i) {
        const std::vector<BoatLine> boats = Boats(peer);
        if (index < static_cast<int>(boats.size()) && boats[static_cast<size_t>(index)].landed)
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// Waits until the peer has reported that line (at any time so far).
bool Reported(BoatPeer& peer, const std::string& line) {
    for (int i = 0; i < 100; ++i) {
        for (const std::string& seen : peer.Lines(line))
            if (seen == line)
                return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST(BoatProcesses, TheHostsBoatsSailOnTheClientAndAClientsHitsSinkOneOnBoth) {
    BoatPeer host("Hana");
    const int port = HostOnRandomPort(host);
    ASSERT_NE(port, 0);
    BoatPeer client("Ivo");
    client.Command("join 127.0.0.1 " + std::to_string(port));
    ASSERT_TRUE(client.WaitForCount("created ", 2, 20000ms));
    ASSERT_TRUE(host.WaitForCount("created ", 2, 20000ms));
    const uint32_t ivo = client.LocalId();

    host.Command("add 2 Patrol Boat");
    ASSERT_EQ(host.WaitFor("added "), "added 0");
    host.Command("add 1 Landing Boat");
    ASSERT_EQ(host.WaitFor("added "), "added 2");
    ASSERT_TRUE(ClientHas(client, 3));
    // The client's copies sail where the host's do once their routes have arrived: on a loaded machine
    // (this runs beside every other test, under the sanitizers too) that takes a while.
    std::vector<BoatLine> there, here;
    auto together = [&] {
        there = Boats(host);
        here = Boats(client);
        if (there.size() != 3u || here.size() != 3u)
            return false;
        for (size_t i = 0; i < 3; ++i)
            if (std::hypot(here[i].x - there[i].x, here[i].y - there[i].y) >= 1000.0f)
                return false;
        return true;
    };
    std::this_thread::sleep_for(3000ms);
    for (int i = 0; i < 100 && !together(); ++i)
        std::this_thread::sleep_for(150ms);
    ASSERT_EQ(there.size(), 3u);
    ASSERT_EQ(here.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(here[i].index, there[i].index);
        EXPECT_EQ(here[i].type, there[i].type);
        EXPECT_EQ(here[i].inPlay, 1);
        EXPECT_LT(std::hypot(here[i].x - there[i].x, here[i].y - there[i].y), 1000.0f);
    }
    EXPECT_EQ(there[0].type, there[1].type);
    EXPECT_NE(there[0].type, there[2].type);

    // The client's rounds through the first patrol boat: each is the host's to apply; the last sinks it.
    const float full = there[0].health;
    int shots = 0;
    for (; shots < 10 && Boats(host)[0].alive; ++shots) {
        client.Command("hit 0 50cal Round");
        ASSERT_NE(client.WaitFor("hit 0 "), "");
        const float before = Boats(host)[0].health;
        for (int i = 0; i < 50 && Boats(host)[0].health == before; ++i)
            std::this_thread::sleep_for(100ms);
    }
    // More than one round: each was applied on its own.
    EXPECT_GE(shots, 2);
    EXPECT_GT(full, 22.0f);
    EXPECT_TRUE(Reported(host, "line Ivo destroyed Patrol Boat"));
    EXPECT_TRUE(Reported(client, "line Ivo destroyed Patrol Boat"));
    EXPECT_TRUE(Reported(host, "credit " + std::to_string(ivo)));
    EXPECT_EQ(host.Lines("credit ").size(), 1u);
    EXPECT_TRUE(client.Lines("credit ").empty());
    for (int i = 0; i < 50 && Boats(client)[0].alive; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Boats(client)[0].alive, 0);
    EXPECT_EQ(Boats(host)[0].alive, 0);
    EXPECT_EQ(Boats(client)[1].alive, 1);

    // The landing craft lands on the host's timer, and on the client at the host's word.
    host.Command("land 2 0.5");
    EXPECT_TRUE(LandedOn(host, 2));
    EXPECT_TRUE(LandedOn(client, 2));
    EXPECT_EQ(Boats(client)[2].inPlay, 0);
}

TEST(BoatProcesses, ACraftLandsOnBothOverABadNetwork) {
    BoatPeer host("Hana");
    const int port = HostOnRandomPort(host);
    ASSERT_NE(port, 0);
    platform::headless::LossyUdpRelay relay(static_cast<uint16_t>(port), 31);
    ASSERT_NE(relay.Port(), 0);
    BoatPeer client("Ivo");
    client.Command("join 127.0.0.1 " + std::to_string(relay.Port()));
    ASSERT_TRUE(client.WaitForCount("created ", 2, 20000ms));
    // A fifth of the datagrams lost, a tenth doubled, a fifth reordered.
    relay.SetFaults({20, 10, 20});
    // Eight landings: unreliable, about one in six would come through all of them.
    constexpr int kCraft = 8;
    for (int i = 0; i < kCraft; ++i) {
        host.Command("add 1 Landing Boat");
        ASSERT_NE(host.WaitFor("added "), "");
    }
    ASSERT_TRUE(ClientHas(client, kCraft));
    for (int i = 0; i < kCraft; ++i)
        host.Command("land " + std::to_string(i) + " 0.2");
    for (int i = 0; i < kCraft; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(LandedOn(host, i));
        EXPECT_TRUE(LandedOn(client, i));
    }
    EXPECT_GT(relay.dropped.load(), 0);
}

} // namespace
