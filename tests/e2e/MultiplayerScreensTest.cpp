// Multiplayer through the program's own screens, as players reach it: the connection screens to the
// TCP/IP lobby, where the two lobbies show the same players, chat, settings and ready flags and the host's
// Fight starts the mission on both; the local-network screen listing, keeping and dropping hosts; and a
// hostile peer in the lobby whose packets both machines refuse, a log line each, keeping their screens.
// Each machine runs on an X display, settings store and game folder of its own.
#include "platform/headless/PrivateNetwork.h"
#include "tests/support/process/PeerProcess.h"
#include "tests/support/program/BeachRun.h"
#include "tests/support/program/GameHand.h"
#include "tests/support/program/GameMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using e2e::ChangedPixels;
using e2e::ColourShare;
using e2e::Count;
using e2e::Machine;
using e2e::Pause;
using e2e::Picture;

// The players' colours in the lobby's lists: the first player's red, the second's yellow.
constexpr uint32_t kFirstColour = 0xE32500;
constexpr uint32_t kSecondColour = 0xF3D900;
// The screens' own text colour, drawn opaque.
constexpr uint32_t kListOrange = 0xFFBA00;

// The lobby's rows: the players list's text starts at (32, 70), the chat's at (32, 234), a row each 18
// pixels (the caption font's height less two).
constexpr int kRowStep = 18;
int PlayerRowTop(int row) {
    return 70 + row * kRowStep;
}
int ChatRowTop(int row) {
    return 234 + row * kRowStep;
}
// The share of a row's pixels in a colour: text of that colour fills a few per cent of its row.
double RowColour(const Picture& picture, int top, int width, uint32_t colour) {
    return ColourShare(picture, 32, top, width, kRowStep - 4, colour, 40);
}
constexpr double kTextShare = 0.01;
constexpr int kChatWidth = 260;

// From the main menu: Multiplayer (200,230, 240 x 40), the connection type's button (TCP/IP at 240,150,
// IPX at 240,200), the name box (200,160, 240 x 32) emptied and the name typed, OK (80,400).
bool ToTheAddressScreen(Machine& m, const std::string& name, bool localNetwork) {
    m.ClickAt(320, 250);
    if (!m.Logged("|UI: Activating dialog ConnectionType\n"))
        return false;
    m.ClickAt(360, localNetwork ? 220 : 170);
    if (!m.Logged("|UI: Activating dialog NetNameEntry\n"))
        return false;
    m.ClickAt(320, 176);
    if (!m.Logged("|UI: button 0 clicked editbox NameEdit\n"))
        return false;
    m.Use();
    e2e::RunCommand("xdotool key --repeat 26 --delay 60 BackSpace 2>/dev/null");
    m.Type(name);
    m.ClickAt(200, 420);
    if (!m.Logged("|UI NetNameEntry: name=" + name + "\n"))
        return false;
    return m.Logged(localNetwork ? "|UI: Activating dialog Ipx\n" : "|UI: Activating dialog Tcpip\n");
}

// The address screens' Join (40,400, 200 x 40) and Create (240,400).
void ClickJoin(const Machine& m) {
    m.ClickAt(140, 420);
}
void ClickCreate(const Machine& m) {
    m.ClickAt(340, 420);
}

// A frame of a machine's lobby once its lists had time to refresh (every 0.3 s) and the news to arrive.
Picture LobbyFrame(Machine& m) {
    Pause(800);
    Picture picture;
    EXPECT_TRUE(m.Shot(picture)) << m.Log();
    return picture;
}

// A 24 x 24 check box's pixels that changed between two frames.
int BoxChange(const Picture& before, const Picture& after, int x, int y) {
    return ChangedPixels(before, after, x, y, x + 16, y + 16);
}

