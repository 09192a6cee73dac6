#include "game/frontend/FrontEnd.h"

#include "engine/net/NetSession.h"
#include "engine/ui/UIDialog.h"
#include "game/frontend/AddPlayerDialog.h"
#include "game/frontend/DeleteCharDialog.h"
#include "game/frontend/ErrorMsgDialog.h"
#include "game/frontend/FrontEndPlayers.h"
#include "game/frontend/HelpScreenDialog.h"
#include "game/frontend/IngameMenuDialog.h"
#include "game/frontend/LevelSelectDialog.h"
#include "game/frontend/MainMenuDialog.h"
#include "game/frontend/MissionFailedDialog.h"
#include "game/frontend/NameEntryDialog.h"
#include "game/frontend/ObjectivesDialog.h"
#include "game/frontend/OptionsDialog.h"
#include "game/frontend/ScoringDialog.h"
#include "game/frontend/TelegramDialog.h"
#include "game/multiplayer/ConnectingDialog.h"
#include "game/multiplayer/ConnectionTypeDialog.h"
#include "game/multiplayer/IpxDialog.h"
#include "game/multiplayer/NetNameEntryDialog.h"
#include "game/multiplayer/StagingDialog.h"
#include "game/multiplayer/TcpipDialog.h"

#include <cstring>
#include <strings.h>

char g_playerName[kFrontEndNameSize] = "";
char g_optionsReturnDialog[kFrontEndScreenSize] = "MainMenu";
char g_errorReturnDialog[kFrontEndScreenSize] = "MainMenu";
char g_errorLine1[kErrorLineSize] = "";
char g_errorLine2[kErrorLineSize] = "";
char g_deleteName[kFrontEndNameSize] = "";

namespace {
FrontEndLinks s_links;
FrontEndPlayers s_noPlayers;
} // namespace

bool FrontEndPlayers::IsValidPlayerName(const char* name) const {
    if (!name || !*name || std::strlen(name) >= static_cast<size_t>(kFrontEndNameSize))
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || std::strchr("\\/:*?\"<>|", *c))
            return false;
    return true;
}

void SetFrontEndLinks(const FrontEndLinks& links) {
    s_links = links;
}

const FrontEndLinks& GetFrontEndLinks() {
    return s_links;
}

FrontEndPlayers& GetFrontEndPlayers() {
    return s_links.players ? *s_links.players : s_noPlayers;
}

void FrontEndLeaveSession() {
    if (g_netSession)
        g_netSession->Disconnect();
}

UIDialog* CreateFrontEndDialog(UIManager* manager, const char* name) {
    struct Maker {
        const char* name;
        UIDialog* (*make)(UIManager*, const char*);
    };
    static const Maker kMakers[] = {
        {"MainMenu", [](UIManager* m, const char* n) -> UIDialog* { return new MainMenuDialog(m, n); }},
        {"Options", [](UIManager* m, const char* n) -> UIDialog* { return new OptionsDialog(m, n); }},
        {"NameEntry", [](UIManager* m, const char* n) -> UIDialog* { return new NameEntryDialog(m, n); }},
        {"AddPlayer", [](UIManager* m, const char* n) -> UIDialog* { return new AddPlayerDialog(m, n); }},
        {"LevelSelect", [](UIManager* m, const char* n) -> UIDialog* { return new LevelSelectDialog(m, n); }},
        {"Telegram", [](UIManager* m, const char* n) -> UIDialog* { return new TelegramDialog(m, n); }},
        {"HelpScreen", [](UIManager* m, const char* n) -> UIDialog* { return new HelpScreenDialog(m, n); }},
        {"Objectives", [](UIManager* m, const char* n) -> UIDialog* { return new ObjectivesDialog(m, n); }},
        {"DeleteChar", [](UIManager* m, const char* n) -> UIDialog* { return new DeleteCharDialog(m, n); }},
        {"ErrorMsg", [](UIManager* m, const char* n) -> UIDialog* { return new ErrorMsgDialog(m, n); }},
        {"MissionFailed",
         [](UIManager* m, const char* n) -> UIDialog* { return new MissionFailedDialog(m, n); }},
        {"IngameMenu", [](UIManager* m, const char* n) -> UIDialog* { return new IngameMenuDialog(m, n); }},
        {"Scoring", [](UIManager* m, const char* n) -> UIDialog* { return new ScoringDialog(m, n); }},
        {"ConnectionType",
         [](UIManager* m, const char* n) -> UIDialog* { return new ConnectionTypeDialog(m, n); }},
        {"NetNameEntry",
         [](UIManager* m, const char* n) -> UIDialog* { return new NetNameEntryDialog(m, n); }},
        {"Ipx", [](UIManager* m, const char* n) -> UIDialog* { return new IpxDialog(m, n); }},
        {"Tcpip", [](UIManager* m, const char* n) -> UIDialog* { return new TcpipDialog(m, n); }},
        {"Connecting", [](UIManager* m, const char* n) -> UIDialog* { return new ConnectingDialog(m, n); }},
        {"Staging", [](UIManager* m, const char* n) -> UIDialog* { return new StagingDialog(m, n); }},
    };
    for (const Maker& maker : kMakers)
        if (strcasecmp(maker.name, name) == 0)
            return maker.make(manager, name);
    return new UIDialog(manager, name);
}
