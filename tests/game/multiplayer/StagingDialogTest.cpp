// The network screens and the lobby made by the front end's factory from the sample dialog files, with a
// mission manager of fixture missions, a real player manager and a session on the scripted transport:
// hostile lobby packets against the effect or one log line; the host's choices and their clamps; ready,
// kick, chat lines, the checksum test; the connection screens' flow and the join's polling.
#include "game/multiplayer/StagingDialog.h"
#include "battlefield/environment/Sky.h"
#include "engine/core/Settings.h"
#include "engine/text/TextObject.h"
#include "game/frontend/FrontEnd.h"
#include "game/multiplayer/ConnectingDialog.h"
#include "game/multiplayer/ConnectionTypeDialog.h"
#include "game/multiplayer/LobbyMessages.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerMessages.h"
#include "platform/input/KeyCodes.h"
#include "tests/game/missions/MissionTestBase.h"
#include "tests/support/files/Files.h"
#include "tests/support/game/FrontEndFixtures.h"

#include <cfloat>
#include <sstream>

namespace {

using missiontest::MissionHeader;
using missiontest::Wave;

constexpr uint32_t kStagingHostId = ScriptedSession::kHostId;
constexpr uint32_t kStagingClientId = ScriptedSession::kClientId;
constexpr uint32_t kStagingStrangerId = 0x300;

std::vector<uint8_t> Packet(int id, int size) {
    std::vector<uint8_t> bytes(size, 0);
    NetPutU16(bytes.data(), static_cast<uint32_t>(id));
    return bytes;
}

std::vector<uint8_t> Text(int id, int size, const std::string& text) {
    std::vector<uint8_t> bytes = Packet(id, size);
    std::memcpy(bytes.data() + 6, text.data(), std::min<size_t>(text.size(), size - 6));
    return bytes;
}

std::vector<uint8_t> Ints(int id, int size, std::initializer_list<int> values) {
    std::vector<uint8_t> bytes = Packet(id, size);
    int at = 6;
    for (int v : values) {
        NetPutU32(bytes.data() + at, static_cast<uint32_t>(v));
        at += 4;
    }
    return bytes;
}

std::vector<uint8_t> Ready(int flag) {
    std::vector<uint8_t> bytes = Packet(MSG_LOBBY_READY, kLobbyReadySize);
    bytes[6] = static_cast<uint8_t>(flag);
    return bytes;
}

class StagingDialogTest : public missiontest::MissionTestBase {
protected:
    void TearDown() override {
        playerManager.reset();
        MissionTestBase::TearDown();
    }
    // Two missions on difficulties 0 and 1, three on difficulty 2.
    void Make(bool host) {
        host ? Host() : Join();
        ScriptedSession::Peer()->AddPlayer(kStagingStrangerId, "Zed", "10.0.0.3", false, false);
        for (int d = 0; d < MissionManager::kDifficultyCount; ++d) {
            std::string text;
            for (int i = 0; i < (d == 2 ? 3 : 2); ++i) {
                char name[40]; // room for any two ints
                std::snprintf(name, sizeof name, "D%d Mission %d", d, i + 1);
                text += MissionHeader(name) + Wave("time = 30\r\n");
            }
            WriteText(kMissionFiles[d], text);
            WriteText(kSpecialMissionFiles[d], "");
        }
        playerManager = std::make_unique<PlayerManager>();
        BuildManagers(true, CreateFrontEndDialog);
        // The list as the host keeps it: Hana, Ivo.
        playerManager->SetPlayerCount(2);
        PlayerEntry& hana = playerManager->GetPlayer(0);
        hana.networkId = kStagingHostId;
        std::snprintf(hana.name, sizeof hana.name, "Hana");
        hana.colour = 0xFFE32500;
        PlayerEntry& ivo = playerManager->GetPlayer(1);
        ivo.networkId = kStagingClientId;
        std::snprintf(ivo.name, sizeof ivo.name, "Ivo");
        ivo.colour = 0xFFF3D900;
        UpdateSession();
        staging = dynamic_cast<StagingDialog*>(ui->FindDialog("Staging"));
        ASSERT_NE(staging, nullptr);
        ASSERT_EQ(game->GetStagingDialog(), staging);
    }
    void Deliver(uint32_t sender, const std::vector<uint8_t>& bytes) {
        net.Receive(sender, bytes);
        UpdateSession();
    }
    UIControl* Control(const char* name) const { return ui->FindActiveControl(name); }
    std::string Caption(const char* name) const {
        UIControl* control = ui->FindActiveControl(name);
        return control && control->text ? control->text->GetText() : "<none>";
    }
    void Click(const char* name, int button = 0) {
        UIControl* control = Control(name);
        ASSERT_NE(control, nullptr) << name;
        ui->Click(control, button);
    }
    void Open(const char* name) { ASSERT_TRUE(ui->ActivateDialog(name, false)); }
    static int Refusals() { return LinesContaining("refused") + LinesContaining("shorter than"); }
    std::string State() const {
        std::ostringstream out;
        out << staging->GetLobbyMission() << '/' << staging->GetLobbySky() << '/'
            << staging->GetLobbyDifficulty() << '/' << missions->GetDifficulty() << " chat "
            << staging->GetChatLineCount() << " ready " << int(playerManager->GetPlayer(0).lobbyReady)
            << int(playerManager->GetPlayer(1).lobbyReady) << ' ' << ActiveDialog() << ' ' << Caption("Month")
            << '|' << Caption("difficulty");
        return out.str();
    }

