#include "game/frontend/ScreenControls.h"

#include "engine/core/Log.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void SetCaption(UIDialog& dialog, const char* name, const char* text) {
    UIControl* control = dialog.FindControl(name);
    if (!control || !control->text) {
        Log("UI %s: control %s has no text to show '%s'", dialog.GetName(), name, text);
        return;
    }
    // SetText grows the caption for long texts.
    control->text->SetText(text);
    control->text->Refresh();
}

void SetCaptionf(UIDialog& dialog, const char* name, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    SetCaption(dialog, name, buffer);
}

void ShowControl(UIDialog& dialog, const char* name, bool visible) {
    if (UIControl* control = dialog.FindControl(name))
        control->visible = visible;
}

void OpenScreen(UIDialog& dialog, const char* name) {
    if (UIManager* manager = dialog.GetManager())
        manager->ActivateDialog(name, false);
}

void ShowErrorMessage(UIDialog& dialog, const char* returnTo, const char* line1, const char* line2) {
    std::snprintf(g_errorReturnDialog, sizeof g_errorReturnDialog, "%s", returnTo);
    std::snprintf(g_errorLine1, sizeof g_errorLine1, "%s", line1 ? line1 : "");
    std::snprintf(g_errorLine2, sizeof g_errorLine2, "%s", line2 ? line2 : "");
    OpenScreen(dialog, "ErrorMsg");
}

void RefreshListArrows(UIDialog& dialog, UIControl* list, const char* up, const char* down) {
    if (!list)
        return;
    ShowControl(dialog, up, list->top > 0);
    ShowControl(dialog, down, list->top + list->rowCount < list->itemCount);
}

void PageListUp(UIControl* list) {
    if (!list)
        return;
    list->top -= list->rowCount;
    if (list->top < 0)
        list->top = 0;
    list->refresh = true;
}

void PageListDown(UIControl* list) {
    if (!list)
        return;
    if (list->top + list->rowCount <= list->itemCount - 1)
        list->top += list->rowCount;
    list->refresh = true;
}
