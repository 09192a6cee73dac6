#include "game/multiplayer/TcpipDialog.h"

#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/NetSession.h"
#include "engine/render/VideoSetup.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/ScreenControls.h"
#include "game/multiplayer/NetScreenControls.h"

#include <strings.h>

namespace {
constexpr int kHostIpSize = 16;
}

TcpipDialog::TcpipDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {
    SetCaption(*this, "HelpText", GetGameText(GameTextId::kTcpipHelp));
    SetCaption(*this, "UserIP", g_localAddress);
}

void TcpipDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    char address[kHostIpSize] = {};
    GetSettingString("", "HostIP", kHostIpSize, address, "127.0.0.1");
    SetCaption(*this, "HostIP", address);
}

bool TcpipDialog::OnClick(UIControl* control, int /*button*/) {
    const char* name = control ? control->name : "";
    if (!strcasecmp(name, "CancelButton")) {
        OpenScreen(*this, "NetNameEntry");
    } else if (!strcasecmp(name, "CreateButton")) {
        GetManager()->StopMenuMusic();
        if (!g_netSession)
            return true;
        ErrorResult result = g_netSession->Host(NetSession::kTcpIpPort);
        if (result.Failed()) {
            ShowNetError(*this, "TcpIp", GetGameText(GameTextId::kTcpipHostFailedCaption),
                         result.text.c_str());
        } else {
            g_netSession->SetAccepting(true);
            OpenScreen(*this, "Staging");
        }
    } else if (!strcasecmp(name, "JoinButton")) {
        GetManager()->StopMenuMusic();
        UIControl* edit = FindControl("HostIP");
        std::string address = edit ? GetManager()->TypedText(*edit) : "";
        if (address.size() >= kHostIpSize)
            address.resize(kHostIpSize - 1);
        SetSettingString("", "HostIP", address.c_str());
        if (!g_netSession)
            return true;
        ErrorResult result = g_netSession->Connect(address.c_str(), NetSession::kTcpIpPort);
        if (result.Failed())
            ShowNetError(*this, "TcpIp", GetGameText(GameTextId::kTcpipJoinFailedCaption),
                         result.text.c_str());
        else
            OpenScreen(*this, "Connecting");
    } else if (!strcasecmp(name, "HostIP")) {
        return true;
    }
    return true;
}