    // The session's own ids (a player joined, a player left, the session ended) are made on this machine
    // alone: from the network, whoever sends them and however long, they are dropped at the session with one
    // log line, and the lobby, the list and the session stay as they were.
    void ExpectSystemIdsFromTheNetworkDropped() {
        auto snapshot = [this] {
            return State() + " players " + std::to_string(playerManager->GetPlayerCount()) +
                   (g_netSession->IsHost() ? " host" : "") + (g_netSession->IsClient() ? " client" : "");
        };
        for (int id : {MSG_PLAYER_CREATED, MSG_PLAYER_DESTROYED, MSG_SESSION_TERMINATED})
            for (uint32_t sender : {kStagingHostId, kStagingClientId, kStagingStrangerId})
                for (int size : {kNetSystemMessageSize - 1, kNetSystemMessageSize}) {
                    SCOPED_TRACE(testing::Message() << std::hex << id << " from " << sender << std::dec
                                                    << ", " << size << " bytes");
                    // Where a local one carries its player's record: bytes that would be a pointer.
                    std::vector<uint8_t> bytes = Packet(id, size);
                    std::fill(bytes.begin() + 6, bytes.end(), 0x41);
                    const std::string before = snapshot();
                    LogLines().clear();
                    Deliver(sender, bytes);
                    EXPECT_EQ(snapshot(), before);
                    EXPECT_EQ(LinesContaining("dropped message 0xff0"), 1);
                }
    }