TEST(MultiplayerScreens, TwoPlayersMeetThroughTheConnectionScreensChatChooseReadyAndFight) {
    platform::headless::EnterPrivateNetwork();
    Machine a;
    ASSERT_FALSE(a.display.empty());
    Machine b;
    ASSERT_FALSE(b.display.empty());

    // Both start side by side. A: Multiplayer, TCP/IP, "Ada", OK, Create.
    ASSERT_TRUE(e2e::StartAtMainMenu({&a, &b}));
    ASSERT_TRUE(ToTheAddressScreen(a, "Ada", false)) << a.Log();
    ClickCreate(a);
    ASSERT_TRUE(a.Logged("|UI: Activating dialog Staging\n")) << a.Log();

    // B: the same with "Bo"; the address box shows its default 127.0.0.1 (the one Join uses). Join, then
    // the connecting screen, then the lobby.
    ASSERT_TRUE(ToTheAddressScreen(b, "Bo", false)) << b.Log();
    Picture address;
    ASSERT_TRUE(b.Shot(address));
    EXPECT_GT(ColourShare(address, 330, 222, 170, 24, kListOrange, 24), kTextShare)
        << "the address box's text";
    ClickJoin(b);
    ASSERT_TRUE(b.Logged("|UI: Activating dialog Connecting\n")) << b.Log();
    ASSERT_TRUE(b.Logged("|UI: Activating dialog Staging\n")) << b.Log();
    ASSERT_TRUE(a.Logged("|1: Bo\n")) << a.Log();
    ASSERT_TRUE(b.Logged("|1: Bo\n")) << b.Log();
    EXPECT_EQ(b.Log().find("|UI ErrorMsg:"), std::string::npos) << b.Log();

    // Both lobbies list Ada in the first colour and Bo in the second.
    Picture aLobby = LobbyFrame(a), bLobby = LobbyFrame(b);
    for (const Picture* lobby : {&aLobby, &bLobby}) {
        EXPECT_GT(RowColour(*lobby, PlayerRowTop(0), 170, kFirstColour), kTextShare);
        EXPECT_GT(RowColour(*lobby, PlayerRowTop(1), 170, kSecondColour), kTextShare);
        EXPECT_LT(RowColour(*lobby, PlayerRowTop(0), 170, kSecondColour), kTextShare / 4);
        EXPECT_LT(RowColour(*lobby, PlayerRowTop(1), 170, kFirstColour), kTextShare / 4);
        EXPECT_LT(RowColour(*lobby, PlayerRowTop(2), 170, kFirstColour) +
                      RowColour(*lobby, PlayerRowTop(2), 170, kSecondColour),
                  kTextShare / 4);
    }

    // B chats twice (the chat bar at 20,398, 600 x 32): both chats show one "Bo:" line, then the two lines,
    // all in B's colour, and nothing below (the rows' left parts: the Ready label beside them is gold too).
    b.ClickAt(320, 414);
    ASSERT_TRUE(b.Logged("|UI: button 0 clicked editbox ChatBar\n")) << b.Log();
    b.Type("ahoy there");
    b.Key("Return");
    b.Type("ready soon");
    b.Key("Return");
    Picture aChat = LobbyFrame(a), bChat = LobbyFrame(b);
    for (const Picture* chat : {&aChat, &bChat}) {
        for (int row = 0; row < 3; ++row)
            EXPECT_GT(RowColour(*chat, ChatRowTop(row), kChatWidth, kSecondColour), kTextShare / 2)
                << "row " << row;
        EXPECT_LT(RowColour(*chat, ChatRowTop(3), kChatWidth, kSecondColour), kTextShare / 8);
        // The name line is the shortest of the three.
        EXPECT_LT(RowColour(*chat, ChatRowTop(0), kChatWidth, kSecondColour),
                  RowColour(*chat, ChatRowTop(1), kChatWidth, kSecondColour));
    }
    EXPECT_LT(e2e::MeanDifference(aChat, 20, 230, bChat, 20, 230, 600, 112), 3.0) << "the two chats differ";

    // A's Difficulty (300,162, 200 x 32) shows on B: B's caption changes to A's.
    Picture bBefore = LobbyFrame(b);
    a.ClickAt(400, 178);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked Difficulty\n")) << a.Log();
    a.PointAt(100, 300);
    Picture aAfter = LobbyFrame(a), bAfter = LobbyFrame(b);
    EXPECT_GT(ChangedPixels(bBefore, bAfter, 300, 168, 500, 188), 20)
        << "B's difficulty caption is unchanged";
    EXPECT_LT(e2e::MeanDifference(aAfter, 300, 162, bAfter, 300, 162, 200, 32), 3.0)
        << "the difficulty captions differ";

    // B ticks ready (the box at 300,198): Ready2 (250,91) ticks on both, Ready1 (250,73) does not. Fight
    // (520,126, 100 x 32) is not yet enabled for A.
    Picture aUnready = LobbyFrame(a), bUnready = LobbyFrame(b);
    b.ClickAt(312, 210);
    ASSERT_TRUE(b.Logged("|UI: button 0 clicked readyButton\n")) << b.Log();
    Picture aOne = LobbyFrame(a), bOne = LobbyFrame(b);
    for (auto [before, after] : {std::pair{&aUnready, &aOne}, std::pair{&bUnready, &bOne}}) {
        EXPECT_GT(BoxChange(*before, *after, 250, 91), 20) << "Ready2";
        EXPECT_LT(BoxChange(*before, *after, 250, 73), 10) << "Ready1";
    }
    a.ClickAt(570, 142);
    Pause(2000);
    EXPECT_EQ(a.Log().find("|UI: button 0 clicked fightButton\n"), std::string::npos) << a.Log();

    // A's own ready ticks Ready1 on both and enables Fight, which loads the first mission on both.
    a.ClickAt(312, 210);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked readyButton\n")) << a.Log();
    Picture aTwo = LobbyFrame(a), bTwo = LobbyFrame(b);
    for (auto [before, after] : {std::pair{&aOne, &aTwo}, std::pair{&bOne, &bTwo}})
        EXPECT_GT(BoxChange(*before, *after, 250, 73), 20) << "Ready1";
    ASSERT_TRUE(e2e::FightFromTheLobby(a, {&a, &b}, 0));
    int exitCode = -1;
    EXPECT_FALSE(a.game->WaitForExit(100, exitCode));
    EXPECT_FALSE(b.game->WaitForExit(100, exitCode));
    EXPECT_EQ(a.Log().find("Fatal"), std::string::npos);
    EXPECT_EQ(b.Log().find("Fatal"), std::string::npos);
}

