#include "game/frontend/MainMenuDialog.h"

#include "engine/core/Shell.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "platform/Platform.h"
#include "platform/display/Window.h"

#include <cstdio>
#include <strings.h>

void MainMenuDialog::OnActivate() {
    GetManager()->StartMenuMusic();
}

bool MainMenuDialog::OnClick(UIControl* control, int) {
    if (strcasecmp(control->name, "SinglePlayerButton") == 0) {
        OpenScreen(*this, "NameEntry");
    } else if (strcasecmp(control->name, "MultiplayerButton") == 0) {
        OpenScreen(*this, "ConnectionType");
    } else if (strcasecmp(control->name, "OptionsButton") == 0) {
        std::snprintf(g_optionsReturnDialog, sizeof g_optionsReturnDialog, "%s", "MainMenu");
        OpenScreen(*this, "Options");
    } else if (strcasecmp(control->name, "ExitButton") == 0) {
        g_quitRequested = true;
        if (platform::Window* window = platform::GetWindow())
            window->RequestClose();
    }
    return true;
}
