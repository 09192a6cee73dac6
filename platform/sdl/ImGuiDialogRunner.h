// The real backend's dialog runner: Dear ImGui on SDL2 and OpenGL 2 in a window of its own.
#pragma once

#include "platform/display/ModalDialog.h"

namespace platform::sdl {

class ImGuiDialogRunner : public DialogRunner {
public:
    // Runs OnInit; when that did not end the dialog, shows the window and runs until the handler ends it.
    // -1 when no window can be made.
    int Run(DialogState& state, DialogHandler& handler) override;
};

// A modal message box with the text and an OK button (Enter, Escape or closing the window end it too), in
// the runner's own window. False when no window can be made.
bool ShowImGuiMessageBox(const char* caption, const char* text);

// Installs it as the process's dialog runner.
void InstallImGuiDialogs();

} // namespace platform::sdl
