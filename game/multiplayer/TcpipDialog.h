// "Tcpip": this machine's address, the host's address to join, or create a game.
#pragma once

#include "engine/ui/UIDialog.h"

class TcpipDialog : public UIDialog {
public:
    TcpipDialog(UIManager* manager, const char* name);
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
};
