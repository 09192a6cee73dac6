#include "game/frontend/ErrorMsgDialog.h"

#include "engine/core/Log.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"

#include <strings.h>

void ErrorMsgDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    SetCaption(*this, "ErrorMsg1", g_errorLine1);
    SetCaption(*this, "ErrorMsg2", g_errorLine2);
    Log("UI ErrorMsg: %s: %s", g_errorLine1, g_errorLine2);
}

bool ErrorMsgDialog::OnClick(UIControl* control, int) {
    if (strcasecmp(control->name, "OkButton") == 0)
        OpenScreen(*this, g_errorReturnDialog);
    return true;
}