// The local network screen's host list (180,100, rows from 108, orange): the selected row drawn opaque
// (255,186,0), the others blended with the panel. A row's share of orange pixels either way, and of the
// opaque orange.
double OrangeShare(const Picture& picture, int row) {
    return e2e::Share(picture, 192, 108 + row * kRowStep, 256, kRowStep - 4,
                      [](const uint8_t* p) { return p[0] > 120 && p[0] > p[1] + 15 && p[1] > p[2] + 50; });
}
double OpaqueShare(const Picture& picture, int row) {
    return ColourShare(picture, 192, 108 + row * kRowStep, 256, kRowStep - 4, kListOrange, 24);
}
int ListedRows(const Picture& picture) {
    int rows = 0;
    while (rows < 8 && OrangeShare(picture, rows) > kTextShare / 2)
        ++rows;
    return rows;
}
// The row drawn as selected; -1 when none is.
int SelectedRow(const Picture& picture) {
    for (int row = 0; row < 8; ++row)
        if (OpaqueShare(picture, row) > kTextShare / 2)
            return row;
    return -1;
}

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits until the machine's local network screen lists the number of hosts; the seconds from start to the
// frame that showed it (taken at the frame's request), or a negative number after the time limit.
double SecondsUntilListed(Machine& m, int hosts, Clock::time_point start, Picture& picture) {
    double seconds = -1;
    e2e::WaitUntil(30000, [&] {
        const double asked = SecondsSince(start);
        if (!m.Shot(picture) || ListedRows(picture) != hosts)
            return false;
        seconds = asked;
        return true;
    });
    return seconds;
}