    std::unique_ptr<PlayerManager> playerManager;
    StagingDialog* staging = nullptr;
    LogCapture logCapture;
};

TEST_F(StagingDialogTest, AClientObeysTheHostAloneAndChecksTheSettings) {
    Make(false);
    Open("Staging");
    struct Case {
        const char* what;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        bool refused;
        std::string after; // the state after, when obeyed
    };
    const Case cases[] = {
        {"settings from the host", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {1, 3, 2}), false, ""},
        {"settings one byte short", kStagingHostId, Short(Ints(MSG_LOBBY_SETTINGS, 18, {1, 3, 2})), true, ""},
        {"settings from a client", kStagingClientId, Ints(MSG_LOBBY_SETTINGS, 18, {1, 3, 2}), true, ""},
        {"settings from a session player", kStagingStrangerId, Ints(MSG_LOBBY_SETTINGS, 18, {1, 3, 2}), true,
         ""},
        {"difficulty 3", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {0, 3, 3}), true, ""},
        {"difficulty -1", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {0, 3, -1}), true, ""},
        {"sky -1", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {0, -1, 1}), true, ""},
        {"sky 10", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {0, 10, 1}), true, ""},
        {"mission -1", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {-1, 0, 1}), true, ""},
        {"mission = count", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {2, 0, 1}), true, ""},
        {"ready from the host", kStagingHostId, Ready(1), true, ""},
        {"checksum from a session player", kStagingStrangerId, Ints(MSG_LOBBY_CHECKSUM, 18, {1, 2, 3}), true,
         ""},
        {"ready on a client", kStagingClientId, Ready(1), true, ""},
        {"checksum on a client", kStagingHostId, Ints(MSG_LOBBY_CHECKSUM, 18, {1, 2, 3}), true, ""},
        {"kick from a client", kStagingStrangerId, Text(MSG_LOBBY_KICK, 262, "go"), true, ""},
        {"kick looped back", kStagingClientId, Text(MSG_LOBBY_KICK, 262, "go"), true, ""},
        {"kick one byte short", kStagingHostId, Short(Text(MSG_LOBBY_KICK, 262, "go")), true, ""},
        {"chat from a session player not listed", kStagingStrangerId, Text(MSG_LOBBY_CHAT, 70, "hi"), true,
         ""},
        {"chat one byte short", kStagingHostId, Short(Text(MSG_LOBBY_CHAT, 70, "hi")), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver(kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {0, 0, 1}));
        const std::string before = State();
        LogLines().clear();
        Deliver(c.sender, c.bytes);
        if (c.refused) {
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Refusals(), 1);
        }
    }
    // The host's difficulty comes first: the mission names this machine's list of that difficulty.
    Deliver(kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {2, 4, 2}));
    EXPECT_EQ(missions->GetDifficulty(), 2);
    EXPECT_EQ(staging->GetLobbyMission(), 2);
    EXPECT_EQ(Caption("Month"), "D2 Mission 3");
    EXPECT_EQ(Caption("Time of Day"), Sky::Name(4));
    EXPECT_EQ(Caption("difficulty"), GetGameText(GameTextId::kDifficultyHard));
    // A mission past the list leaves the label (the difficulty is taken).
    LogLines().clear();
    Deliver(kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {2, 4, 0}));
    EXPECT_EQ(missions->GetDifficulty(), 0);
    EXPECT_EQ(staging->GetLobbyMission(), 2);
    EXPECT_EQ(Caption("Month"), "D2 Mission 3");
    EXPECT_EQ(Refusals(), 1);
    // A chat line: the name line once per run of lines from one sender, in the sender's colour.
    Deliver(kStagingHostId, Text(MSG_LOBBY_CHAT, 70, "hello"));
    Deliver(kStagingHostId, Text(MSG_LOBBY_CHAT, 70, std::string(64, 'A')));
    ASSERT_EQ(staging->GetChatLineCount(), 3);
    EXPECT_STREQ(staging->GetChatLine(0).text, "Hana:");
    EXPECT_STREQ(staging->GetChatLine(1).text, "hello");
    EXPECT_EQ(std::string(staging->GetChatLine(2).text), std::string(63, 'A'));
    EXPECT_EQ(staging->GetChatLine(2).colour, 0xFFE32500u);
    // This machine's own line comes back to it (the lobby chat loops back) under its own name.
    Deliver(kStagingClientId, Text(MSG_LOBBY_CHAT, 70, "mine"));
    ASSERT_EQ(staging->GetChatLineCount(), 5);
    EXPECT_STREQ(staging->GetChatLine(3).text, "Ivo:");
    EXPECT_STREQ(staging->GetChatLine(4).text, "mine");
    EXPECT_EQ(staging->GetChatLine(4).colour, 0xFFF3D900u);
    // The host's kick: leave the session for the error screen with the host's text.
    Deliver(kStagingHostId, Text(MSG_LOBBY_KICK, 262, std::string(256, 'K')));
    EXPECT_EQ(ActiveDialog(), "ErrorMsg");
    EXPECT_EQ(std::string(g_errorLine2), std::string(255, 'K'));
    EXPECT_STRCASEEQ(g_errorReturnDialog, "TcpIp");
    EXPECT_FALSE(g_netSession->IsClient());
    EXPECT_EQ(playerManager->GetPlayerCount(), 0);
}

