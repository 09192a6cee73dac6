// The UI manager runs every menu screen. It reads the image table "UI.ini" once, creates the nineteen
// dialogs as its children and keeps at most one of them active. While a dialog is active it moves the
// cursor with the mouse, finds the control under it (highest Z wins), sets every control's state and
// picture, refills list boxes through the dialog, plays the rollover and click sounds, and turns mouse
// buttons, hotkeys and typing into clicks and edit-box input. It also owns the menu music.
// Lifetime: made by Game::Init as a child of the game object; lives until the tree is deleted.
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"

#include <string>

class Sound;
class UIDialog;
struct UIControl;
struct UIImage;

// The characters an edit box marked EditRestricted refuses, and a player name may not hold: every one of them
// would change the meaning of the file name the name becomes.
inline constexpr const char* kRestrictedCharacters = "\\/:*?<>|";

class UIManager : public SceneNode {
public:
    // Answers whether the game runs without a network session (host or client); dialogs pause only then.
    using SinglePlayerQuery = bool (*)();
    // Makes one dialog of the given name; the manager adds it as its child.
    using DialogFactory = UIDialog* (*)(UIManager* manager, const char* name);

    static constexpr int kDialogCount = 19;
    // The dialogs, in creation order.
    static const char* const kDialogNames[kDialogCount];

    // Cursor at the screen centre, the click and rollover sounds loaded, then the images and dialogs.
    // A null query counts as single player; a null factory makes plain UIDialogs.
    explicit UIManager(SinglePlayerQuery isSinglePlayer = nullptr, DialogFactory factory = nullptr);
    // Stops the music and releases the image textures; the dialogs go with the children.
    ~UIManager() override;

    // Reads UI.ini (once) into images, loads their textures, and creates the dialogs; none is active.
    void LoadImagesAndDialogs();
    void ReleaseImages();

    // Makes the named dialog (without regard to case) the active one: the old one is deactivated and
    // hidden, the new one shown and told; the edit focus is dropped; the UI-active flag is set and, in a
    // single-player game without noPause, the engine is paused. False (nothing changed) for an unknown name.
    bool ActivateDialog(const char* name, bool noPause);
    // Closes the menus: music stopped, the active dialog deactivated and hidden, the engine unpaused and
    // the UI-active flag cleared.
    void Hide();

    // Plays "Sounds\UI Music.wav" streamed, once through, unless it already exists; StopMenuMusic stops and
    // deletes it.
    void StartMenuMusic();
    void StopMenuMusic();

    UIImage* FindImage(const char* name) const;
    // The control of that name in the active dialog, or null.
    UIControl* FindActiveControl(const char* name) const;
    // Performs a click on the control (button 0 also for hotkeys): list selection, edit focus, or the
    // dialog's OnClick with check and radio boxes toggling.
    void Click(UIControl* control, int button);
    // Puts the picture of the control's state on its sprite, or its colour, or hides it.
    void RefreshControlSprite(UIControl* control);

    void Update(float dt) override;
    void OnChar(int character) override;
    void OnMouseButton(int button, bool down) override;

    UIDialog* GetActiveDialog() const { return m_activeDialog; }
    UIDialog* FindDialog(const char* name) const;
    const PtrArray<UIDialog>& GetDialogs() const { return m_dialogs; }
    const PtrArray<UIImage>& GetImages() const { return m_images; }
    int GetCursorX() const { return m_cursorX; }
    int GetCursorY() const { return m_cursorY; }
    void SetCursor(int x, int y) {
        m_cursorX = x;
        m_cursorY = y;
    }
    UIControl* GetHoveredControl() const { return m_hovered; }
    UIControl* GetPressedControl() const { return m_pressed; }
    UIControl* GetEditFocus() const { return m_editFocus; }
    // What was typed into an edit box: its text without the caret, which only the box with the focus
    // carries (a name that ends in the caret's character keeps it once the focus has gone).
    std::string TypedText(const UIControl& edit) const;
    Sound* GetMenuMusic() const { return m_menuMusic; }
    Sound* GetClickSound() const { return m_clickSound; }
    Sound* GetRolloverSound() const { return m_rolloverSound; }

    // The volume of every UI sound: 0.6 + 0.4 x the master volume / 100.
    static float GetUIGain();
    // The distance between list rows for a font of that height: height - 2, at least 1.
    static int RowStep(int fontHeight);

private:
    void ReadImages();
    void MoveCursor();
    void UpdateHover();
    void UpdateControl(UIControl* control);
    void ShowControl(UIControl* control);
    void RefillList(UIControl* list);
    void RemoveCaret(UIControl* control);
    void TypeIntoFocus(int character);
    void PlaySound(Sound* sound);

    PtrArray<UIImage> m_images{true};
    PtrArray<UIDialog> m_dialogs{false};
    UIDialog* m_activeDialog = nullptr;
    UIControl* m_cursor = nullptr;
    int m_cursorX = 0;
    int m_cursorY = 0;
    UIControl* m_hovered = nullptr;
    UIControl* m_pressed = nullptr;
    UIControl* m_editFocus = nullptr;
    Sound* m_menuMusic = nullptr;
    Sound* m_rolloverSound = nullptr;
    Sound* m_clickSound = nullptr;
    SinglePlayerQuery m_isSinglePlayer;
    DialogFactory m_factory;
};
