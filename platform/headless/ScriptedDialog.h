// The test backend's dialog runner: plays a script of selections, clicks and keys against the handler and
// keeps what the dialog looked like after each step.
#pragma once

#include "platform/display/ModalDialog.h"

#include <vector>

namespace platform::headless {

struct DialogAction {
    enum Kind { Select, Click, Enter, Escape } kind = Enter;
    int control = 0;
    int index = 0; // Select: the entry
};

class ScriptedDialog : public DialogRunner {
public:
    explicit ScriptedDialog(std::vector<DialogAction> script) : m_script(std::move(script)) {}
    // Runs OnInit, then the script; a check-box click flips it, a disabled or hidden control ignores
    // actions. Ends with 0 when the script runs out before the handler ended the dialog.
    int Run(DialogState& state, DialogHandler& handler) override;
    // The state after OnInit (index 0) and after each action.
    const std::vector<DialogState>& Snapshots() const { return m_snapshots; }
    int RunCount() const { return m_runs; }

private:
    std::vector<DialogAction> m_script;
    std::vector<DialogState> m_snapshots;
    int m_runs = 0;
};

} // namespace platform::headless