TEST_F(StagingDialogTest, TheHostTakesReadyFromListedPlayersAndChecksTheirData) {
    Make(true);
    Open("Staging");
    int files = 0, bytes = 0;
    uint32_t checksum = 0;
    g_netSession->ComputeFileChecksum(&files, &checksum, &bytes);
    struct Case {
        const char* what;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        bool refused;
    };
    const Case cases[] = {
        {"ready one byte short", kStagingClientId, Short(Ready(1)), true},
        {"ready from a session player not listed", kStagingStrangerId, Ready(1), true},
        {"chat from a session player not listed", kStagingStrangerId, Text(MSG_LOBBY_CHAT, 70, "hi"), true},
        {"settings on the host", kStagingHostId, Ints(MSG_LOBBY_SETTINGS, 18, {1, 1, 1}), true},
        {"settings from a client", kStagingClientId, Ints(MSG_LOBBY_SETTINGS, 18, {1, 1, 1}), true},
        {"kick on the host", kStagingHostId, Text(MSG_LOBBY_KICK, 262, "go"), true},
        {"kick from a client", kStagingClientId, Text(MSG_LOBBY_KICK, 262, "go"), true},
        {"own checksum looped back", kStagingHostId, Ints(MSG_LOBBY_CHECKSUM, 18, {files + 1, bytes, 0}),
         true},
        {"checksum one byte short", kStagingClientId, Short(Ints(MSG_LOBBY_CHECKSUM, 18, {0, 0, 0})), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = State();
        const int kicks = ScriptedSession::SentTo(kStagingClientId, MSG_LOBBY_KICK);
        LogLines().clear();
        Deliver(c.sender, c.bytes);
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Refusals(), 1);
        EXPECT_EQ(ScriptedSession::SentTo(kStagingClientId, MSG_LOBBY_KICK), kicks);
    }
    // Ready from a listed client: its flag, and the list goes out.
    const int lists = ScriptedSession::SentTo(kStagingClientId, MSG_PLAYER_LIST);
    Deliver(kStagingClientId, Ready(5));
    EXPECT_EQ(playerManager->GetPlayer(1).lobbyReady, 1);
    EXPECT_EQ(ScriptedSession::SentTo(kStagingClientId, MSG_PLAYER_LIST), lists + 1);
    // Same data: nothing. One byte more: the log with the received numbers first, and the kick.
    Deliver(kStagingClientId, Ints(MSG_LOBBY_CHECKSUM, 18, {files, bytes, static_cast<int>(checksum)}));
    EXPECT_EQ(ScriptedSession::SentTo(kStagingClientId, MSG_LOBBY_KICK), 0);
    Deliver(kStagingClientId, Ints(MSG_LOBBY_CHECKSUM, 18, {files, bytes + 1, static_cast<int>(checksum)}));
    char line[200];
    std::snprintf(line, sizeof line, "numbytes is %d, should be %d;", bytes + 1, bytes);
    EXPECT_TRUE(LogContains(line));
    auto kicks = ScriptedSession::SentPackets(kStagingClientId, MSG_LOBBY_KICK);
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(kicks[0].data() + 6),
                 GetGameText(GameTextId::kChecksumKickText));
}

TEST_F(StagingDialogTest, TheHostsChoicesStayInsideTheirListsAndKickNeverReachesEveryone) {
    SetSettingInt("", "MultiplayerMission", 7);
    SetSettingInt("", "MultiplayerSky", 10);
    Make(true);
    Open("Staging");
    EXPECT_EQ(staging->GetLobbyMission(), 1) << "the stored mission is clamped";
    EXPECT_EQ(staging->GetLobbySky(), Sky::Count() - 1);
    EXPECT_EQ(Caption("Month"), "D1 Mission 2");
    Click("Month", 0);
    EXPECT_EQ(staging->GetLobbyMission(), 1);
    Click("Month", 1);
    Click("Month", 1);
    EXPECT_EQ(staging->GetLobbyMission(), 0);
    EXPECT_EQ(GetSettingInt("", "MultiplayerMission", -1), 0);
    Click("Time of Day", 0);
    EXPECT_EQ(staging->GetLobbySky(), Sky::Count() - 1);
    // Difficulty 2 has three missions, 0 two: the mission follows the list.
    Click("Month", 0);
    Click("Difficulty");
    EXPECT_EQ(missions->GetDifficulty(), 2);
    Click("Month", 0);
    Click("Month", 0);
    EXPECT_EQ(staging->GetLobbyMission(), 2);
    Click("Difficulty");
    EXPECT_EQ(missions->GetDifficulty(), 0);
    EXPECT_EQ(staging->GetLobbyMission(), 1);
    EXPECT_EQ(Caption("Month"), "D0 Mission 2");
    auto settings = ScriptedSession::SentPackets(kStagingClientId, MSG_LOBBY_SETTINGS);
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(NetGetU32(settings.back().data() + 6), 1u);
    EXPECT_EQ(NetGetU32(settings.back().data() + 14), 0u);

    // Kick: row 0 (the host) and rows past the players send nothing; row 1 reaches Ivo alone.
    UIControl* list = Control("PlayersList");
    ASSERT_NE(list, nullptr);
    for (int row : {0, 2, 3}) {
        list->selection = row;
        Click("kickButton");
    }
    EXPECT_EQ(ScriptedSession::SentTo(0, MSG_LOBBY_KICK), 0);
    EXPECT_EQ(ScriptedSession::SentTo(kStagingHostId, MSG_LOBBY_KICK), 0);
    EXPECT_EQ(ScriptedSession::SentTo(kStagingClientId, MSG_LOBBY_KICK), 0);
    list->selection = 1;
    Click("kickButton");
    EXPECT_EQ(ScriptedSession::SentTo(kStagingClientId, MSG_LOBBY_KICK), 1);
}

