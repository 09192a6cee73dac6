#include "game/frontend/IngameMenuDialog.h"

#include "engine/net/NetSession.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/FrontEndPlayers.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/MissionManager.h"
#include "game/multiplayer/ConnectionTypeDialog.h"
#include "platform/system/Random.h"

#include <cstdio>
#include <strings.h>

void IngameMenuDialog::OnActivate() {
    m_firstFrame = true;
}

void IngameMenuDialog::Update(float dt) {
    m_firstFrame = false;
    UIDialog::Update(dt);
}

bool IngameMenuDialog::OnClick(UIControl* control, int) {
    if (m_firstFrame)
        return false;
    MissionManager* missions = GetFrontEndLinks().missions;
    if (strcasecmp(control->name, "ResumeButton") == 0) {
        GetManager()->Hide();
    } else if (strcasecmp(control->name, "OptionsButton") == 0) {
        std::snprintf(g_optionsReturnDialog, sizeof g_optionsReturnDialog, "%s", "IngameMenu");
        OpenScreen(*this, "Options");
    } else if (strcasecmp(control->name, "AbortMissionButton") == 0) {
        GetManager()->Hide();
        const char* screen = "LevelSelect";
        if (IsNetClient()) {
            // The client leaves the session, so the host's list loses it, and goes back to the screen of
            // the connection it chose.
            FrontEndLeaveSession();
            if (missions)
                missions->CancelMission();
            GetFrontEndPlayers().ResetPlayersAndSeats();
            screen = ConnectionScreen();
        } else if (IsNetHost()) {
            screen = "Staging";
        }
        if (missions)
            missions->AbortMultiplayerMission(screen);
    } else if (strcasecmp(control->name, "RestartMissionButton") == 0) {
        if (IsNetClient())
            return true;
        if (IsNetHost()) {
            if (missions)
                missions->StartMultiplayerMission(missions->GetMissionIndex(), missions->GetSky(),
                                                  static_cast<int>(platform::GameRand() % 10));
        } else {
            if (missions)
                missions->RestartMission();
            GetManager()->Hide();
        }
    }
    return true;
}
