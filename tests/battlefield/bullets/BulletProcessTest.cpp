// A shot between two processes on 127.0.0.1, each a bullet_peer with one session on the real transport: the
// shot of one flies on the other as a remote copy from the same position with the same velocity, ends on the
// hit there too, and only the machine that fired it applies the hit.
#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/process/PeerProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const kWallShots = "[Bullet]\r\nname = Wall Round\r\ngravity = 0\r\nlife = 5\r\ndamage = 5\r\n"
                               "type = SPRITE\r\ntextureFile = BulletSprite.tga\r\nradius = 4\r\n"
                               "[Bullet]\r\nname = Another Round\r\ngravity = 0\r\nlife = 5\r\ndamage = 5\r\n"
                               "type = SPRITE\r\ntextureFile = BulletSprite.tga\r\nradius = 4\r\n";

// A peer whose working folder holds the shots' definitions.
struct BulletPeer {
    explicit BulletPeer(const std::string& name) {
        WriteText(folder.Path() + "/Bullets.ini", kWallShots);
        process =
            std::make_unique<PeerProcess>(name, PeerProcess::Options{KORVANE_BULLET_PEER, {folder.Path()}});
    }
    TempFolder folder;
    std::unique_ptr<PeerProcess> process;
};

} // namespace

TEST(BulletProcessTest, AShotFliesOnTheOtherMachineAsARemoteCopyThatAppliesNothing) {
    BulletPeer host("Hana");
    int port = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        const int candidate = RandomTestPort();
        host.process->Command("host tcp " + std::to_string(candidate));
        if (host.process->WaitFor("result ") == "result 0 ")
            port = candidate;
    }
    ASSERT_NE(port, 0) << "could not host";
    BulletPeer client("Ivo");
    client.process->Command("join tcp 127.0.0.1 " + std::to_string(port));
    ASSERT_EQ(client.process->WaitFor("result "), "result 0 ");
    // Both see both players.
    ASSERT_TRUE(host.process->WaitForCount("created ", 2));
    ASSERT_TRUE(client.process->WaitForCount("created ", 2));
    host.process->Command("load");
    client.process->Command("load");
    ASSERT_EQ(host.process->WaitFor("loaded "), "loaded 4");
    ASSERT_EQ(client.process->WaitFor("loaded "), "loaded 4");

    // Fired on the client towards the wall at y = 1000, a little under 2 s away.
    client.process->Command("fire Wall Round|10 -500 100|0 800 0.5|");
    ASSERT_EQ(client.process->WaitFor("fired "), "fired 1");
    EXPECT_EQ(client.process->WaitFor("shot "), "shot 0 0 10 -500 100 0 800 0.5");
    EXPECT_EQ(host.process->WaitFor("shot "), "shot 0 1 10 -500 100 0 800 0.5");
    // Each ends on the wall; only the client's own shot applies its hit.
    EXPECT_EQ(client.process->WaitFor("hit ", 15000ms), "hit 0");
    EXPECT_EQ(host.process->WaitFor("hit ", 15000ms), "hit 1");
    EXPECT_EQ(client.process->WaitFor("ended ", 10000ms), "ended 0");
    EXPECT_EQ(host.process->WaitFor("ended ", 10000ms), "ended 0");
    EXPECT_TRUE(client.process->WaitForCount("applied", 1));
    EXPECT_EQ(client.process->Lines("applied").size(), 1u);
    EXPECT_TRUE(host.process->Lines("applied").empty());
    // The host's own shot goes the other way round.
    host.process->Command("fire Another Round|0 900 100|0 400 0|");
    ASSERT_EQ(host.process->WaitFor("fired "), "fired 1");
    EXPECT_EQ(client.process->WaitFor("shot "), "shot 0 1 0 900 100 0 400 0");
    EXPECT_EQ(host.process->WaitFor("hit ", 15000ms), "hit 0");
    EXPECT_EQ(client.process->WaitFor("hit ", 15000ms), "hit 1");
    // The target reports the hit it applied after the step that hit it.
    EXPECT_TRUE(host.process->WaitForCount("applied", 1));
    EXPECT_EQ(host.process->Lines("applied").size(), 1u);
    EXPECT_EQ(client.process->Lines("applied").size(), 1u);
}