TEST_F(StagingDialogTest, SystemIdsFromTheNetworkAreDroppedOnTheHost) {
    Make(true);
    Open("Staging");
    ExpectSystemIdsFromTheNetworkDropped();
}

TEST_F(StagingDialogTest, SystemIdsFromTheNetworkAreDroppedOnAClientAndTheRealEndLeavesTheLobby) {
    Make(false);
    Open("Staging");
    ExpectSystemIdsFromTheNetworkDropped();
    // The session's own end, as the transport reports the host gone, leaves the lobby for the error screen.
    ScriptedSession::Peer()->RemovePlayer(kStagingHostId);
    ScriptedSession::Peer()->handler.OnSessionTerminated();
    UpdateSession();
    EXPECT_EQ(ActiveDialog(), "ErrorMsg");
    EXPECT_STRCASEEQ(g_errorReturnDialog, "TcpIp");
    EXPECT_EQ(playerManager->GetPlayerCount(), 0);
}

TEST_F(StagingDialogTest, FightWaitsForEveryoneAndReadyNeverTogglesTheBox) {
    Make(true);
    Open("Staging");
    RunFor(0.5f);
    UIControl* fight = Control("fightButton");
    UIControl* ready = Control("readyButton");
    ASSERT_NE(fight, nullptr);
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(fight->enabled);
    EXPECT_TRUE(Control("Ready2")->visible);
    EXPECT_FALSE(Control("Ready3")->visible);
    Deliver(kStagingClientId, Ready(1));
    RunFor(0.5f);
    EXPECT_FALSE(fight->enabled) << "the host is not ready";
    Click("readyButton");
    EXPECT_FALSE(ready->ticked) << "the box follows the list";
    UpdateSession();
    RunFor(0.5f);
    EXPECT_TRUE(ready->ticked);
    EXPECT_TRUE(fight->enabled);
    EXPECT_TRUE(Control("Ready1")->ticked);
    Click("readyButton");
    UpdateSession();
    RunFor(0.5f);
    EXPECT_FALSE(ready->ticked);
    EXPECT_FALSE(fight->enabled);
}

TEST_F(StagingDialogTest, ALineTypedIntoTheChatBarGoesOutAsTyped) {
    Make(true);
    Open("Staging");
    for (const char* line : {"first", "second"}) {
        SCOPED_TRACE(line);
        Click("ChatBar");
        for (const char* c = line; *c; ++c)
            ui->OnChar(*c);
        staging->OnKey(kKeyEnter, true);
        auto sent = ScriptedSession::SentPackets(kStagingClientId, MSG_LOBBY_CHAT);
        ASSERT_FALSE(sent.empty());
        EXPECT_STREQ(reinterpret_cast<const char*>(sent.back().data() + 6), line);
    }
}

TEST_F(StagingDialogTest, TheNinthChatLinePushesTheFirstOut) {
    Make(true);
    Open("Staging");
    ASSERT_EQ(staging->GetChatCapacity(), 8);
    for (int i = 0; i < 8; ++i)
        Deliver(i % 2 ? kStagingHostId : kStagingClientId,
                Text(MSG_LOBBY_CHAT, 70, "line " + std::to_string(i)));
    ASSERT_EQ(staging->GetChatLineCount(), 8);
    EXPECT_STREQ(staging->GetChatLine(7).text, "line 7");
    EXPECT_STREQ(staging->GetChatLine(1).text, "line 4");
    EXPECT_STREQ(staging->GetChatLine(0).text, "Ivo:") << "four pairs of name and line, the oldest out";
}

