// "ConnectionType": IPX or TCP/IP, then the name screen; a help line follows the pointer.
#pragma once

#include "engine/ui/UIDialog.h"

#include <cstdint>

// 1 when IPX was chosen, 0 for TCP/IP; read by the name screen, the lobby and its error paths.
extern uint8_t g_connectionIsIpx;
// The screen a player who leaves a networked game returns to: "Ipx" or "TcpIp" by the connection chosen.
const char* ConnectionScreen();

class ConnectionTypeDialog : public UIDialog {
public:
    ConnectionTypeDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    bool OnClick(UIControl* control, int button) override;
    void OnHover(UIControl* control) override;
};
