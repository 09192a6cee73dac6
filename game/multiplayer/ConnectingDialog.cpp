#include "game/multiplayer/ConnectingDialog.h"

#include "engine/core/Engine.h"
#include "engine/net/NetSession.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/ScreenControls.h"

#include <cfloat>
#include <strings.h>

void ConnectingDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    m_pollTimer = 0;
    SetCaption(*this, "ErrorMsg1", "");
}

void ConnectingDialog::Update(float dt) {
    m_pollTimer -= g_engine ? g_engine->GetRealDt() : dt;
    if (m_pollTimer < 0 && g_netSession) {
        ErrorResult status = g_netSession->GetStatus();
        switch (status.code) {
        case 0:
            m_pollTimer = kPollPeriod;
            break;
        case 1:
            OpenScreen(*this, "Staging");
            break;
        case 2:
            SetCaption(*this, "ErrorMsg1", status.text.c_str());
            m_pollTimer = FLT_MAX;
            break;
        default:
            // Asked again the next frame.
            break;
        }
    }
    UIDialog::Update(dt);
}

bool ConnectingDialog::OnClick(UIControl* control, int /*button*/) {
    if (control && !strcasecmp(control->name, "CancelButton")) {
        if (g_netSession)
            g_netSession->Disconnect();
        OpenScreen(*this, "ConnectionType");
    }
    return true;
}