// What a player types into the chat bar is sent as it was typed, the first line of a freshly opened lobby
// too, and the bar shows the cursor again; a lobby opened again starts with an empty bar.
TEST_F(StagingDialogTest, TheChatBarSendsWhatWasTypedFromTheFirstLine) {
    Make(true);
    Open("Staging");
    for (const char* line : {"ahoy", "again"}) {
        Click("ChatBar");
        for (const char* c = line; *c; ++c)
            ui->OnChar(*c);
        staging->OnKey(kKeyEnter, true);
        UpdateSession();
        EXPECT_EQ(Caption("ChatBar"), "_");
    }
    const auto sent = ScriptedSession::SentPackets(kStagingClientId, MSG_LOBBY_CHAT);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(sent[0].data() + 6), "ahoy");
    EXPECT_STREQ(reinterpret_cast<const char*>(sent[1].data() + 6), "again");
    ui->OnChar('x');
    Open("Staging");
    EXPECT_EQ(Caption("ChatBar"), "");
}

// Enter sends the chat bar's line as typed: an empty line too, and a line ending in the caret's character
// keeps it.
TEST_F(StagingDialogTest, EnterSendsTheChatLineAsTypedAnEmptyOneToo) {
    Make(true);
    Open("Staging");
    Click("ChatBar");
    for (const char* line : {"", "ahoy_", "__", ""}) {
        SCOPED_TRACE(std::string("'") + line + "'");
        const size_t before = ScriptedSession::SentPackets(kStagingClientId, MSG_LOBBY_CHAT).size();
        for (const char* c = line; *c; ++c)
            ui->OnChar(*c);
        staging->OnKey(kKeyEnter, true);
        UpdateSession();
        const auto sent = ScriptedSession::SentPackets(kStagingClientId, MSG_LOBBY_CHAT);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(sent.back().data() + 6), line);
        EXPECT_EQ(Caption("ChatBar"), "_");
    }
}