// Hosts on the local network, found by broadcast on one free discovery port (127.255.255.255 reaches
// every host on it, where 127.0.0.1 would reach one). B's list shows A soon after A creates its game, and
// B joins it. With a second host, C, B's selection stays on its host while the list refreshes; once that
// host quits, it leaves the list and row 0 is selected, whose Join reaches the other host.
TEST(LocalNetworkGames, HostsAreListedJoinedKeptSelectedAndDropped) {
    platform::headless::EnterPrivateNetwork();
    // In the test's own network any port is free.
    const int port = RandomTestPort();
    std::vector<std::unique_ptr<Machine>> machines;
    for (int i = 0; i < 3; ++i) {
        machines.push_back(std::make_unique<Machine>());
        ASSERT_FALSE(machines.back()->display.empty());
        machines.back()->run.SetText("LanBroadcastAddress", "127.255.255.255");
        machines.back()->run.Set("LanDiscoveryPort", port);
    }
    Machine& a = *machines[0];
    Machine& b = *machines[1];
    Machine& c = *machines[2];
    ASSERT_TRUE(e2e::StartAtMainMenu({&a, &b, &c}));

    // B searches; A creates a game. The search asks every 0.5 s and the screen refreshes its list every
    // 2 s: A shows within 2.5 s, the frame that shows it within a capture's time more.
    ASSERT_TRUE(ToTheAddressScreen(b, "Bo", true)) << b.Log();
    ASSERT_TRUE(ToTheAddressScreen(a, "Ada", true)) << a.Log();
    ClickCreate(a);
    ASSERT_TRUE(a.Logged("|UI: Activating dialog Staging\n")) << a.Log();
    const Clock::time_point hosted = Clock::now();
    Picture list;
    const double listed = SecondsUntilListed(b, 1, hosted, list);
    ASSERT_GE(listed, 0) << "B does not list A";
    EXPECT_LT(listed, 4.0) << "A was listed " << listed << " s after it created its game";
    std::printf("A listed on B %.1f s after it created its game\n", listed);
    EXPECT_EQ(SelectedRow(list), 0);
    ClickJoin(b);
    ASSERT_TRUE(b.Logged("|MP: joining IPX host Ada\n")) << b.Log();
    ASSERT_TRUE(b.Logged("|UI: Activating dialog Staging\n")) << b.Log();
    ASSERT_TRUE(a.Logged("|1: Bo\n")) << a.Log();
    ASSERT_TRUE(b.Logged("|1: Bo\n")) << b.Log();

    // C creates a second game (a longer name, so that the rows tell the hosts apart); B leaves A's lobby
    // for the local network screen, which lists both.
    ASSERT_TRUE(ToTheAddressScreen(c, "Cyrillus", true)) << c.Log();
    ClickCreate(c);
    ASSERT_TRUE(c.Logged("|UI: Activating dialog Staging\n")) << c.Log();
    b.Key("Escape");
    ASSERT_TRUE(b.LoggedTimes("|UI: Activating dialog Ipx\n", 2)) << b.Log();
    ASSERT_GE(SecondsUntilListed(b, 2, Clock::now(), list), 0) << "B does not list two hosts";

    // B selects row 1, and it stays selected over two refreshes of the list, naming the same host.
    b.ClickAt(300, 108 + kRowStep + 12);
    ASSERT_TRUE(b.Logged("|UI: button 0 clicked listbox HostList item 1\n")) << b.Log();
    Picture selected;
    ASSERT_TRUE(b.Shot(selected));
    EXPECT_EQ(SelectedRow(selected), 1);
    const bool cInRowOne = OrangeShare(selected, 1) > OrangeShare(selected, 0);
    Machine& quitting = cInRowOne ? c : a;
    Machine& staying = cInRowOne ? a : c;
    Pause(4500);
    Picture later;
    ASSERT_TRUE(b.Shot(later));
    EXPECT_EQ(ListedRows(later), 2);
    EXPECT_EQ(SelectedRow(later), 1) << "the selection moved";
    EXPECT_EQ(OrangeShare(later, 1) > OrangeShare(later, 0), cInRowOne) << "row 1 names the other host";

    // The selected host quits: within 6 s (the answers age out in 4 s, the list refreshes every 2 s) B
    // lists the other alone, selected; Join reaches it.
    // From the moment its program has ended (it answers searches while it shuts down).
    quitting.Stop();
    const Clock::time_point quit = Clock::now();
    const double dropped = SecondsUntilListed(b, 1, quit, list);
    ASSERT_GE(dropped, 0) << "the host that quit stays listed";
    EXPECT_LT(dropped, 7.5) << "the host that quit left the list after " << dropped << " s";
    std::printf("the host that quit left B's list after %.1f s\n", dropped);
    EXPECT_EQ(SelectedRow(list), 0);
    ClickJoin(b);
    const std::string stayingName = cInRowOne ? "Ada" : "Cyrillus";
    ASSERT_TRUE(b.Logged("|MP: joining IPX host " + stayingName + "\n")) << b.Log();
    ASSERT_TRUE(b.LoggedTimes("|UI: Activating dialog Staging\n", 2)) << b.Log();
    ASSERT_TRUE(staying.LoggedTimes("|1: Bo\n", cInRowOne ? 2 : 1)) << staying.Log();
    for (Machine* m : {&b, &staying})
        EXPECT_EQ(m->Log().find("Fatal"), std::string::npos) << m->Log();
}

// One hostile packet of a lobby member: its id, to whom ("all" or B alone), its bytes from 6 (hex), and
// the one line each machine logs when it refuses it ("" where it does not reach that machine). "%u" in a
// line stands for the sender.
struct Hostile {
    const char* id;
    bool toB;
    std::string hex;
    const char* onA;
    const char* onB;
};

constexpr uint32_t kNaN = 0x7FC00000u;

std::string WithSender(const char* line, uint32_t sender) {
    std::string text = line;
    const size_t at = text.find("%u");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(sender));
    return text;
}

// The net peer joins A's session and A lists it in slot 2, after A and B.
void JoinAsPlayerTwo(PeerProcess& peer, Machine& a) {
    peer.Command("join tcp 127.0.0.1 52973");
    ASSERT_EQ(peer.WaitFor("result ", std::chrono::milliseconds(20000)), "result 0 ");
    ASSERT_EQ(peer.WaitFor("status ", std::chrono::milliseconds(20000)), "status 1 ");
    ASSERT_TRUE(a.Logged("|2: " + peer.Name() + "\n")) << a.Log();
}

