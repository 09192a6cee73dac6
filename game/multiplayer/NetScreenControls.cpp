#include "game/multiplayer/NetScreenControls.h"

#include "engine/ui/UIDialog.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"

#include <cstdio>

void ShowNetError(UIDialog& dialog, const char* returnTo, const char* caption, const char* message) {
    std::snprintf(g_errorReturnDialog, sizeof g_errorReturnDialog, "%s", returnTo);
    std::snprintf(g_errorLine1, sizeof g_errorLine1, "%s", caption ? caption : "");
    std::snprintf(g_errorLine2, sizeof g_errorLine2, "%s", message ? message : "");
    OpenScreen(dialog, "ErrorMsg");
}
