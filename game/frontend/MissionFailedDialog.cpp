#include "game/frontend/MissionFailedDialog.h"

#include "engine/net/NetSession.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/MissionManager.h"

#include <strings.h>

void MissionFailedDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    const bool client = IsNetClient();
    ShowControl(*this, "RetryButton", !client);
    ShowControl(*this, "AbortButton", !client);
}

bool MissionFailedDialog::OnClick(UIControl* control, int) {
    MissionManager* missions = GetFrontEndLinks().missions;
    if (strcasecmp(control->name, "RetryButton") == 0) {
        GetManager()->Hide();
        if (missions)
            missions->RestartMission();
    } else if (strcasecmp(control->name, "AbortButton") == 0) {
        GetManager()->Hide();
        if (missions)
            missions->AbortMultiplayerMission(IsNetworked() ? "Staging" : "LevelSelect");
    }
    return true;
}
