// The player messages 0x0601-0x0605 and the session's player joined and left, on the scripted transport
// feeding a real session: the host's list byte for byte and read back on a client; tables of hostile
// packets (short, wrong sender, counts, seats, indices and values out of range, texts filling their field)
// against the effect or nothing changed and one log line; status, chat and the kill credit.
#include "battlefield/mission/ScoringGroup.h"
#include "engine/core/MemoryManager.h"
#include "game/player/PlayerMessages.h"
#include "tests/support/engine/ScriptedSession.h"
#include "tests/support/files/Files.h"
#include "tests/support/game/PlayerFixtures.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kHostId = ScriptedSession::kHostId;
constexpr uint32_t kClientId = ScriptedSession::kClientId;
constexpr uint32_t kStrangerId = 0x300;
// A player of the session that no list names.
constexpr uint32_t kUnlistedId = 0x400;

struct ListEntry {
    uint32_t id;
    std::string name;
    int seat;
    uint32_t colour = 0xFF112233;
    uint8_t ready = 0;
};

std::vector<uint8_t> Header(int id, int size) {
    std::vector<uint8_t> bytes(size, 0);
    NetPutU16(bytes.data(), static_cast<uint32_t>(id));
    return bytes;
}

std::vector<uint8_t> List(int count, int seats, const std::vector<ListEntry>& entries) {
    std::vector<uint8_t> bytes = Header(MSG_PLAYER_LIST, kPlayerListSize);
    bytes[6] = static_cast<uint8_t>(count);
    bytes[7] = static_cast<uint8_t>(seats);
    for (size_t i = 0; i < entries.size() && i < 4; ++i) {
        uint8_t* e = bytes.data() + 8 + 35 * i;
        NetPutU32(e, entries[i].id);
        std::memcpy(e + 4, entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 24));
        e[28] = entries[i].ready;
        e[29] = 1;
        e[30] = static_cast<uint8_t>(entries[i].seat);
        NetPutU32(e + 31, entries[i].colour);
    }
    return bytes;
}

void PutFloat(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    NetPutU32(at, bits);
}

std::vector<uint8_t> Status(int index, float fraction, int score, float pitch, float yaw) {
    std::vector<uint8_t> bytes = Header(MSG_PLAYER_STATUS, kPlayerStatusSize);
    NetPutU32(bytes.data() + 6, static_cast<uint32_t>(index));
    PutFloat(bytes.data() + 10, fraction);
    NetPutU32(bytes.data() + 14, static_cast<uint32_t>(score));
    PutFloat(bytes.data() + 18, pitch);
    PutFloat(bytes.data() + 22, yaw);
    return bytes;
}

std::vector<uint8_t> Chat(const std::string& text) {
    std::vector<uint8_t> bytes = Header(MSG_PLAYER_CHAT, kPlayerChatSize);
    std::memcpy(bytes.data() + 6, text.data(), std::min<size_t>(text.size(), 64));
    return bytes;
}

std::vector<uint8_t> Kill(int index) {
    std::vector<uint8_t> bytes = Header(MSG_PLAYER_KILL, kPlayerKillSize);
    bytes[6] = static_cast<uint8_t>(index);
    return bytes;
}

// The list a host of Hana and Ivo sends once the game starts: both seated, unused entries seat -1.
std::vector<uint8_t> HostList() {
    std::vector<uint8_t> bytes = List(2, 2,
                                      {{kHostId, "Hana", 0, PlayerManager::kColours[0]},
                                       {kClientId, "Ivo", 1, PlayerManager::kColours[1]}});
    for (int i = 2; i < 4; ++i) {
        bytes[8 + 35 * i + 29] = 0;
        bytes[8 + 35 * i + 30] = 0xFF;
    }
    return bytes;
}

