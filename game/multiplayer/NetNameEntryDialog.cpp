#include "game/multiplayer/NetNameEntryDialog.h"

#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/NetSession.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/multiplayer/ConnectionTypeDialog.h"
#include "game/multiplayer/NetScreenControls.h"

#include <cstring>
#include <strings.h>

void NetNameEntryDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    GetSettingString("", "NetUsername", kFrontEndNameSize, g_playerName,
                     GetGameText(GameTextId::kDefaultNetUsername));
    SetCaption(*this, "NameEdit", g_playerName);
}

bool NetNameEntryDialog::SaveName() {
    UIControl* edit = FindControl("NameEdit");
    if (!edit || !edit->text)
        return false;
    std::string name = GetManager()->TypedText(*edit);
    if (name.empty())
        return false;
    std::strncpy(g_playerName, name.c_str(), kFrontEndNameSize - 1);
    g_playerName[kFrontEndNameSize - 1] = 0;
    SetSettingString("", "NetUsername", g_playerName);
    if (g_netSession) {
        g_netSession->SetPlayerName(g_playerName);
        g_netSession->SetSessionName(g_playerName);
    }
    Log("UI NetNameEntry: name=%s", g_playerName);
    return true;
}

bool NetNameEntryDialog::OnClick(UIControl* control, int /*button*/) {
    const char* name = control ? control->name : "";
    if (!strcasecmp(name, "CancelButton")) {
        OpenScreen(*this, "ConnectionType");
    } else if (!strcasecmp(name, "OkButton")) {
        if (SaveName())
            OpenScreen(*this, g_connectionIsIpx ? "Ipx" : "Tcpip");
    }
    return true;
}