// A net_peer, "Eve", joins A's lobby beside B and sends the lobby's and the players' messages too short,
// from a sender they must not come from, with fields past their ranges, and the session's own ids: A and B
// refuse each with one log line and keep their screens and lists.
TEST(MultiplayerHostilePeer, BothMachinesRefuseEachPacketWithOneLineAndKeepTheirLobbies) {
    platform::headless::EnterPrivateNetwork();
    Machine a;
    ASSERT_FALSE(a.display.empty());
    Machine b;
    ASSERT_FALSE(b.display.empty());
    ASSERT_TRUE(a.StartInTheLobby({"-Host", "Ada"}));
    ASSERT_TRUE(b.StartInTheLobby({"-Join", "Bo", "127.0.0.1"}));
    ASSERT_TRUE(b.Logged("|1: Bo\n")) << b.Log();

    PeerProcess eve("Eve", {KORVANE_NET_PEER, {}});
    ASSERT_NO_FATAL_FAILURE(JoinAsPlayerTwo(eve, a));
    ASSERT_TRUE(b.Logged("|2: Eve\n")) << b.Log();
    ASSERT_TRUE(eve.WaitForCount("created ", 3, std::chrono::milliseconds(20000)));
    const NamedPlayers eveSaw = NamedPlayersOf(eve);
    const uint32_t eveId = eveSaw.local, boId = eveSaw.IdOf("Bo");
    ASSERT_NE(eveId, 0u);
    ASSERT_NE(boId, 0u);
    Picture aBefore = LobbyFrame(a), bBefore = LobbyFrame(b);
    const size_t aScreens = Count(a.Log(), "|UI: Activating dialog "),
                 bScreens = Count(b.Log(), "|UI: Activating dialog ");

    // Eve is the list's third player (index 2) on both machines.
    const std::vector<Hostile> table = {
        // One byte short: dropped at dispatch.
        {"0401", false, HexBytes(63),
         "NetSession: dropped message 0x0401 of 69 bytes from %u, shorter than 70",
         "NetSession: dropped message 0x0401 of 69 bytes from %u, shorter than 70"},
        {"0402", false, HexBytes(11), "0x0402 of 17 bytes from %u, shorter than 18",
         "0x0402 of 17 bytes from %u, shorter than 18"},
        {"0403", true, "", "", "0x0403 of 6 bytes from %u, shorter than 7"},
        {"0404", false, HexBytes(255), "0x0404 of 261 bytes from %u, shorter than 262",
         "0x0404 of 261 bytes from %u, shorter than 262"},
        {"0405", false, HexBytes(11), "0x0405 of 17 bytes from %u, shorter than 18",
         "0x0405 of 17 bytes from %u, shorter than 18"},
        {"0601", false, HexBytes(141), "0x0601 of 147 bytes from %u, shorter than 148",
         "0x0601 of 147 bytes from %u, shorter than 148"},
        {"0603", false, HexBytes(19), "0x0603 of 25 bytes from %u, shorter than 26",
         "0x0603 of 25 bytes from %u, shorter than 26"},
        {"0604", false, HexBytes(63), "0x0604 of 69 bytes from %u, shorter than 70",
         "0x0604 of 69 bytes from %u, shorter than 70"},
        {"0605", false, "", "0x0605 of 6 bytes from %u, shorter than 7",
         "0x0605 of 6 bytes from %u, shorter than 7"},
        // Exact lengths from a sender they must not come from.
        {"0402", false, HexLe32(0) + HexLe32(0) + HexLe32(0),
         "NetSession: refused message 0x0402 from %u: only the host sends it",
         "NetSession: refused message 0x0402 from %u: only the host sends it"},
        {"0403", true, "01", "",
         "Staging: refused message 0x0403 from %u: not on the host from a listed player"},
        {"0404", false, HexBytes(256, "41"),
         "NetSession: refused message 0x0404 from %u: only the host sends it",
         "NetSession: refused message 0x0404 from %u: only the host sends it"},
        {"0405", true, HexLe32(1) + HexLe32(2) + HexLe32(3), "",
         "Staging: refused message 0x0405 from %u: not on the host"},
        {"0601", false, HexBytes(2, "05") + HexBytes(140),
         "NetSession: refused message 0x0601 from %u: only the host sends it",
         "NetSession: refused message 0x0601 from %u: only the host sends it"},
        {"0605", false, "ff", "NetSession: refused message 0x0605 from %u: only the host sends it",
         "NetSession: refused message 0x0605 from %u: only the host sends it"},
        // Statuses naming another player's entry, the local one, none, or with a value that is no number.
        {"0603", false, HexLe32(0xFFFFFFFFu) + HexBytes(16), "refused status of player -1 from %u",
         "refused status of player -1 from %u"},
        {"0603", false, HexLe32(0) + HexBytes(16), "refused status of player 0 from %u",
         "refused status of player 0 from %u"},
        {"0603", false, HexLe32(1) + HexBytes(16), "refused status of player 1 from %u",
         "refused status of player 1 from %u"},
        {"0603", false, HexLe32(3) + HexBytes(16), "refused status of player 3 from %u",
         "refused status of player 3 from %u"},
        {"0603", false, HexLe32(2) + HexBytes(8) + HexLe32(kNaN) + HexBytes(4),
         "refused status of player 2 with a value out of range",
         "refused status of player 2 with a value out of range"},
        // The session's own messages are never taken from a peer.
        {"ff01", false, HexBytes(8), "NetSession: dropped message 0xff01 with header ",
         "NetSession: dropped message 0xff01 with header "},
        {"ff02", false, HexBytes(8), "NetSession: dropped message 0xff02 with header ",
         "NetSession: dropped message 0xff02 with header "},
        {"ff03", false, HexBytes(8), "NetSession: dropped message 0xff03 with header ",
         "NetSession: dropped message 0xff03 with header "},
    };
    for (const Hostile& packet : table) {
        // Reliable and not to the sender: each arrives once. The session's own ids are dropped before they
        // are acknowledged, so they go unreliable (a reliable packet would come again and again).
        const char* flags = packet.id[0] == 'f' ? " 8 " : " 9 ";
        eve.Command(std::string("sendhex ") + packet.id + flags +
                    (packet.toB ? std::to_string(boId) : "all") + " " +
                    (packet.hex.empty() ? "-" : packet.hex));
        ASSERT_EQ(eve.WaitFor("sent "), "sent 1") << packet.id;
    }
    for (const Hostile& packet : table)
        for (auto [m, line] : {std::pair{&a, packet.onA}, std::pair{&b, packet.onB}}) {
            if (!*line)
                continue;
            const std::string text = WithSender(line, eveId);
            EXPECT_TRUE(m->Logged(text, 20000)) << text << "\n" << m->Log();
        }
    Pause(3000);
    for (const Hostile& packet : table)
        for (auto [m, line] : {std::pair{&a, packet.onA}, std::pair{&b, packet.onB}}) {
            if (!*line)
                continue;
            const std::string text = WithSender(line, eveId);
            const size_t same = std::count_if(table.begin(), table.end(), [&](const Hostile& other) {
                const char* otherLine = m == &a ? other.onA : other.onB;
                return WithSender(otherLine, eveId) == text;
            });
            EXPECT_EQ(Count(m->Log(), text), same) << text;
        }

    // Both keep their lobby: no other screen, the same three players, no one left.
    Picture aAfter = LobbyFrame(a), bAfter = LobbyFrame(b);
    for (auto [m, before, after, screens] :
         {std::tuple{&a, &aBefore, &aAfter, aScreens}, std::tuple{&b, &bBefore, &bAfter, bScreens}}) {
        EXPECT_EQ(Count(m->Log(), "|UI: Activating dialog "), screens) << m->Log();
        EXPECT_EQ(m->Log().find("Deleting player"), std::string::npos) << m->Log();
        EXPECT_EQ(m->Log().find("|UI ErrorMsg:"), std::string::npos) << m->Log();
        EXPECT_LT(e2e::MeanDifference(*before, 20, 66, *after, 20, 66, 224, 88), 2.0) << "the players list";
        EXPECT_LT(e2e::MeanDifference(*before, 300, 66, *after, 300, 66, 200, 128), 2.0) << "the settings";
    }
    int exitCode = -1;
    EXPECT_FALSE(a.game->WaitForExit(100, exitCode));
    EXPECT_FALSE(b.game->WaitForExit(100, exitCode));
}