// A network name is what the name box shows, a trailing "_" included, whether the box still has the focus
// (and its caret) or not.
TEST_F(StagingDialogTest, ANetworkNameEndingInTheCaretsCharacterKeepsIt) {
    Make(false);
    g_netSession->Disconnect();
    struct Case {
        bool typed; // typed into the focused box, else shown by the screen
        const char* name;
    } cases[] = {{false, "Ada_"}, {true, "Bo_"}, {true, "Cy"}, {false, "__"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("NetNameEntry");
        UIControl* edit = Control("NameEdit");
        ASSERT_NE(edit, nullptr);
        edit->text->SetText(c.typed ? "" : c.name);
        if (c.typed) {
            Click("NameEdit");
            for (const char* ch = c.name; *ch; ++ch)
                ui->OnChar(*ch);
            ASSERT_EQ(ui->GetEditFocus(), edit);
        }
        Click("OkButton");
        EXPECT_STREQ(g_playerName, c.name);
        EXPECT_EQ(ActiveDialog(), "Tcpip");
    }
}

// A single-player game leaves its player in the list; choosing a connection empties it, so that the host's
// lobby lists the players of the session alone and Fight enables once they are ready.
TEST_F(StagingDialogTest, ANetworkedGameAfterASinglePlayerOneStartsFromAnEmptyList) {
    Make(true);
    // The player manager listens as its Load makes it listen: it lists the players who join.
    g_netSession->AddListener(playerManager.get(), 0xFF00, PlayerManager::kNetBand, true);
    g_netSession->Disconnect();
    for (const char* button : {"IpxButton", "TcpipButton"}) {
        SCOPED_TRACE(button);
        playerManager->StartSinglePlayer();
        ASSERT_EQ(playerManager->GetPlayerCount(), 1);
        Open("ConnectionType");
        Click(button);
        EXPECT_EQ(playerManager->GetPlayerCount(), 0);
        EXPECT_EQ(ActiveDialog(), "NetNameEntry");
    }
    Control("NameEdit")->text->SetText("Hana");
    Click("OkButton");
    ASSERT_EQ(ActiveDialog(), "Tcpip");
    Click("CreateButton");
    ASSERT_EQ(ActiveDialog(), "Staging");
    ASSERT_TRUE(g_netSession->IsHost());
    // The transport reports the host's own player, then the lobby lists it alone.
    ScriptedSession::Peer()->AddPlayer(kStagingHostId, "Hana", "", true, true);
    UpdateSession();
    RunFor(0.5f);
    ASSERT_EQ(playerManager->GetPlayerCount(), 1);
    EXPECT_STREQ(playerManager->GetPlayer(0).name, "Hana");
    EXPECT_FALSE(Control("fightButton")->enabled);
    Click("readyButton");
    UpdateSession();
    RunFor(0.5f);
    EXPECT_TRUE(Control("Ready1")->ticked);
    EXPECT_TRUE(Control("fightButton")->enabled);
    g_netSession->RemoveListener(playerManager.get());
}

// A client that aborts a networked mission from the in-game menu leaves the session (the host's list loses
// it), empties its player list and goes back to the screen of the connection it chose.
TEST_F(StagingDialogTest, AClientThatAbortsItsMissionLeavesForTheScreenOfItsConnection) {
    Make(false);
    frontendtest::FakeFrontEndPlayers screensPlayers;
    FrontEndLinks links;
    links.missions = missions;
    links.players = &screensPlayers;
    SetFrontEndLinks(links);
    struct Case {
        uint8_t ipx;
        const char* screen;
    } cases[] = {{1, "Ipx"}, {0, "Tcpip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        if (!g_netSession->IsClient()) {
            // Joined again, as the connection screens do.
            ASSERT_EQ(g_netSession->Connect("127.0.0.1", NetSession::kTcpIpPort).code, 0);
            Peer()->handler.OnHostFound({7, "Coast", {0x7F000001, 52973}});
            Peer()->handler.OnConnectComplete(platform::ConnectOutcome::Connected);
        }
        ASSERT_TRUE(g_netSession->IsClient());
        g_connectionIsIpx = c.ipx;
        screensPlayers.calls.clear();
        Open("IngameMenu");
        RunFor(0.25f);
        Click("AbortMissionButton");
        EXPECT_FALSE(g_netSession->IsClient());
        EXPECT_EQ(screensPlayers.calls, (std::vector<std::string>{"ResetPlayersAndSeats"}));
        // The fade out ends, then the return screen opens.
        screens.fadeDone = true;
        RunFor(0.25f);
        EXPECT_EQ(ActiveDialog(), c.screen);
    }
    SetFrontEndLinks({});
}

TEST_F(StagingDialogTest, AJoinThatFailedIsPolledAgainWhenTheScreenOpensAgain) {
    Make(false);
    g_netSession->Disconnect();
    Open("ConnectionType");
    Click("TcpipButton");
    EXPECT_EQ(g_connectionIsIpx, 0);
    EXPECT_EQ(ActiveDialog(), "NetNameEntry");
    UIControl* name = Control("NameEdit");
    ASSERT_NE(name, nullptr);
    name->text->SetText("");
    Click("OkButton");
    EXPECT_EQ(ActiveDialog(), "NetNameEntry") << "an empty name keeps the screen";
    name->text->SetText("Ada");
    Click("OkButton");
    EXPECT_EQ(ActiveDialog(), "Tcpip");
    EXPECT_STREQ(g_playerName, "Ada");
    Control("HostIP")->text->SetText("127.0.0.1");
    Click("JoinButton");
    EXPECT_EQ(ActiveDialog(), "Connecting");
    auto* connecting = dynamic_cast<ConnectingDialog*>(ui->FindDialog("Connecting"));
    ASSERT_NE(connecting, nullptr);
    ScriptedSession::Peer()->handler.OnConnectComplete(platform::ConnectOutcome::Refused);
    RunFor(0.5f);
    EXPECT_EQ(connecting->GetPollTimer(), FLT_MAX);
    EXPECT_NE(Caption("ErrorMsg1"), "");
    Click("CancelButton");
    EXPECT_EQ(ActiveDialog(), "ConnectionType");
    Open("Connecting");
    EXPECT_EQ(Caption("ErrorMsg1"), "");
    EXPECT_LT(connecting->GetPollTimer(), FLT_MAX);
}

} // namespace