float Float(const std::vector<uint8_t>& bytes, int at) {
    uint32_t bits = NetGetU32(bytes.data() + at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class PlayerMessageTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        PlayerTest::SetUp();
        WriteText("Scoring.ini",
                  "[ScoringGroup]\r\nname = None\r\nicon = None\r\nposition = 0\r\npoints = 0\r\n"
                  "[ScoringGroup]\r\nname = Fighters\r\nicon = ScoreFighters\r\nposition = 1\r\n"
                  "points = 200\r\n");
    }
    void TearDown() override {
        PlayerTest::TearDown();
        net.End();
        _MemShutdown();
    }
    void StartAsHost() {
        net.Host();
        Start();
        net.Update();
    }
    // A client of Hana's session, told the list Hana, Ivo (this machine) on two seats.
    void StartAsClient() {
        net.Join();
        ScriptedSession::Peer()->AddPlayer(kStrangerId, "Zed", "10.0.0.3", false, false);
        Start();
        Deliver(kHostId, List(2, 2, {{kHostId, "Hana", 0, 0xFFE32500}, {kClientId, "Ivo", 1, 0xFFF3D900}}));
        ASSERT_EQ(players->GetLocalPlayerIndex(), 1);
    }
    void Deliver(uint32_t sender, const std::vector<uint8_t>& bytes) {
        net.Receive(sender, bytes);
        net.Update();
    }
    // What a client holds of the players and seats, to tell a refused packet from an obeyed one.
    std::string State() const {
        std::string s = std::to_string(players->GetPlayerCount()) + "/" +
                        std::to_string(players->GetSeatCount()) + " local " +
                        std::to_string(players->GetLocalPlayerIndex()) + "," +
                        std::to_string(players->GetLocalSeatIndex());
        for (int i = 0; i < PlayerManager::kMaxPlayers; ++i) {
            const PlayerEntry& p = players->GetPlayer(i);
            s += " [" + std::string(p.name) + " " + std::to_string(p.networkId) + " s" +
                 std::to_string(p.seat) + " " + std::to_string(p.score) + " " +
                 std::to_string(p.healthFraction) + " k" + std::to_string(p.kills[1]) + "]";
        }
        for (int i = 0; i < players->GetSeatCount(); ++i)
            s += " (" + std::to_string(players->GetSeat(i).player) + " " +
                 std::to_string(players->GetSeat(i).pitch) + " " + std::to_string(players->GetSeat(i).yaw) +
                 ")";
        return s;
    }
    // Log lines of packets refused here or dropped at dispatch for their length.
    static int Refusals() { return LinesContaining("refused") + LinesContaining("shorter than"); }
    ScriptedSession net;
};

TEST_F(PlayerMessageTest, TheHostListsWhoJoinsAndSendsTheListByteForByte) {
    StartAsHost();
    ASSERT_EQ(players->GetPlayerCount(), 2);
    EXPECT_STREQ(players->GetPlayer(0).name, "Hana");
    EXPECT_STREQ(players->GetPlayer(1).name, "Ivo");
    EXPECT_EQ(players->GetPlayer(1).networkId, kClientId);
    EXPECT_EQ(players->GetPlayer(0).colour, PlayerManager::kColours[0]);
    EXPECT_EQ(players->GetPlayer(1).colour, PlayerManager::kColours[1]);
    players->StartHostGame();
    const auto lists = ScriptedSession::SentPackets(kClientId, MSG_PLAYER_LIST);
    ASSERT_FALSE(lists.empty());
    const std::vector<uint8_t>& list = lists.back();
    ASSERT_EQ(list.size(), static_cast<size_t>(kPlayerListSize));
    EXPECT_EQ(list[6], 2);
    EXPECT_EQ(list[7], 2);
    const uint8_t* ivo = list.data() + 8 + 35;
    EXPECT_EQ(NetGetU32(ivo), kClientId);
    EXPECT_STREQ(reinterpret_cast<const char*>(ivo + 4), "Ivo");
    EXPECT_EQ(ivo[29], 1);
    EXPECT_EQ(static_cast<int8_t>(ivo[30]), 1);
    EXPECT_EQ(NetGetU32(ivo + 31), PlayerManager::kColours[1]);
    const uint8_t* empty = list.data() + 8 + 35 * 2;
    EXPECT_EQ(static_cast<int8_t>(empty[30]), -1);
    EXPECT_EQ(NetGetU32(empty), 0u);
    EXPECT_EQ(hud.panelNames, (std::vector<std::string>{"Hana", "Ivo"}));
    EXPECT_TRUE(LoggedLine("Host sending list of players:"));
    EXPECT_TRUE(LoggedLine("1: Ivo"));

    // The whole packet is what a client reads back below (AClientReadsTheHostsList).
    const std::vector<uint8_t> expected = HostList();
    EXPECT_EQ(std::vector<uint8_t>(list.begin() + 6, list.end()),
              std::vector<uint8_t>(expected.begin() + 6, expected.end()))
        << "the payload; the header holds the reliable sequence";
}

