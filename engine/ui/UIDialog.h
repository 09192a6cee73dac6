// A menu screen: a scene node whose controls come from the dialog file "UI_<name>.ini". The dialog owns its
// control records, makes a sprite (a child node) per control with a picture or colour and text objects for
// captions and list rows, and shows or hides all of them with itself. The UI manager drives it; concrete
// screens derive from it and react through the six hooks after the scene-node slots.
//
// Layouts are written for a 640 x 480 screen and shifted by ((width - 640) / 2, (height - 480) / 2).
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UIControl.h"

class IniFile;
class TextObject;
class UIManager;
struct UIImage;

class UIDialog : public SceneNode {
public:
    // Copies the name and loads "UI_<name>.ini" (a missing file is fatal); the dialog starts hidden and
    // inactive.
    UIDialog(UIManager* manager, const char* name);
    // Frees the name and the control records; the sprites go with the children, the texts stay with the
    // TextManager.
    ~UIDialog() override;

    // Shows (flag and the control's visible flag) or hides every sprite, caption and list row, marks the
    // lists for a refill, then stores the dialog's own active flag.
    void SetActive(bool active) override;

    // Fills one visible row of a list whose refresh flag is set; item < the list's item count.
    virtual void FillListRow(UIControl* list, int item, TextObject* row, bool selected);
    // After the dialog became the active one and was shown.
    virtual void OnActivate();
    // Before the dialog is replaced or the menus are hidden, while it is still shown.
    virtual void OnDeactivate();
    // A click (button 0 left, 1 right; 0 for hotkeys) on any control but a list box; true takes it: check
    // and radio boxes toggle, edit boxes take the focus.
    virtual bool OnClick(UIControl* control, int button);
    // A click on a list row; true lets the list select the new item.
    virtual bool OnListSelect(UIControl* list, int oldItem, int newItem);
    // The control under the cursor changed (null: none).
    virtual void OnHover(UIControl* control);

    // The first control of that name without regard to case, or null.
    UIControl* FindControl(const char* name) const;
    // The control of that file index, or null.
    UIControl* GetControl(int index) const;
    int GetControlCount() const { return m_controls.Count(); }
    // The image of that name in the manager's table, or null.
    UIImage* FindImage(const char* name) const;
    // Sets the picture of a state (0-2) to the named image (null when the table has none); with resize and
    // a found image the control takes the image's size (hit and text rectangles stay).
    void SetControlImage(UIControl* control, int state, const char* imageName, bool resize);

    const char* GetName() const { return m_name; }
    UIManager* GetManager() const { return m_manager; }

protected:
    void Load();

private:
    // Reads the current [Control] category into a new record; null when its type is invalid.
    UIControl* ReadControl(IniFile& ini, float offsetX, float offsetY);
    void MakeListRows(IniFile& ini, UIControl& control);
    void MakeCaption(IniFile& ini, UIControl& control, bool hasText, const char* text);

    char* m_name = nullptr;
    PtrArray<UIControl> m_controls{true};
    UIManager* m_manager;
};
