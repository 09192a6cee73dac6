// Multiplayer games between processes on 127.0.0.1, each a game_peer (the whole game on the test backend,
// with its screens) on the real network transport, one client through a relay that loses, doubles and
// reorders datagrams: joins and departures on every machine, the lobby's lists and chat lines once and in
// order, the turrets of the others catching up after lost statuses, a client's kill credited to it alone,
// a client whose data differ by one byte removed at the lobby's entry, and a raw peer's copies of every
// message only the host may send refused by the host and a client in a live mission. The host takes the
// game's port through its screens: the tests run in a network of their own where they can, and hold a lock on
// the port.
#include "platform/headless/LossyUdpRelay.h"
#include "platform/headless/PrivateNetwork.h"
#include "tests/support/process/GamePeerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kGamePort = 52973;

// Each test program takes a network of its own where the system allows it, so that the game's fixed port
// is free whatever else runs on the machine; elsewhere the ctest lock on the port keeps its tests apart
// from the other tests of the run.
class PrivateNetwork : public testing::Environment {
public:
    void SetUp() override {
        if (!platform::headless::EnterPrivateNetwork())
            std::printf("the tests share the machine's network (no network of their own)\n");
    }
};
const testing::Environment* const g_privateNetwork = testing::AddGlobalTestEnvironment(new PrivateNetwork);

using PlayerLine = GamePeerPlayer;
using SeatLine = GamePeerSeat;

class GamePeer : public GamePeerProcess {
public:
    // altered: a file of the game folder this machine's copy has one byte longer.
    explicit GamePeer(const std::string& name, const std::string& altered = "")
        : GamePeerProcess(name, KORVANE_GAME_PEER,
                          altered.empty() ? std::vector<std::string>{} : std::vector<std::string>{altered}) {}

    bool JoinThrough(const platform::headless::LossyUdpRelay& relay) { return JoinAt(relay.Port()); }
};

// A relay to the game's port that loses a fifth of the datagrams, doubles a tenth and reorders a fifth, in
// both directions.
struct BadNetwork : platform::headless::LossyUdpRelay {
    explicit BadNetwork(uint32_t seed) : LossyUdpRelay(kGamePort, seed) { SetFaults({20, 10, 20}); }
};

using Names = std::vector<std::string>;

bool AllList(std::initializer_list<GamePeer*> peers, const Names& names) {
    return GamePeer::WaitUntil(
        [&] {
            for (GamePeer* peer : peers)
                if (peer->Names() != names)
                    return false;
            return true;
        },
        60s);
}

