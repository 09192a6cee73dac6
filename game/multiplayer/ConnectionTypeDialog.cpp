#include "game/multiplayer/ConnectionTypeDialog.h"

#include "engine/core/GameText.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/ScreenControls.h"
#include "game/player/PlayerManager.h"

#include <strings.h>

uint8_t g_connectionIsIpx = 0;

const char* ConnectionScreen() {
    return g_connectionIsIpx ? "Ipx" : "TcpIp";
}

void ConnectionTypeDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    OnHover(nullptr);
}

bool ConnectionTypeDialog::OnClick(UIControl* control, int /*button*/) {
    const char* name = control ? control->name : "";
    if (!strcasecmp(name, "CancelButton")) {
        OpenScreen(*this, "MainMenu");
    } else if (!strcasecmp(name, "TcpipButton") || !strcasecmp(name, "IpxButton")) {
        g_connectionIsIpx = !strcasecmp(name, "IpxButton") ? 1 : 0;
        // A networked game starts from an empty player list: a single-player game played before leaves
        // its player behind, whom nobody could mark ready in the lobby.
        if (g_playerManager)
            g_playerManager->ResetPlayersAndSeats();
        OpenScreen(*this, "NetNameEntry");
    }
    return true;
}

void ConnectionTypeDialog::OnHover(UIControl* control) {
    const char* name = control ? control->name : "";
    GameTextId text = GameTextId::kConnectionHelp;
    if (!strcasecmp(name, "TcpipButton"))
        text = GameTextId::kConnectionTcpipHelp;
    else if (!strcasecmp(name, "IpxButton"))
        text = GameTextId::kConnectionIpxHelp;
    SetCaption(*this, "HelpText", GetGameText(text));
}
