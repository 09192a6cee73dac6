// "NetNameEntry": the name this machine's player shows to the others.
#pragma once

#include "engine/ui/UIDialog.h"

class NetNameEntryDialog : public UIDialog {
public:
    NetNameEntryDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
    // Takes the typed name (the caret left out): false for an empty one, nothing changed. Otherwise the
    // player name, the setting NetUsername and the session's player and session names; true.
    bool SaveName();
};