// The chat lines without the name lines ("<name>:") in front of each sender's run.
std::vector<std::string> Said(const std::vector<std::string>& chat) {
    std::vector<std::string> said;
    for (const std::string& line : chat)
        if (line.empty() || line.back() != ':')
            said.push_back(line);
    return said;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int Position(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST(MultiplayerProcesses, JoinsChatsAndDeparturesReachEveryMachineAlsoOverABadNetwork) {
    GamePeer ada("Ada");
    ASSERT_TRUE(ada.Host());
    GamePeer bo("Bo");
    ASSERT_TRUE(bo.Join());
    BadNetwork relay(37);
    ASSERT_NE(relay.Port(), 0);
    GamePeer cy("Cy");
    ASSERT_TRUE(cy.JoinThrough(relay));
    // The host's list, in the order of joining, on every machine.
    ASSERT_TRUE(AllList({&ada, &bo, &cy}, {"Ada", "Bo", "Cy"}));
    const std::vector<PlayerLine> listed = ada.Players();
    for (GamePeer* peer : {&bo, &cy}) {
        const std::vector<PlayerLine> copy = peer->Players();
        ASSERT_EQ(copy.size(), listed.size());
        for (size_t i = 0; i < copy.size(); ++i)
            EXPECT_EQ(copy[i].id, listed[i].id) << peer->Name() << " " << i;
    }

    // Lines of each machine, two of the relayed one's back to back: every line once on every machine,
    // each sender's in the order sent. Four lines with their name lines fill at most the eight rows.
    ada.Command("say a1");
    cy.Command("say c1");
    cy.Command("say c2");
    bo.Command("say b1");
    const std::vector<std::string> lines = {"a1", "b1", "c1", "c2"};
    for (GamePeer* peer : {&ada, &bo, &cy}) {
        SCOPED_TRACE(peer->Name());
        std::vector<std::string> said;
        EXPECT_TRUE(GamePeer::WaitUntil(
            [&] {
                said = Said(peer->Chat());
                return said.size() >= lines.size();
            },
            60s));
        // Give a doubled datagram the time to show twice, were it let through.
        std::this_thread::sleep_for(1s);
        said = Said(peer->Chat());
        EXPECT_EQ(said.size(), lines.size());
        for (const std::string& line : lines)
            EXPECT_EQ(Count(said, line), 1) << line << " in " << testing::PrintToString(peer->Chat());
        EXPECT_LT(Position(said, "c1"), Position(said, "c2"));
        const std::vector<std::string> chat = peer->Chat();
        const int c1 = Position(chat, "c1");
        ASSERT_GT(c1, 0);
        ASSERT_LT(c1, static_cast<int>(chat.size()));
        EXPECT_EQ(chat[static_cast<size_t>(c1 - 1)], "Cy:");
    }

    // The relayed client leaves; then the other: the host deletes each, the others follow its list.
    cy.Command("click CancelButton");
    EXPECT_TRUE(AllList({&ada, &bo}, {"Ada", "Bo"}));
    EXPECT_TRUE(ada.WaitForCount("log Deleting player 'Cy'", 1, 20000ms));
    bo.Command("click CancelButton");
    EXPECT_TRUE(AllList({&ada}, {"Ada"}));
    EXPECT_TRUE(ada.WaitForCount("log Deleting player 'Bo'", 1, 20000ms));
    EXPECT_STRCASEEQ(bo.AskDialog().c_str(), "TcpIp");
    EXPECT_GT(relay.dropped.load(), 0);
}

TEST(MultiplayerProcesses, TheRelayedClientsTurretCatchesUpAndItsKillIsCreditedToItAlone) {
    GamePeer ada("Ada");
    ASSERT_TRUE(ada.Host());
    BadNetwork relay(41);
    ASSERT_NE(relay.Port(), 0);
    GamePeer bo("Bo");
    ASSERT_TRUE(bo.JoinThrough(relay));
    ASSERT_TRUE(AllList({&ada, &bo}, {"Ada", "Bo"}));
    bo.Command("click readyButton");
    ada.Command("click readyButton");
    ASSERT_TRUE(GamePeer::WaitUntil(
        [&] {
            const std::vector<PlayerLine> players = ada.Players();
            return players.size() == 2u && players[0].ready && players[1].ready;
        },
        60s));
    ada.Command("click fightButton");
    ASSERT_TRUE(GamePeer::WaitUntil([&] { return ada.Mission() == 6 && bo.Mission() == 6; }, 120s));
    const std::vector<PlayerLine> players = ada.Players();
    ASSERT_EQ(players.size(), 2u);
    const int boSeat = players[1].seat;
    ASSERT_GE(boSeat, 0);

    // Bo turns its turret while every datagram is lost: the host's copy of Bo's seat stays behind. Once
    // the network is merely bad again, later statuses bring it to rest where Bo's is.
    auto seat = [&](GamePeer& peer) {
        const std::vector<SeatLine> seats = peer.Seats();
        return seats.size() > static_cast<size_t>(boSeat) ? seats[static_cast<size_t>(boSeat)] : SeatLine{};
    };
    const float before = seat(ada).yaw;
    relay.SetFaults({100, 0, 0});
    for (int i = 0; i < 6; ++i)
        bo.Command("mouse 30 -10");
    SeatLine mine, there;
    // Kept short: a session that hears nothing for some seconds ends.
    const bool turned = GamePeer::WaitUntil(
        [&] {
            mine = seat(bo);
            return mine.yaw != before;
        },
        10s);
    std::this_thread::sleep_for(500ms);
    const float behind = seat(ada).yaw;
    relay.SetFaults({20, 10, 20});
    ASSERT_TRUE(turned);
    EXPECT_EQ(behind, before) << "no status came through";
    EXPECT_TRUE(GamePeer::WaitUntil(
        [&] {
            there = seat(ada);
            return std::fabs(there.yaw - mine.yaw) < 0.05f && std::fabs(there.pitch - mine.pitch) < 0.05f;
        },
        60s))
        << "host " << there.pitch << "/" << there.yaw << ", Bo " << mine.pitch << "/" << mine.yaw;

    // A boat of the host's, sunk by Bo's rounds: the host credits Bo alone and tells it.
    ada.Command("addboats 1 Patrol Boat");
    int boat = -1;
    ASSERT_EQ(std::sscanf(ada.WaitFor("added ", 20000ms).c_str(), "added %d", &boat), 1);
    ASSERT_GE(boat, 0);
    const std::string hit = "hitboat " + std::to_string(boat) + " 50cal Round";
    EXPECT_TRUE(GamePeer::WaitUntil(
        [&] {
            bo.Command(hit);
            bo.WaitFor("hit ", 20000ms);
            const std::vector<PlayerLine> listed = ada.Players();
            return listed.size() == 2u && listed[1].kills > 0;
        },
        90s));
    // Bo's count comes with the host's word; the host's copy of Bo's score with Bo's next status.
    std::vector<PlayerLine> own, credited;
    EXPECT_TRUE(GamePeer::WaitUntil(
        [&] {
            own = bo.Players();
            credited = ada.Players();
            return own.size() == 2u && credited.size() == 2u && own[1].kills == credited[1].kills &&
                   own[1].score > 0 && own[1].score == credited[1].score;
        },
        60s));
    ASSERT_EQ(credited.size(), 2u);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_GT(own[1].kills, 0);
    EXPECT_EQ(credited[0].kills, 0) << "the host credits no one else";
    EXPECT_EQ(own[0].kills, 0);
    EXPECT_GT(relay.dropped.load(), 0);
}

TEST(MultiplayerProcesses, AClientWhoseDataDifferByOneByteIsRemovedAtTheLobbysEntry) {
    GamePeer ada("Ada");
    ASSERT_TRUE(ada.Host());
    GamePeer di("Di", "Effects.ini");
    di.Command("tcpip");
    di.Command("join 127.0.0.1");
    EXPECT_TRUE(GamePeer::WaitUntil([&] { return di.AskDialog() == "ErrorMsg"; }, 60s));
    EXPECT_NE(di.Caption("ErrorMsg2"), "");
    // The host's numbers are the reference: the received ones come first, one byte more.
    ASSERT_TRUE(ada.WaitForCount("log MP Checksum mismatch", 1, 20000ms));
    const std::string line = ada.Lines("log MP Checksum mismatch")[0];
    int received = 0, own = 0;
    const size_t at = line.find("numbytes is ");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, "numbytes is %d, should be %d", &received, &own), 2);
    EXPECT_EQ(received, own + 1);
    EXPECT_TRUE(AllList({&ada}, {"Ada"}));
    EXPECT_EQ(di.Names(), Names{});
}

