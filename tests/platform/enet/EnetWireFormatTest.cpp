// The ENet transport's wire format: the bytes of a datagram and of each message, round trips through the
// readers, texts cut to 255 bytes, and every message cut short refused by its reader.
#include "platform/enet/EnetWireFormat.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using namespace platform::enetwire;

namespace {

ApplicationId TestApplication() {
    ApplicationId id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(0xA0 + i);
    return id;
}

PeerPlayerInfo Player(PeerId id, const std::string& name, const std::string& data, bool host) {
    PeerPlayerInfo player;
    player.id = id;
    player.name = name;
    player.data = data;
    player.isHost = host;
    return player;
}

TEST(EnetWireFormat, AnAnswerIsMagicApplicationInstancePortAndName) {
    std::vector<uint8_t> answer = AnswerDatagram(TestApplication(), 0x1122334455667788ull, 52973, "Coast");
    std::vector<uint8_t> expected = {'K', 'V', 'A', '1'};
    for (uint8_t b : TestApplication())
        expected.push_back(b);
    const std::vector<uint8_t> rest = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                                       0xED, 0xCE, 5,    'C',  'o',  'a',  's',  't'};
    expected.insert(expected.end(), rest.begin(), rest.end());
    ASSERT_EQ(answer, expected);

    ASSERT_TRUE(IsSearchDatagram(answer.data(), answer.size()));
    EXPECT_FALSE(IsQuery(answer.data()));
    ByteReader in(answer.data(), answer.size());
    ApplicationId application{};
    FoundSession found;
    ASSERT_TRUE(ReadSearchApplication(in, application));
    EXPECT_EQ(application, TestApplication());
    ASSERT_TRUE(ReadAnswer(in, found));
    EXPECT_EQ(found.instanceId, 0x1122334455667788ull);
    EXPECT_EQ(found.address.port, 52973);
    EXPECT_EQ(found.sessionName, "Coast");

    std::vector<uint8_t> query = QueryDatagram(TestApplication());
    ASSERT_EQ(query.size(), 20u);
    EXPECT_TRUE(IsSearchDatagram(query.data(), query.size()));
    EXPECT_TRUE(IsQuery(query.data()));
    const uint8_t enet[4] = {'K', 'V', 'Q', '2'};
    EXPECT_FALSE(IsSearchDatagram(enet, sizeof enet));
    EXPECT_FALSE(IsSearchDatagram(query.data(), 3));
}

TEST(EnetWireFormat, TextsTravelCutTo255Bytes) {
    std::string longName(300, 'x');
    std::vector<uint8_t> hello = HelloMessage(TestApplication(), longName, "");
    ASSERT_EQ(hello.size(), 1u + 16u + 1u + 255u + 1u);
    EXPECT_EQ(hello[0], kHello);
    EXPECT_EQ(hello[17], 255);
    ByteReader in(hello.data() + 1, hello.size() - 1);
    ApplicationId application{};
    PeerPlayerInfo joiner;
    ASSERT_TRUE(ReadHello(in, application, joiner));
    EXPECT_EQ(joiner.name, std::string(255, 'x'));
    EXPECT_EQ(joiner.name, ClipText(longName));
    EXPECT_TRUE(joiner.data.empty());
}

TEST(EnetWireFormat, AWelcomeCarriesTheRosterAndMarksTheJoinerAndTheHost) {
    std::map<PeerId, PeerPlayerInfo> roster = {{7, Player(7, "Hana", "h", true)},
                                               {9, Player(9, "Ivo", "", false)}};
    std::vector<uint8_t> welcome = WelcomeMessage(9, 7, roster);
    EXPECT_EQ(welcome[0], kWelcome);
    ByteReader in(welcome.data() + 1, welcome.size() - 1);
    PeerId joiner = 0, host = 0;
    std::vector<PeerPlayerInfo> players;
    ASSERT_TRUE(ReadWelcome(in, joiner, host, players));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(joiner, 9u);
    EXPECT_EQ(host, 7u);
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].name, "Hana");
    EXPECT_EQ(players[0].data, "h");
    EXPECT_TRUE(players[0].isHost);
    EXPECT_FALSE(players[0].isLocal);
    EXPECT_EQ(players[1].name, "Ivo");
    EXPECT_TRUE(players[1].isLocal);
    EXPECT_FALSE(players[1].isHost);
}

TEST(EnetWireFormat, DataMessagesNameTheirPlayerBeforeThePayload) {
    const uint8_t payload[3] = {1, 2, 3};
    EXPECT_EQ(HostDataMessage(0x01020304, payload, 3), (std::vector<uint8_t>{kData, 4, 3, 2, 1, 1, 2, 3}));
    EXPECT_EQ(MemberDataMessage(0, 3, payload, 3), (std::vector<uint8_t>{kData, 0, 0, 0, 0, 3, 1, 2, 3}));
    EXPECT_EQ(RemoveMessage(5), (std::vector<uint8_t>{kRemove, 5, 0, 0, 0}));
    EXPECT_EQ(RefuseMessage(kRefuseFull), (std::vector<uint8_t>{kRefuse, kRefuseFull}));
    EXPECT_EQ(EndMessage(), (std::vector<uint8_t>{kEnd}));

    std::vector<uint8_t> add = AddMessage(Player(12, "Jon", "d", false));
    ByteReader in(add.data() + 1, add.size() - 1);
    PeerPlayerInfo player;
    ASSERT_TRUE(ReadPlayer(in, player));
    EXPECT_EQ(player.id, 12u);
    EXPECT_EQ(player.name, "Jon");
    EXPECT_EQ(player.data, "d");
    EXPECT_FALSE(player.isHost);
}

TEST(EnetWireFormat, EveryMessageCutShortIsRefused) {
    std::map<PeerId, PeerPlayerInfo> roster = {{7, Player(7, "Hana", "h", true)},
                                               {9, Player(9, "Ivo", "", false)}};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes; // without the type byte, or the whole datagram for the answer
        std::function<bool(ByteReader&)> read;
    };
    std::vector<uint8_t> answer = AnswerDatagram(TestApplication(), 3, 4, "Coast");
    std::vector<uint8_t> hello = HelloMessage(TestApplication(), "Ivo", "data");
    std::vector<uint8_t> welcome = WelcomeMessage(9, 7, roster);
    std::vector<uint8_t> add = AddMessage(Player(12, "Jon", "d", false));
    const std::vector<Case> cases = {
        {"answer", answer,
         [](ByteReader& in) {
             ApplicationId application{};
             FoundSession found;
             return ReadSearchApplication(in, application) && ReadAnswer(in, found);
         }},
        {"hello",
         {hello.begin() + 1, hello.end()},
         [](ByteReader& in) {
             ApplicationId application{};
             PeerPlayerInfo joiner;
             return ReadHello(in, application, joiner);
         }},
        {"welcome",
         {welcome.begin() + 1, welcome.end()},
         [](ByteReader& in) {
             PeerId joiner = 0, host = 0;
             std::vector<PeerPlayerInfo> players;
             return ReadWelcome(in, joiner, host, players);
         }},
        {"add",
         {add.begin() + 1, add.end()},
         [](ByteReader& in) {
             PeerPlayerInfo player;
             return ReadPlayer(in, player);
         }},
    };
    for (const Case& c : cases) {
        ByteReader whole(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(c.read(whole)) << c.name;
        for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
            ByteReader in(c.bytes.data(), cut);
            EXPECT_FALSE(c.read(in)) << c.name << " cut to " << cut;
        }
    }
}

} // namespace
