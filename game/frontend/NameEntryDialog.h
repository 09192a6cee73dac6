// The profile list: every saved player ("Saved\*.sps") in byte-wise order; OK loads the chosen one and
// opens the level list, Add and Delete lead to their screens.
#pragma once

#include "engine/ui/UIDialog.h"

#include <string>
#include <vector>

class NameEntryDialog : public UIDialog {
public:
    NameEntryDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void FillListRow(UIControl* list, int item, TextObject* row, bool selected) override;
    bool OnListSelect(UIControl* list, int oldItem, int newItem) override;
    bool OnClick(UIControl* control, int button) override;

    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    // The selected row's name, or null.
    const char* SelectedName() const;

    std::vector<std::string> m_names;
    UIControl* m_list = nullptr;
};