// The tank of the host's live mission and what the host and a client hold of it.
struct TankLine {
    int alive = -1;
    float baseHealth = 0;
};
TankLine FirstTank(GamePeer& peer) {
    TankLine tank;
    for (const std::string& line : peer.Ask("tanks", "tank ", "tanks "))
        if (std::sscanf(line.c_str(), "tank 0 %d %f", &tank.alive, &tank.baseHealth) == 2)
            break;
    return tank;
}

// Eve, a raw peer in the session, sends each message that only the host may send, well formed and of its
// full length, to everyone during a mission with a tank ashore. The host and the client refuse each with
// the session's line and go on as before: the tank whole, no score, the same mission, the same players.
TEST(MultiplayerProcesses, EveryMessageOnlyTheHostSendsIsRefusedFromAnotherPlayerOnTheHostAndAClient) {
    GamePeer ada("Ada");
    ASSERT_TRUE(ada.Host());
    GamePeer bo("Bo");
    ASSERT_TRUE(bo.Join());
    PeerProcess eve("Eve", {KORVANE_NET_PEER, {}});
    eve.Command("join tcp 127.0.0.1 " + std::to_string(kGamePort));
    ASSERT_EQ(eve.WaitFor("status ", 20000ms), "status 1 ");
    ASSERT_TRUE(AllList({&ada, &bo}, {"Ada", "Bo", "Eve"}));
    const NamedPlayers eveSaw = NamedPlayersOf(eve);
    const uint32_t eveId = eveSaw.local, adaId = eveSaw.host;
    ASSERT_NE(eveId, 0u);
    ASSERT_NE(adaId, 0u);

    // The fourth mission of the campaign brings tanks: its definitions are loaded for it.
    for (int i = 0; i < 3; ++i)
        ada.Command("click Month");
    bo.Command("click readyButton");
    eve.Command("sendhex 0403 7 host 01");
    ada.Command("click readyButton");
    ASSERT_TRUE(GamePeer::WaitUntil(
        [&] {
            const std::vector<PlayerLine> players = ada.Players();
            return players.size() == 3u && players[0].ready && players[1].ready && players[2].ready;
        },
        60s));
    ada.Command("click fightButton");
    ASSERT_TRUE(GamePeer::WaitUntil(
        [&] {
            eve.Command("sendhex 0502 7 host -");
            return ada.Mission() == 6 && bo.Mission() == 6;
        },
        120s));
    ada.Command("addtank Medium Tank");
    ASSERT_EQ(ada.WaitFor("added ", 20000ms), "added 0");
    ASSERT_TRUE(GamePeer::WaitUntil([&] { return FirstTank(bo).alive == 1; }, 30s));
    const TankLine before = FirstTank(ada);
    ASSERT_EQ(before.alive, 1);
    ada.Command("mission");
    const std::string mission = ada.WaitFor("mission ", 20000ms);

    // Ids and payloads from byte 6, sent reliable and in order; the tank damage names tank 0's base, enough
    // to destroy it, and the host as the killer.
    const std::string zero = HexFloat(0);
    const std::string damage = HexLe16(0) + HexLe32(0) + zero + zero + zero + HexFloat(100000) + "01";
    const std::vector<std::pair<std::string, std::string>> table = {
        {"0101", HexLe32(0)},
        {"0102", HexLe16(0) + HexBytes(12)},
        {"0104", damage + HexLe32(adaId)},
        {"0105", HexLe16(0)},
        {"0201", HexLe16(0)},
        {"0202", HexLe16(0) + HexBytes(11)},
        {"0204", damage + HexLe32(adaId)},
        {"0205", HexLe16(0)},
        {"0402", HexLe32(0) + HexLe32(0) + HexLe32(0)},
        {"0404", HexBytes(255, "41") + "00"},
        {"0501", HexLe32(0) + HexLe32(0) + HexLe32(0) + HexLe32(0)},
        {"0503", "-"},
        {"0504", HexBytes(64)},
        {"0505", "-"},
        {"0507", "-"},
        {"0508", HexLe32(1)},
        {"0601", HexBytes(2, "01") + HexBytes(140)},
        {"0605", "00"},
        {"0801", HexLe32(0) + HexLe32(0xFFFFFFFFu)},
        {"0802", HexLe16(0) + HexBytes(12)},
        {"0804", damage + HexLe32(adaId)},
        {"0901", HexLe32(0) + HexLe32(0) + zero + zero + zero},
        {"0902", HexLe32(0)},
        {"0905", HexBytes(37)},
    };
    for (const auto& [id, hex] : table) {
        eve.Command("sendhex " + id + " 13 all " + hex);
        ASSERT_EQ(eve.WaitFor("sent "), "sent 1") << id;
    }
    // The packets are reliable and ordered after the last one: once its refusal is in, so are the others'.
    for (GamePeer* peer : {&ada, &bo}) {
        auto refusal = [&](const std::string& id) {
            return "log NetSession: refused message 0x" + id + " from " + std::to_string(eveId) +
                   ": only the host sends it";
        };
        auto logged = [&](const std::string& line) {
            const std::vector<std::string> lines = peer->Lines("log ");
            return std::count(lines.begin(), lines.end(), line);
        };
        GamePeer::WaitUntil([&] { return logged(refusal(table.back().first)) > 0; }, 20s);
        for (const auto& [id, hex] : table)
            EXPECT_EQ(logged(refusal(id)), 1) << peer->Name() << ": " << refusal(id);
    }

    for (GamePeer* peer : {&ada, &bo}) {
        SCOPED_TRACE(peer->Name());
        const TankLine after = FirstTank(*peer);
        EXPECT_EQ(after.alive, 1);
        EXPECT_EQ(after.baseHealth, before.baseHealth);
        const std::vector<PlayerLine> players = peer->Players();
        ASSERT_EQ(players.size(), 3u);
        for (const PlayerLine& player : players) {
            EXPECT_EQ(player.score, 0) << player.name;
            EXPECT_EQ(player.kills, 0) << player.name;
        }
        peer->Command("mission");
        EXPECT_EQ(peer->WaitFor("mission ", 20000ms), mission);
        EXPECT_EQ(peer->AskDialog(), "");
    }
}

} // namespace
