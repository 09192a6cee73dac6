#include "game/frontend/MissionFailedDialog.h"

#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/MissionManager.h"

#include <strings.h>

void MissionFailedDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    const bool client = FrontEndIsClient();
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
            missions->AbortMultiplayerMission(FrontEndNetworked() ? "Staging" : "LevelSelect");
    }
    return true;
}
