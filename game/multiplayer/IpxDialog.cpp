#include "game/multiplayer/IpxDialog.h"

#include "engine/core/Engine.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/multiplayer/NetScreenControls.h"

#include <cstring>
#include <string>
#include <strings.h>

void IpxDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    m_hostCount = 0;
    m_refreshTimer = 0;
    if (UIControl* list = FindControl("HostList")) {
        list->itemCount = 0;
        list->selection = 0;
        list->refresh = true;
    }
    Log("%s", GetGameText(GameTextId::kIpxSearchLog));
    ErrorResult result = g_netSession ? g_netSession->StartSearchForIpxHosts() : ErrorResult{1, "no session"};
    if (result.Failed()) {
        Log("%s: %s", GetGameText(GameTextId::kIpxSearchFailedLog), result.text.c_str());
        ShowNetError(*this, "NetNameEntry", GetGameText(GameTextId::kIpxSearchFailedCaption),
                     result.text.c_str());
    }
}

void IpxDialog::OnDeactivate() {
    // Only the search ends; a join under way goes on.
    Log("%s", GetGameText(GameTextId::kIpxStopSearchLog));
    if (g_netSession)
        g_netSession->StopSearchForIpxHosts();
}

void IpxDialog::RefreshHosts() {
    UIControl* list = FindControl("HostList");
    std::string selected;
    if (list && list->selection >= 0 && list->selection < m_hostCount)
        selected = m_hosts[list->selection];
    m_hostCount = g_netSession ? g_netSession->GetHostNames(m_hosts, kMaxHosts) : 0;
    if (m_hostCount < 0)
        m_hostCount = 0;
    if (m_hostCount > kMaxHosts)
        m_hostCount = kMaxHosts;
    if (!list)
        return;
    list->itemCount = m_hostCount;
    list->selection = 0;
    for (int i = 0; i < m_hostCount; ++i)
        if (selected == m_hosts[i]) {
            list->selection = i;
            break;
        }
    if (list->top > list->selection)
        list->top = list->selection;
    if (list->top + list->rowCount <= list->selection)
        list->top = list->selection - list->rowCount + 1;
    if (list->top < 0)
        list->top = 0;
    list->refresh = true;
}

void IpxDialog::Update(float dt) {
    m_refreshTimer -= g_engine ? g_engine->GetRealDt() : dt;
    if (m_refreshTimer < 0) {
        m_refreshTimer = kRefreshPeriod;
        RefreshHosts();
    }
    UIDialog::Update(dt);
}

void IpxDialog::FillListRow(UIControl* list, int item, TextObject* row, bool selected) {
    if (list && !strcasecmp(list->name, "HostList") && item >= 0 && item < m_hostCount) {
        row->SetText(m_hosts[item]);
        row->Refresh();
        return;
    }
    UIDialog::FillListRow(list, item, row, selected);
}

bool IpxDialog::OnClick(UIControl* control, int /*button*/) {
    const char* name = control ? control->name : "";
    if (!strcasecmp(name, "CancelButton")) {
        OpenScreen(*this, "NetNameEntry");
    } else if (!strcasecmp(name, "JoinButton")) {
        GetManager()->StopMenuMusic();
        UIControl* list = FindControl("HostList");
        int row = list ? list->selection : -1;
        if (row < 0 || row >= m_hostCount || !g_netSession)
            return true;
        Log(GetGameText(GameTextId::kIpxJoinLog), m_hosts[row]);
        ErrorResult result = g_netSession->JoinIpxHost(m_hosts[row]);
        if (result.Failed()) {
            Log(GetGameText(GameTextId::kIpxJoinFailedLog), m_hosts[row], result.text.c_str());
            ShowNetError(*this, "Ipx", GetGameText(GameTextId::kIpxJoinFailedCaption), result.text.c_str());
        } else {
            OpenScreen(*this, "Connecting");
        }
    } else if (!strcasecmp(name, "CreateButton")) {
        GetManager()->StopMenuMusic();
        if (!g_netSession)
            return true;
        Log(GetGameText(GameTextId::kIpxHostLog), g_playerName);
        ErrorResult result = g_netSession->HostIpx();
        if (result.Failed()) {
            Log(GetGameText(GameTextId::kIpxHostFailedLog), g_playerName, result.text.c_str());
            ShowNetError(*this, "Ipx", GetGameText(GameTextId::kIpxHostFailedCaption), result.text.c_str());
        } else {
            Log("%s", GetGameText(GameTextId::kIpxHostedLog));
            g_netSession->SetAccepting(true);
            OpenScreen(*this, "Staging");
        }
    }
    return true;
}