TEST_F(PlayerMessageTest, AClientReadsTheHostsList) {
    net.Join();
    Start();
    Deliver(kHostId, HostList());
    EXPECT_EQ(players->GetPlayerCount(), 2);
    EXPECT_EQ(players->GetSeatCount(), 2);
    EXPECT_EQ(players->GetLocalPlayerIndex(), 1);
    EXPECT_EQ(players->GetLocalSeatIndex(), 1);
    EXPECT_EQ(players->GetSeat(0).player, 0);
    EXPECT_EQ(players->GetSeat(1).player, 1);
    EXPECT_EQ(players->GetPlayer(1).colour, PlayerManager::kColours[1]);
    EXPECT_EQ(players->GetPlayer(0).networkId, kHostId);
    EXPECT_EQ(players->GetPlayer(0).connected, 1);
    EXPECT_EQ(hud.panelNames, (std::vector<std::string>{"Hana", "Ivo"}));
    EXPECT_EQ(players->GetPlayer(1).hudSlot, 1);
    EXPECT_TRUE(LoggedLine("1: Ivo"));
}

TEST_F(PlayerMessageTest, TheHostTakesFourPlayersAtMostAndShiftsTheListWhenOneLeaves) {
    StartAsHost();
    auto* peer = ScriptedSession::Peer();
    peer->AddPlayer(0x300, "Cy", "", false, false);
    peer->AddPlayer(0x400, "Di", "", false, false);
    peer->AddPlayer(0x500, "Ed", "", false, false);
    net.Update();
    ASSERT_EQ(players->GetPlayerCount(), 4);
    EXPECT_EQ(players->FindPlayerById(0x500), -1);
    EXPECT_EQ(players->GetPlayer(3).colour, PlayerManager::kColours[3]);

    // An unlisted player leaving changes nothing and sends nothing.
    const int listsBefore = ScriptedSession::SentTo(0x300, MSG_PLAYER_LIST);
    peer->RemovePlayer(0x500);
    net.Update();
    EXPECT_EQ(players->GetPlayerCount(), 4);
    EXPECT_EQ(ScriptedSession::SentTo(0x300, MSG_PLAYER_LIST), listsBefore);
    EXPECT_FALSE(LogContains("Deleting player"));

    peer->RemovePlayer(kClientId);
    net.Update();
    ASSERT_EQ(players->GetPlayerCount(), 3);
    EXPECT_TRUE(LoggedLine("Deleting player 'Ivo'"));
    EXPECT_STREQ(players->GetPlayer(1).name, "Cy");
    EXPECT_STREQ(players->GetPlayer(2).name, "Di");
    EXPECT_EQ(players->GetPlayer(3).networkId, 0u);
    EXPECT_STREQ(players->GetPlayer(3).name, "");
    EXPECT_EQ(ScriptedSession::SentTo(0x300, MSG_PLAYER_LIST), listsBefore + 1);
    EXPECT_EQ(players->GetLocalPlayerIndex(), -1) << "no host game started yet";
}

