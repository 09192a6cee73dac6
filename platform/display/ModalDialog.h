// A modal dialog as the program describes it: a caption and controls (drop-down lists, check boxes,
// buttons, labels, group boxes) with ids, and a handler that hears every change and decides when the
// dialog ends. As in a Windows dialog, Enter presses the default button and Escape (or closing the
// window) presses the button with id kDialogCancel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

enum class DialogControlKind { DropDown, CheckBox, Button, Label, GroupBox };

struct DialogControl {
    int id = 0;
    DialogControlKind kind = DialogControlKind::Label;
    std::string text;                 // caption, label or check-box text (UTF-8)
    std::vector<std::string> entries; // drop-down entries
    std::vector<int> entryData;       // a number kept with each entry
    int selection = -1;               // drop-down: selected entry, -1 for none
    bool checked = false;
    bool visible = true;
    bool enabled = true;
    bool isDefault = false; // the button Enter presses
};

struct DialogState {
    std::string caption;
    // The size of the dialog's client area in pixels; 0 leaves it to the runner.
    int width = 0;
    int height = 0;
    std::vector<DialogControl> controls;
    bool ended = false;
    int result = 0;
    DialogControl* Find(int id) {
        for (auto& c : controls)
            if (c.id == id)
                return &c;
        return nullptr;
    }
    void End(int code) {
        ended = true;
        result = code;
    }
};

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    // Once, before the dialog is first shown: fill the controls.
    virtual void OnInit(DialogState& state) = 0;
    // A control changed (a selection, a check box) or a button was pressed; the state already holds the
    // new selection or check state. The handler may change any control or end the dialog.
    virtual void OnCommand(DialogState& state, int controlId) = 0;
};

class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Shows the dialog and runs it until the handler ends it; returns the end code. A dialog that cannot
    // be shown ends with -1.
    virtual int Run(DialogState& state, DialogHandler& handler) = 0;
};

// The installed runner: main() installs the real one, tests a scripted one.
void SetDialogRunner(std::unique_ptr<DialogRunner> runner);
DialogRunner* GetDialogRunner();

} // namespace platform
