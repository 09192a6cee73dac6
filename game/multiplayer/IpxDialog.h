// "Ipx": the hosts found on the local network, refreshed every 2 s; join the selected one or create a game.
#pragma once

#include "engine/net/NetSession.h"
#include "engine/ui/UIDialog.h"

class IpxDialog : public UIDialog {
public:
    static constexpr int kMaxHosts = 16;
    static constexpr float kRefreshPeriod = 2.0f;

    IpxDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void OnDeactivate() override;
    void Update(float dt) override;
    void FillListRow(UIControl* list, int item, TextObject* row, bool selected) override;
    bool OnClick(UIControl* control, int button) override;

    int GetHostCount() const { return m_hostCount; }
    const char* GetHostName(int index) const { return m_hosts[index]; }

private:
    void RefreshHosts();

    char m_hosts[kMaxHosts][NetSession::kTextSize] = {};
    int m_hostCount = 0;
    float m_refreshTimer = 0;
};
