#include "game/multiplayer/NetScreenControls.h"

#include "engine/ui/UIDialog.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"

#include <cstdio>

void ShowNetError(UIDialog& dialog, const char* returnTo, const char* caption, const char* message) {
    ShowErrorMessage(dialog, returnTo, caption, message);
}
