#include "game/frontend/HelpScreenDialog.h"

#include "engine/core/GameText.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/ScreenControls.h"

#include <strings.h>

void HelpScreenDialog::OnActivate() {
    SetCaption(*this, "HelpText1", GetGameText(GameTextId::kHelpActions));
    SetCaption(*this, "HelpText2", GetGameText(GameTextId::kHelpKeys));
}

bool HelpScreenDialog::OnClick(UIControl* control, int) {
    if (strcasecmp(control->name, "okButton") == 0)
        GetManager()->Hide();
    return true;
}
