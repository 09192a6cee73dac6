#include "game/multiplayer/NetScreenControls.h"

#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIDialog.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"

std::string EditText(const UIControl& edit) {
    std::string text = edit.text ? edit.text->GetText() : "";
    if (!text.empty() && text.back() == '_')
        text.pop_back();
    return text;
}

void ShowNetError(UIDialog& dialog, const char* returnTo, const char* caption, const char* message) {
    ShowErrorMessage(dialog, returnTo, caption, message);
}