// A net_peer, "Eve", plays a live mission with A and B whose tank landing craft has landed with its tanks,
// and sends the host a tank's destruction (0x0804) naming A as the killer: A and B refuse it from anyone
// but the host with one line, the tank drives on, and A's score screen credits no kill to A.
TEST(MultiplayerHostilePeer, AForgedTankKillInAMissionIsRefusedAndTheHostsScoreStays) {
    platform::headless::EnterPrivateNetwork();
    Machine a;
    ASSERT_FALSE(a.display.empty());
    Machine b;
    ASSERT_FALSE(b.display.empty());
    // One wave: a tank landing craft with the tanks it carries.
    std::string landing = e2e::OneWaveMission("Iron Shore", "boatType = 1, 0, Tank Landing Craft");
    landing.insert(landing.find("[Mission Wave]"), "tanks = Medium Tank\n");
    // The wave ends by time while the tanks fight on; N needs it over.
    landing.replace(landing.find("time = 60\n"), 10, "time = 30\n");
    // The craft starts near the island and sails in fast (as in the tanks' screen run), its landing run of
    // one-second path segments (it lands after as many seconds as its run has segments); its tanks, on
    // one-second segments too (a tank leaves the ramp in seven), follow each other 2 s apart and drive a
    // shorter while before they pause. On both machines: their data must agree to meet in a lobby.
    for (Machine* m : {&a, &b}) {
        m->run.UseMissions(landing, e2e::kNoSpecialMissions);
        m->run.OverrideDataFile(
            "Boats.ini", e2e::EditedRecord(ReadText(m->run.work / "Boats.ini"), "Tank Landing Craft",
                                           {{"speed = 350\r\nrange = 12000, 18000\r\n",
                                             "speed = 1050\r\nstartDist = 1\r\nrange = 1500, 2500\r\n"},
                                            {"pathSegmentTime = 4\r\n", "pathSegmentTime = 1\r\n"}}));
        m->run.OverrideDataFile(
            "Tanks.ini", e2e::EditedRecord(ReadText(m->run.work / "Tanks.ini"), "Medium Tank",
                                           {{"pathSegmentTime = 2\r\n", "pathSegmentTime = 1\r\n"},
                                            {"timeTillPause = 6, 12\r\n", "timeTillPause = 2, 4\r\n"},
                                            {"timeBetweenLaunches = 8\r\n", "timeBetweenLaunches = 2\r\n"}}));
    }
    ASSERT_TRUE(a.StartInTheLobby({"-Host", "Ada"}));
    ASSERT_TRUE(b.StartInTheLobby({"-Join", "Bo", "127.0.0.1"}));
    ASSERT_TRUE(b.Logged("|1: Bo\n")) << b.Log();
    PeerProcess eve("Eve", {KORVANE_NET_PEER, {}});
    ASSERT_NO_FATAL_FAILURE(JoinAsPlayerTwo(eve, a));
    ASSERT_TRUE(eve.WaitForCount("created ", 3, std::chrono::milliseconds(20000)));
    const NamedPlayers eveSaw = NamedPlayersOf(eve);
    const uint32_t eveId = eveSaw.local, adaId = eveSaw.host;
    ASSERT_NE(eveId, 0u);
    ASSERT_NE(adaId, 0u);

    // All three ready (Eve's flag to the host: 0x0403); Fight, while Eve says it has loaded (0x0502).
    b.ClickAt(312, 210);
    ASSERT_TRUE(b.Logged("|UI: button 0 clicked readyButton\n")) << b.Log();
    eve.Command("sendhex 0403 7 host 01");
    a.ClickAt(312, 210);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked readyButton\n")) << a.Log();
    ASSERT_TRUE(e2e::WaitUntil(60000, [&] {
        a.ClickAt(570, 142);
        eve.Command("sendhex 0502 7 host -");
        return Count(a.Log(), "|StartMission(mission=0,") > 0 &&
               Count(b.Log(), "|StartMission(mission=0,") > 0;
    })) << a.Log();
    // The craft lands on both machines and its tanks roll down the ramp.
    ASSERT_TRUE(a.Logged("|Boat 0 Tank Landing Craft landed\n", 120000)) << a.Log();
    ASSERT_TRUE(b.Logged("|New Tank: 0 Medium Tank\n")) << b.Log();
    ASSERT_TRUE(b.Logged("|Boat 0 Tank Landing Craft landed\n")) << b.Log();

    // Tank 0's destruction as the host sends it (ids and payloads from byte 6, reliable and in order): its
    // base, a blast no tank outlives, A as the killer.
    const std::string zero = HexFloat(0);
    eve.Command("sendhex 0804 13 all " + HexLe16(0) + HexLe32(0) + zero + zero + zero + HexFloat(100000) +
                "01" + HexLe32(adaId));
    ASSERT_EQ(eve.WaitFor("sent "), "sent 1");
    const std::string refusal =
        "|NetSession: refused message 0x0804 from " + std::to_string(eveId) + ": only the host sends it\n";
    for (Machine* m : {&a, &b})
        EXPECT_TRUE(m->Logged(refusal, 20000)) << m->Log();
    // The tank drives on and fights after the forged message: it pauses, or opens fire.
    const size_t deeds = Count(a.Log(), "|Tank 0 Medium Tank ");
    EXPECT_TRUE(a.LoggedTimes("|Tank 0 Medium Tank ", deeds + 1, 120000)) << a.Log();

    // The wave over, N on A opens the score screen on both: no kill is scored on A (a tank would be
    // "Scoring: Tanks 1 x 150"), nor on B.
    ASSERT_TRUE(e2e::WaitUntil(240000, [&] {
        a.Key("n");
        eve.Command("sendhex 0502 7 host -");
        return a.Log().find("|UI: Activating dialog Scoring\n") != std::string::npos;
    })) << a.Log();
    ASSERT_TRUE(b.Logged("|UI: Activating dialog Scoring\n")) << b.Log();
    for (Machine* m : {&a, &b}) {
        EXPECT_EQ(Count(m->Log(), refusal), 1u) << m->Log();
        EXPECT_EQ(m->Log().find("|Scoring: "), std::string::npos) << m->Log();
        EXPECT_EQ(m->Log().find("Fatal"), std::string::npos) << m->Log();
        int exitCode = -1;
        EXPECT_FALSE(m->game->WaitForExit(100, exitCode));
    }
}

