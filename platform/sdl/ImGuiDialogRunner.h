// The real backend's dialog runner: Dear ImGui on SDL2 and OpenGL 2 in a window of its own.
#pragma once

#include "platform/ModalDialog.h"

namespace platform::sdl {

class ImGuiDialogRunner : public DialogRunner {
public:
    // Runs OnInit; when that did not end the dialog, shows the window and runs until the handler ends it.
    // -1 when no window can be made.
    int Run(DialogState& state, DialogHandler& handler) override;
};

// Installs it as the process's dialog runner.
void InstallImGuiDialogs();

} // namespace platform::sdl
