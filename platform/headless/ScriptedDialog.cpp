// The scripted dialog runner.
#include "platform/headless/ScriptedDialog.h"

namespace platform::headless {

int ScriptedDialog::Run(DialogState& state, DialogHandler& handler) {
    ++m_runs;
    m_snapshots.clear();
    handler.OnInit(state);
    m_snapshots.push_back(state);
    for (const auto& action : m_script) {
        if (state.ended)
            break;
        switch (action.kind) {
        case DialogAction::Select: {
            DialogControl* c = state.Find(action.control);
            if (c && c->visible && c->enabled && action.index >= 0 &&
                action.index < static_cast<int>(c->entries.size())) {
                c->selection = action.index;
                handler.OnCommand(state, action.control);
            }
            break;
        }
        case DialogAction::Click: {
            DialogControl* c = state.Find(action.control);
            if (c && c->visible && c->enabled) {
                if (c->kind == DialogControlKind::CheckBox)
                    c->checked = !c->checked;
                handler.OnCommand(state, action.control);
            }
            break;
        }
        case DialogAction::Enter:
            for (auto& c : state.controls)
                if (c.isDefault && c.enabled) {
                    handler.OnCommand(state, c.id);
                    break;
                }
            break;
        case DialogAction::Escape:
            handler.OnCommand(state, kDialogCancel);
            break;
        }
        m_snapshots.push_back(state);
    }
    return state.ended ? state.result : 0;
}

} // namespace platform::headless
