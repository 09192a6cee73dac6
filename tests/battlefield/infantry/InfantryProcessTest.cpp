// A landing party between two processes on 127.0.0.1, each an infantry_peer with one session on the real
// transport: the host's party appears on the client with the host's indices and deploys there; a client's
// direct hit damages its own copy at once and again with the host's relay, the host's copy once; splash
// goes through the host only, which credits the client's kill; both machines count the death.
#include "platform/headless/LossyUdpRelay.h"
#include "tests/support/battlefield/InfantryFixtures.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/process/PeerProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A peer whose working folder holds a rifleman, a mortar man, their trooper tables and what they link.
struct InfantryPeer {
    explicit InfantryPeer(const std::string& name) {
        WriteText(folder.Path() + "/TroopA.ini", infantrytest::TroopText(infantrytest::kTestStrips, "A"));
        WriteText(folder.Path() + "/TroopB.ini", infantrytest::TroopText(infantrytest::kTestStrips, "B"));
        WriteText(folder.Path() + "/Infantry.ini",
                  infantrytest::Rifleman("Private") + infantrytest::MortarMan("Gunner"));
        WriteText(folder.Path() + "/Bullets.ini", infantrytest::kTestBullets);
        WriteText(folder.Path() + "/Effects.ini", infantrytest::kInfantryEffects);
        process =
            std::make_unique<PeerProcess>(name, PeerProcess::Options{KORVANE_INFANTRY_PEER, {folder.Path()}});
    }
    TempFolder folder;
    std::unique_ptr<PeerProcess> process;
};

} // namespace

TEST(InfantryProcessTest, EveryDamageRelayArrivesOverABadNetwork) {
    InfantryPeer host("Hana");
    const int port = HostOnRandomPort(*host.process, "host tcp");
    ASSERT_NE(port, 0) << "could not host";
    platform::headless::LossyUdpRelay relay(static_cast<uint16_t>(port), 24);
    ASSERT_NE(relay.Port(), 0);
    InfantryPeer client("Ivo");
    client.process->Command("join tcp 127.0.0.1 " + std::to_string(relay.Port()));
    ASSERT_EQ(client.process->WaitFor("result "), "result 0 ");
    ASSERT_TRUE(client.process->WaitForCount("created ", 2));
    host.process->Command("load");
    client.process->Command("load");
    ASSERT_NE(host.process->WaitFor("loaded "), "");
    ASSERT_NE(client.process->WaitFor("loaded "), "");
    host.process->Command("party 0 1");
    ASSERT_TRUE(client.process->WaitForCount("soldier ", 1, 10000ms));
    // A fifth of the datagrams lost, a tenth doubled, a fifth reordered: each of the host's ten hits
    // still reaches the client's copy once, with the host's own double count left out.
    relay.SetFaults({20, 10, 20});
    // Spaced out, so that the transport does not bundle them into one datagram.
    for (int i = 0; i < 10; ++i) {
        host.process->Command("shoot 0 1");
        std::this_thread::sleep_for(60ms);
    }
    EXPECT_EQ(host.process->WaitFor("health 0 0", 10000ms), "health 0 0");
    EXPECT_EQ(client.process->WaitFor("health 0 10", 15000ms), "health 0 10");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(client.process->Lines("health 0 ").back(), "health 0 10");
    EXPECT_GT(relay.dropped.load(), 0);
}

TEST(InfantryProcessTest, TheHostsPartyLandsOnTheClientAndHitsGoThroughTheHost) {
    InfantryPeer host("Hana");
    const int port = HostOnRandomPort(*host.process, "host tcp");
    ASSERT_NE(port, 0) << "could not host";
    InfantryPeer client("Ivo");
    client.process->Command("join tcp 127.0.0.1 " + std::to_string(port));
    ASSERT_EQ(client.process->WaitFor("result "), "result 0 ");
    ASSERT_TRUE(host.process->WaitForCount("created ", 2));
    ASSERT_TRUE(client.process->WaitForCount("created ", 2));
    // The client's own player: "created <id> 1 0".
    std::string clientId;
    for (const std::string& line : client.process->Lines("created "))
        if (line.size() > 12 && line.compare(line.size() - 4, 4, " 1 0") == 0)
            clientId = line.substr(8, line.size() - 12);
    ASSERT_FALSE(clientId.empty());
    host.process->Command("load");
    client.process->Command("load");
    ASSERT_NE(host.process->WaitFor("loaded "), "");
    ASSERT_NE(client.process->WaitFor("loaded "), "");

    // Two riflemen and a mortar man: the client builds them in the host's order, where the host put them.
    host.process->Command("party 2 1");
    ASSERT_EQ(host.process->WaitFor("party "), "party 0");
    ASSERT_TRUE(host.process->WaitForCount("soldier ", 3));
    ASSERT_TRUE(client.process->WaitForCount("soldier ", 3));
    EXPECT_EQ(client.process->Lines("soldier "), host.process->Lines("soldier "));
    EXPECT_EQ(host.process->Lines("soldier ")[2].rfind("soldier 2 Gunner 0 ", 0), 0u);
    host.process->Command("deploy 0");
    ASSERT_TRUE(host.process->WaitForCount("walking ", 3));
    ASSERT_TRUE(client.process->WaitForCount("walking ", 3));

    // The client's own direct hit: at once on its copy, on the host's when the report arrives, and on the
    // client's again with the host's relay.
    client.process->Command("shoot 0 3");
    EXPECT_EQ(client.process->WaitFor("health 0 "), "health 0 7");
    EXPECT_EQ(host.process->WaitFor("health 0 "), "health 0 7");
    EXPECT_EQ(client.process->WaitFor("health 0 "), "health 0 4");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(host.process->Lines("health 0 ").size(), 1u);

    // The client's explosion: nothing at once there; the host applies it, credits the client and relays.
    client.process->Command("splash 1 100");
    // The credit and the count come as the damage is applied, before the death is seen.
    EXPECT_EQ(host.process->WaitFor("credit "), "credit " + clientId);
    EXPECT_EQ(host.process->WaitFor("counted "), "counted Private");
    EXPECT_EQ(host.process->WaitFor("dead 1"), "dead 1");
    EXPECT_EQ(client.process->WaitFor("counted "), "counted Private");
    EXPECT_EQ(client.process->WaitFor("dead 1"), "dead 1");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(client.process->Lines("credit ").empty());
    // One credit and one count per death, on the host; the client counts without crediting.
    EXPECT_EQ(host.process->Lines("credit ").size(), host.process->Lines("dead ").size());
    EXPECT_EQ(client.process->Lines("counted ").size(), client.process->Lines("dead ").size());
}