// A single-player mission first, then a networked game in the same run: the host's lobby lists the two
// machines' players alone (no player left from the single-player game), both tick ready, Fight enables and
// the mission starts on both. The client, which came through the local network screen, aborts its mission
// from the in-game menu: it leaves the session for the local network screen (not the TCP/IP one), the host's
// list loses it, and no status of it is refused afterwards.
TEST(LocalNetworkGames, AfterASinglePlayerMissionTheLobbyFightsAndAnAbortingClientLeaves) {
    platform::headless::EnterPrivateNetwork();
    const int port = RandomTestPort();
    Machine a;
    ASSERT_FALSE(a.display.empty());
    Machine b;
    ASSERT_FALSE(b.display.empty());
    for (Machine* m : {&a, &b}) {
        m->run.SetText("LanBroadcastAddress", "127.255.255.255");
        m->run.Set("LanDiscoveryPort", port);
    }
    ASSERT_TRUE(e2e::StartAtMainMenu({&a, &b}));

    // A: a new profile, its first level, a few seconds of the mission, then the in-game menu's Abort (A) to
    // the level list, Cancel to the profiles and Cancel to the main menu.
    a.Use();
    ASSERT_TRUE(e2e::ToTheLevelList(a.run, a.window, "Ada")) << a.Log();
    ASSERT_TRUE(e2e::StartSelectedMission(a.run, a.window, 0)) << a.Log();
    Pause(4000);
    a.Use();
    ASSERT_TRUE(e2e::AbortToTheLevelList(a.run, a.window)) << a.Log();
    ASSERT_TRUE(a.LoggedTimes("|UI: Activating dialog LevelSelect\n", 2)) << a.Log();
    a.Key("Escape");
    ASSERT_TRUE(a.LoggedTimes("|UI: Activating dialog NameEntry\n", 2)) << a.Log();
    a.Key("Escape");
    ASSERT_TRUE(a.LoggedTimes("|UI: Activating dialog MainMenu\n", 2)) << a.Log();

    // B searches the local network, A creates a game there, B joins it.
    ASSERT_TRUE(ToTheAddressScreen(b, "Bo", true)) << b.Log();
    ASSERT_TRUE(ToTheAddressScreen(a, "Ada", true)) << a.Log();
    ClickCreate(a);
    ASSERT_TRUE(a.Logged("|UI: Activating dialog Staging\n")) << a.Log();
    Picture list;
    ASSERT_GE(SecondsUntilListed(b, 1, Clock::now(), list), 0) << "B does not list A";
    ClickJoin(b);
    ASSERT_TRUE(b.Logged("|UI: Activating dialog Staging\n")) << b.Log();
    ASSERT_TRUE(a.Logged("|0: Ada\n")) << a.Log();
    ASSERT_TRUE(a.Logged("|1: Bo\n")) << a.Log();
    EXPECT_EQ(a.Log().find("|0: \n"), std::string::npos) << "an empty player in the host's list\n" << a.Log();

    // Both ready (the box at 300,198); Fight starts the lobby's first mission on both.
    b.ClickAt(312, 210);
    ASSERT_TRUE(b.Logged("|UI: button 0 clicked readyButton\n")) << b.Log();
    a.ClickAt(312, 210);
    ASSERT_TRUE(a.Logged("|UI: button 0 clicked readyButton\n")) << a.Log();
    ASSERT_TRUE(e2e::FightFromTheLobby(a, {&a, &b}, 0));
    ASSERT_TRUE(a.LoggedTimes("|StartMission(mission=0,", 2)) << "the networked mission on A\n" << a.Log();
    Pause(3000);

    // B aborts: the local network screen again, and A's list loses B.
    b.Key("Escape");
    ASSERT_TRUE(b.Logged("|UI: Activating dialog IngameMenu\n")) << b.Log();
    b.Key("a");
    ASSERT_TRUE(b.LoggedTimes("|UI: Activating dialog Ipx\n", 2)) << b.Log();
    EXPECT_EQ(b.Log().find("|UI: Activating dialog Tcpip\n"), std::string::npos) << b.Log();
    ASSERT_TRUE(a.Logged("|Deleting player 'Bo'\n")) << a.Log();
    const size_t refusedB = Count(b.Log(), "refused"), refusedA = Count(a.Log(), "refused");
    Pause(3000);
    EXPECT_EQ(Count(b.Log(), "refused"), refusedB) << b.Log();
    EXPECT_EQ(Count(a.Log(), "refused"), refusedA) << a.Log();
    EXPECT_EQ(Count(b.Log(), "|UI: Activating dialog Staging\n"), 1u) << "B was pulled back into the lobby";
    int exitCode = -1;
    EXPECT_FALSE(a.game->WaitForExit(100, exitCode));
    EXPECT_FALSE(b.game->WaitForExit(100, exitCode));
    EXPECT_EQ(a.Log().find("Fatal"), std::string::npos);
    EXPECT_EQ(b.Log().find("Fatal"), std::string::npos);
}

} // namespace
