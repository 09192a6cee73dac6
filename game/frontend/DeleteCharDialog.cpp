#include "game/frontend/DeleteCharDialog.h"

#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "platform/system/FileSystem.h"

#include <cstdio>

#include <cstdio>
#include <strings.h>

void DeleteCharDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    SetCaption(*this, "Line1", GetGameText(GameTextId::kDeleteQuestion));
    SetCaptionf(*this, "Line2", GetGameText(GameTextId::kDeleteName), g_deleteName);
}

bool DeleteCharDialog::OnClick(UIControl* control, int) {
    const bool ok = strcasecmp(control->name, "OkButton") == 0;
    if (ok) {
        char path[64];
        std::snprintf(path, sizeof path, ".\\Saved\\%s.sps", g_deleteName);
        if (platform::IsRegularFile(path)) {
            bool removed = std::remove(platform::ResolvePath(path).c_str()) == 0;
            Log("UI DeleteChar: %s %s", removed ? "deleted" : "could not delete", path);
        }
    }
    if (ok || strcasecmp(control->name, "CancelButton") == 0)
        OpenScreen(*this, "NameEntry");
    return true;
}