TEST_F(PlayerMessageTest, AClientTakesTheListFromTheHostAloneAndChecksItsCountsAndSeats) {
    StartAsClient();
    const std::vector<ListEntry> two = {{kHostId, "Hana", 0}, {kClientId, "Ivo", 1}};
    struct Case {
        const char* what;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        bool obeyed;
    };
    const Case cases[] = {
        {"one byte short", kHostId, Short(List(1, 1, {{kClientId, "Ivo", 0}})), false},
        {"from the client itself", kClientId, List(1, 1, {{kClientId, "Ivo", 0}}), false},
        {"from a session player", kStrangerId, List(1, 1, {{kClientId, "Ivo", 0}}), false},
        {"count -1", kHostId, List(-1, 2, two), false},
        {"count 5", kHostId, List(5, 2, two), false},
        {"seat count -1", kHostId, List(2, -1, two), false},
        {"seat count 5", kHostId, List(2, 5, two), false},
        {"seat = seat count", kHostId, List(2, 2, {{kHostId, "Hana", 0}, {kClientId, "Ivo", 2}}), false},
        {"seat 7", kHostId, List(2, 4, {{kHostId, "Hana", 7}, {kClientId, "Ivo", 1}}), false},
        {"seat -2", kHostId, List(2, 2, {{kHostId, "Hana", -2}, {kClientId, "Ivo", 1}}), false},
        {"seat -1", kHostId, List(2, 1, {{kHostId, "Hana", 0}, {kClientId, "Ivo", -1}}), true},
        {"count 4", kHostId,
         List(4, 4, {{kHostId, "Hana", 0}, {kClientId, "Ivo", 1}, {0x300, "Zed", 2}, {0x400, "Di", 3}}),
         true},
        {"count 0", kHostId, List(0, 0, {}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver(kHostId, List(2, 2, two));
        const std::string before = State();
        LogLines().clear();
        Deliver(c.sender, c.bytes);
        if (c.obeyed) {
            EXPECT_NE(State(), before);
        } else {
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Refusals(), 1);
        }
    }
    // Obeyed cases read as the list says.
    Deliver(kHostId, List(2, 1, {{kHostId, "Hana", 0}, {kClientId, "Ivo", -1}}));
    EXPECT_EQ(players->GetLocalPlayerIndex(), 1);
    EXPECT_EQ(players->GetLocalSeatIndex(), -1);
    Deliver(kHostId, List(1, 1, {{kHostId, "Hana", 0}}));
    EXPECT_EQ(players->GetLocalPlayerIndex(), -1) << "a client missing from the list has no player";
    EXPECT_EQ(players->GetLocalSeatIndex(), -1);
    // A name filling its field ends inside the entry.
    Deliver(kHostId, List(1, 1, {{kClientId, std::string(24, 'N'), 0}}));
    EXPECT_EQ(std::string(players->GetPlayer(0).name), std::string(24, 'N'));
    EXPECT_EQ(players->GetLocalPlayerIndex(), 0);
}

TEST_F(PlayerMessageTest, AStatusCountsOnlyForTheSendersOwnEntryAndFiniteValues) {
    StartAsClient();
    ScriptedSession::Peer()->AddPlayer(kUnlistedId, "Uma", "10.0.0.4", false, false);
    const std::vector<ListEntry> three = {
        {kHostId, "Hana", 0}, {kClientId, "Ivo", 1}, {kStrangerId, "Zed", 2}};
    struct Case {
        const char* what;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        bool obeyed;
    };
    const Case cases[] = {
        {"the host's own", kHostId, Status(0, 0.5f, 120, 10, 20), true},
        {"another player's own", kStrangerId, Status(2, 0.25f, 40, -5, 90), true},
        {"one byte short", kHostId, Short(Status(0, 0.5f, 120, 10, 20)), false},
        {"index -1", kHostId, Status(-1, 0.5f, 120, 10, 20), false},
        {"index = player count", kHostId, Status(3, 0.5f, 120, 10, 20), false},
        {"stale index naming another", kStrangerId, Status(0, 0.5f, 120, 10, 20), false},
        {"naming the local player", kHostId, Status(1, 0.5f, 120, 10, 20), false},
        {"own loopback", kClientId, Status(1, 0.5f, 120, 10, 20), false},
        {"from a session player not listed", kUnlistedId, Status(2, 0.5f, 120, 10, 20), false},
        {"NaN pitch", kHostId, Status(0, 0.5f, 120, kNaN, 20), false},
        {"infinite yaw", kHostId, Status(0, 0.5f, 120, 10, -kInf), false},
        {"NaN fraction", kHostId, Status(0, kNaN, 120, 10, 20), false},
        {"infinite fraction", kHostId, Status(0, kInf, 120, 10, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver(kHostId, List(3, 3, three));
        for (int s = 0; s < 3; ++s)
            players->GetSeat(s).pitch = players->GetSeat(s).yaw = 0;
        for (int p = 0; p < 3; ++p)
            players->GetPlayer(p).score = 0, players->GetPlayer(p).healthFraction = 0;
        const std::string before = State();
        LogLines().clear();
        hud.scores.clear();
        Deliver(c.sender, c.bytes);
        if (c.obeyed) {
            EXPECT_NE(State(), before);
            ASSERT_EQ(hud.scores.size(), 1u);
        } else {
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Refusals(), 1);
            EXPECT_TRUE(hud.scores.empty());
        }
    }
    Deliver(kStrangerId, Status(2, 0.25f, 40, -5, 90));
    EXPECT_EQ(players->GetPlayer(2).score, 40);
    EXPECT_FLOAT_EQ(players->GetPlayer(2).healthFraction, 0.25f);
    EXPECT_FLOAT_EQ(players->GetSeat(2).pitch, -5);
    EXPECT_FLOAT_EQ(players->GetSeat(2).yaw, 90);
    EXPECT_EQ(hud.scores.back().slot, players->GetPlayer(2).hudSlot);
    EXPECT_EQ(hud.scores.back().score, 40);
}

TEST_F(PlayerMessageTest, SendStatusWithAndWithoutAMissionHealthOrPlayer) {
    StartAsClient();
    players->GetSeat(1).pitch = 12;
    players->GetSeat(1).yaw = -30;
    struct Case {
        const char* what;
        std::vector<ListEntry> list;
        float health;
        int index;
        float fraction;
        float pitch;
    };
    const Case cases[] = {
        {"seated, no mission: out of 100", {{kHostId, "Hana", 0}, {kClientId, "Ivo", 1}}, 50, 1, 0.5f, 12},
        {"health 0", {{kHostId, "Hana", 0}, {kClientId, "Ivo", 1}}, 0, 1, 0, 12},
        {"no seat", {{kHostId, "Hana", 0}, {kClientId, "Ivo", -1}}, 50, 1, 0.5f, 0},
        {"no local player", {{kHostId, "Hana", 0}}, 50, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver(kHostId, List(static_cast<int>(c.list.size()), 2, c.list));
        players->GetSeat(1).pitch = 12;
        if (players->LocalPlayer()) {
            players->LocalPlayer()->health = c.health;
            players->LocalPlayer()->score = 7;
        }
        const int before = ScriptedSession::SentTo(0, MSG_PLAYER_STATUS);
        players->SendStatus();
        auto sent = ScriptedSession::SentPackets(0, MSG_PLAYER_STATUS);
        ASSERT_EQ(static_cast<int>(sent.size()), before + 1);
        const auto& bytes = sent.back();
        ASSERT_EQ(bytes.size(), static_cast<size_t>(kPlayerStatusSize));
        EXPECT_EQ(static_cast<int32_t>(NetGetU32(bytes.data() + 6)), c.index);
        EXPECT_FLOAT_EQ(Float(bytes, 10), c.fraction);
        EXPECT_EQ(static_cast<int32_t>(NetGetU32(bytes.data() + 14)), c.index >= 0 ? 7 : 0);
        EXPECT_FLOAT_EQ(Float(bytes, 18), c.pitch);
    }
    // Points in a networked game go out at once.
    Deliver(kHostId, List(2, 2, {{kHostId, "Hana", 0}, {kClientId, "Ivo", 1}}));
    const int before = ScriptedSession::SentTo(0, MSG_PLAYER_STATUS);
    players->AddPoints(5);
    EXPECT_EQ(ScriptedSession::SentTo(0, MSG_PLAYER_STATUS), before + 1);
}

TEST_F(PlayerMessageTest, ChatLinesComeFromListedPlayersAndEndInsideTheirField) {
    StartAsClient();
    struct Case {
        const char* what;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        std::string line; // empty: refused
    };
    const Case cases[] = {
        {"from the host", kHostId, Chat("hello"), "Hana: hello"},
        {"own loopback", kClientId, Chat("mine"), "Ivo: mine"},
        {"filling the field", kHostId, Chat(std::string(64, 'A')), "Hana: " + std::string(63, 'A')},
        {"from a session player not listed", kStrangerId, Chat("hi"), ""},
        {"one byte short", kHostId, Short(Chat("hi")), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hud.messages.clear();
        LogLines().clear();
        Deliver(c.sender, c.bytes);
        if (c.line.empty()) {
            EXPECT_TRUE(hud.messages.empty());
            EXPECT_EQ(Refusals(), 1);
        } else {
            EXPECT_EQ(hud.messages, std::vector<std::string>{c.line});
        }
    }
    const int before = ScriptedSession::SentTo(kHostId, MSG_PLAYER_CHAT);
    players->SendChat("over");
    auto sent = ScriptedSession::SentPackets(kHostId, MSG_PLAYER_CHAT);
    ASSERT_EQ(static_cast<int>(sent.size()), before + 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(sent.back().data() + 6), "over");
}

TEST_F(PlayerMessageTest, TheKillCreditReachesTheKillerAloneAndAClientTakesItFromTheHost) {
    StartAsClient();
    struct Case {
        const char* what;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        bool obeyed;
    };
    const Case cases[] = {
        {"from the host", kHostId, Kill(1), true},
        {"one byte short", kHostId, Short(Kill(1)), false},
        {"from the client itself", kClientId, Kill(1), false},
        {"from a session player", kStrangerId, Kill(1), false},
        {"group = count", kHostId, Kill(2), false},
        {"group 255", kHostId, Kill(255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = State();
        LogLines().clear();
        Deliver(c.sender, c.bytes);
        if (c.obeyed) {
            EXPECT_EQ(players->LocalPlayer()->kills[1], 1);
            EXPECT_EQ(players->LocalPlayer()->score, 200);
        } else {
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Refusals(), 1);
        }
    }
}

TEST_F(PlayerMessageTest, TheHostCreditsItsCopyAndTellsTheKillerOnly) {
    StartAsHost();
    players->StartHostGame();
    ScoringGroup* fighters = players->FindScoringGroup("Fighters");
    ASSERT_NE(fighters, nullptr);
    players->CreditKill(fighters, kClientId);
    EXPECT_EQ(players->GetPlayer(1).kills[1], 1);
    EXPECT_EQ(players->GetPlayer(1).score, 200);
    EXPECT_EQ(players->GetPlayer(0).score, 0);
    const auto kills = ScriptedSession::SentPackets(kClientId, MSG_PLAYER_KILL);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].size(), static_cast<size_t>(kPlayerKillSize));
    EXPECT_EQ(kills[0][6], 1);
    EXPECT_EQ(ScriptedSession::SentTo(0, MSG_PLAYER_KILL), 0);
    // The host's own kills go to nobody.
    players->CreditKill(fighters, 0);
    players->CreditKill(fighters, kHostId);
    EXPECT_EQ(ScriptedSession::SentTo(kHostId, MSG_PLAYER_KILL), 0);
    EXPECT_EQ(players->GetPlayer(0).kills[1], 2);
    // The host obeys neither a list nor a kill credit.
    const std::string before = State();
    LogLines().clear();
    Deliver(kClientId, List(1, 1, {{kClientId, "Ivo", 0}}));
    Deliver(kClientId, Kill(1));
    Deliver(kHostId, Kill(1));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Refusals(), 3);
}

} // namespace
