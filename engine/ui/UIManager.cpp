// The UI manager: the image table, dialog activation, the per-frame cursor, hover, states and list
// refills, mouse buttons, clicks, hotkeys and edit-box typing, and the UI sounds.
#include "engine/ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIImage.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr char kCaret = '_';
constexpr int kBackspace = 8;

UIDialog* MakePlainDialog(UIManager* manager, const char* name) {
    return new UIDialog(manager, name);
}

void CopyBounded(char* out, size_t size, const std::string& value, const char* key, const char* path) {
    IniCheck(value.size() < size, "%s = %s, at most %d characters expected, see %s", key, value.c_str(),
             static_cast<int>(size) - 1, path);
    std::snprintf(out, size, "%s", value.c_str());
}

} // namespace

const char* const UIManager::kDialogNames[kDialogCount] = {
    "MainMenu", "Options",    "NameEntry",  "AddPlayer",  "LevelSelect", "ConnectionType", "NetNameEntry",
    "Telegram", "HelpScreen", "Objectives", "DeleteChar", "ErrorMsg",    "Connecting",     "MissionFailed",
    "Ipx",      "Tcpip",      "Staging",    "IngameMenu", "Scoring",
};

float UIManager::GetUIGain() {
    return 0.6f + 0.4f * static_cast<float>(g_soundVolume) * 0.01f;
}

int UIManager::RowStep(int fontHeight) {
    return fontHeight - 2 >= 1 ? fontHeight - 2 : 1;
}

UIManager::UIManager(SinglePlayerQuery isSinglePlayer, DialogFactory factory)
    : m_isSinglePlayer(isSinglePlayer), m_factory(factory ? factory : MakePlainDialog) {
    m_cursorX = g_screenWidth / 2;
    m_cursorY = g_screenHeight / 2;
    m_clickSound = new Sound;
    m_clickSound->SetFileName("Sounds\\click.wav");
    m_clickSound->SetVolume(GetUIGain());
    m_clickSound->Load();
    m_rolloverSound = new Sound;
    m_rolloverSound->SetFileName("Sounds\\rollover.wav");
    m_rolloverSound->Load();
    m_rolloverSound->SetVolume(GetUIGain());
    LoadImagesAndDialogs();
}

UIManager::~UIManager() {
    StopMenuMusic();
    ReleaseImages();
    delete m_clickSound;
    delete m_rolloverSound;
}

void UIManager::ReadImages() {
    IniFile ini("UI.ini");
    while (ini.HasCategory("Image")) {
        ini.FindCategory("Image");
        UIImage* image = new UIImage;
        std::string value;
        ini.GetStringCopy("Name", value);
        CopyBounded(image->name, sizeof image->name, value, "Name", ini.GetPath());
        value.clear();
        if (ini.HasEntry("File"))
            ini.GetStringCopy("File", value);
        CopyBounded(image->file, sizeof image->file, value, "File", ini.GetPath());
        float a = 0, b = 0;
        if (ini.HasEntry("Pos") && ini.GetPair("Pos", a, b)) {
            image->sourceX = static_cast<int>(a);
            image->sourceY = static_cast<int>(b);
        }
        a = b = 0;
        if (ini.HasEntry("Size") && ini.GetPair("Size", a, b)) {
            image->width = static_cast<int>(a);
            image->height = static_cast<int>(b);
        } else {
            Log("UI: can't get size for image '%s'", image->name);
        }
        m_images.Add(image);
    }
}

void UIManager::LoadImagesAndDialogs() {
    if (m_images.Count() == 0)
        ReadImages();
    TextureManager* textures = g_engine ? g_engine->GetTextureManager() : nullptr;
    for (int i = 0; i < m_images.Count(); ++i) {
        UIImage* image = m_images[i];
        if (image->texture)
            continue;
        if (textures && image->file[0] && FileReadable(image->file))
            image->texture = textures->LoadTexture(image->file, true);
        else
            Log("Can't find texture '%s'", image->file);
        // A picture file named that cannot be loaded leaves its controls blank: a data error of UI.ini.
        IniCheck(!textures || !image->file[0] || image->texture,
                 "File = %s cannot be loaded, see %s : UI.ini", image->file, image->name);
    }
    m_activeDialog = nullptr;
    for (const char* name : kDialogNames) {
        UIDialog* dialog = m_factory(this, name);
        m_dialogs.Add(dialog);
        AddChild(dialog);
    }
}

void UIManager::ReleaseImages() {
    for (int i = 0; i < m_images.Count(); ++i)
        if (m_images[i]->texture) {
            m_images[i]->texture->Release();
            m_images[i]->texture = nullptr;
        }
}

UIDialog* UIManager::FindDialog(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < m_dialogs.Count(); ++i)
        if (strcasecmp(m_dialogs[i]->GetName(), name) == 0)
            return m_dialogs[i];
    return nullptr;
}

bool UIManager::ActivateDialog(const char* name, bool noPause) {
    UIDialog* dialog = FindDialog(name);
    if (!dialog)
        return false;
    if (UIDialog* old = m_activeDialog) {
        m_activeDialog = nullptr;
        Log("UI: Deactivating dialog %s", old->GetName());
        old->OnDeactivate();
        old->SetActive(false);
    }
    m_activeDialog = dialog;
    Log("UI: Activating dialog %s", dialog->GetName());
    dialog->SetActive(true);
    dialog->OnActivate();
    // OnActivate may itself have switched to another dialog; the cursor belongs to the one now active.
    m_cursor = m_activeDialog ? m_activeDialog->FindControl("cursor") : nullptr;
    if (m_editFocus) {
        RemoveCaret(m_editFocus);
        m_editFocus = nullptr;
    }
    m_hovered = nullptr;
    m_pressed = nullptr;
    // A dialog that closed itself at once (a skipped briefing) leaves the menus hidden.
    if (g_engine && m_activeDialog) {
        g_engine->SetUIActive(true);
        bool singlePlayer = m_isSinglePlayer ? m_isSinglePlayer() : true;
        if (singlePlayer && !noPause)
            g_engine->SetPaused(true);
    }
    return true;
}

void UIManager::Hide() {
    Log("UI: Hiding");
    StopMenuMusic();
    // The dialog is no longer the active one while it closes: a closing that starts a mission hides the
    // menus again, and must not close the same dialog a second time.
    if (UIDialog* dialog = m_activeDialog) {
        m_activeDialog = nullptr;
        dialog->OnDeactivate();
        dialog->SetActive(false);
    }
    m_cursor = nullptr;
    m_hovered = nullptr;
    m_pressed = nullptr;
    if (m_editFocus) {
        RemoveCaret(m_editFocus);
        m_editFocus = nullptr;
    }
    if (g_engine) {
        g_engine->SetPaused(false);
        g_engine->SetUIActive(false);
    }
}

void UIManager::StartMenuMusic() {
    if (m_menuMusic)
        return;
    m_menuMusic = new Sound;
    m_menuMusic->SetFileName("Sounds\\UI Music.wav");
    m_menuMusic->SetStreaming(true);
    m_menuMusic->SetLoadOnPlay(true);
    m_menuMusic->Load();
    m_menuMusic->SetVolume(GetUIGain());
    m_menuMusic->Play();
}

void UIManager::StopMenuMusic() {
    if (!m_menuMusic)
        return;
    m_menuMusic->Stop();
    delete m_menuMusic;
    m_menuMusic = nullptr;
}

UIImage* UIManager::FindImage(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < m_images.Count(); ++i)
        if (strcasecmp(m_images[i]->name, name) == 0)
            return m_images[i];
    return nullptr;
}

UIControl* UIManager::FindActiveControl(const char* name) const {
    return m_activeDialog ? m_activeDialog->FindControl(name) : nullptr;
}

void UIManager::PlaySound(Sound* sound) {
    if (!sound)
        return;
    sound->Rewind();
    sound->SetVolume(GetUIGain());
    sound->Play();
}

void UIManager::MoveCursor() {
    float dx = 0, dy = 0;
    float scale = g_engine ? g_engine->GetTimeScale() : 1.0f;
    if (g_engine && scale != 0.0f) {
        dx = g_engine->GetMouseAxis(0) / scale;
        dy = g_engine->GetMouseAxis(1) / scale;
    }
    m_cursorX = static_cast<int>(static_cast<float>(m_cursorX) + dx);
    m_cursorY = static_cast<int>(static_cast<float>(m_cursorY) + dy);
    int minX = m_cursor ? -m_cursor->w : 0;
    int minY = m_cursor ? -m_cursor->h : 0;
    if (m_cursorX < minX)
        m_cursorX = minX;
    if (m_cursorX > g_screenWidth)
        m_cursorX = g_screenWidth;
    if (m_cursorY < minY)
        m_cursorY = minY;
    if (m_cursorY > g_screenHeight)
        m_cursorY = g_screenHeight;
    if (m_cursor && m_cursor->sprite)
        m_cursor->sprite->SetRect(static_cast<float>(m_cursorX), static_cast<float>(m_cursorY),
                                  static_cast<float>(m_cursorX + m_cursor->w),
                                  static_cast<float>(m_cursorY + m_cursor->h));
}

void UIManager::UpdateHover() {
    UIControl* hovered = nullptr;
    for (int i = 0; i < m_activeDialog->GetControlCount(); ++i) {
        UIControl* control = m_activeDialog->GetControl(i);
        if (!control->visible)
            continue;
        if (m_cursorX < control->boundX || m_cursorX >= control->boundX + control->boundW ||
            m_cursorY < control->boundY || m_cursorY >= control->boundY + control->boundH)
            continue;
        if (!hovered || control->z > hovered->z)
            hovered = control;
    }
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_activeDialog->OnHover(hovered);
    if (!m_pressed && hovered && hovered->visible && hovered->enabled && hovered->images[UI_STATE_NORMAL] &&
        hovered->images[UI_STATE_LIT] && hovered->images[UI_STATE_NORMAL] != hovered->images[UI_STATE_LIT])
        PlaySound(m_rolloverSound);
}

void UIManager::ShowControl(UIControl* control) {
    if (control->sprite)
        control->sprite->SetActive(control->visible);
    if (control->text) {
        control->text->visible = control->visible;
        control->text->Refresh();
    }
}

void UIManager::UpdateControl(UIControl* control) {
    ShowControl(control);
    bool hovered = control == m_hovered;
    bool pressed = control == m_pressed;
    switch (control->type) {
    case UI_BUTTON:
        if (!control->enabled)
            control->state = UI_STATE_NORMAL;
        else if (!m_pressed && hovered)
            control->state = UI_STATE_LIT;
        else if (pressed && hovered)
            control->state = UI_STATE_PUSH;
        else if (pressed)
            control->state = UI_STATE_LIT;
        else
            control->state = UI_STATE_NORMAL;
        break;
    case UI_CHECKBOX:
    case UI_RADIOBUTTON:
        // Held down under the cursor it still shows its hover picture: only another control's press
        // turns the hover off.
        if (hovered && (!m_pressed || pressed))
            control->state = control->ticked ? UI_STATE_PUSH : UI_STATE_LIT;
        else if (hovered)
            control->state = UI_STATE_NORMAL;
        else
            control->state = control->ticked ? UI_STATE_PUSH : UI_STATE_NORMAL;
        break;
    default:
        control->state = UI_STATE_NORMAL;
        break;
    }
    if (control->text) {
        if (control->textCentred) {
            control->text->x = static_cast<float>(control->textX + control->textW / 2);
            control->text->y = static_cast<float>(control->textY + control->textH / 2);
            control->text->centred = true;
        } else {
            control->text->x = static_cast<float>(control->textX);
            control->text->y = static_cast<float>(control->textY);
        }
        control->text->depth = control->textZ + 1000.0f;
        control->text->Refresh();
    }
    RefreshControlSprite(control);
    for (UIControl* slave : {control->slave1, control->slave2}) {
        if (!slave)
            continue;
        slave->state = control->state;
        slave->visible = control->visible;
        slave->enabled = control->enabled;
        ShowControl(slave);
        RefreshControlSprite(slave);
    }
    if (control->type == UI_LISTBOX && control->refresh)
        RefillList(control);
}

void UIManager::RefillList(UIControl* list) {
    for (int i = 0; i < list->rowCount; ++i) {
        TextObject* row = list->rows[i];
        int item = list->top + i;
        if (item != list->selection && list->enabled) {
            row->SetColor(255, 186, 0, 160);
            row->shadow = false;
        } else {
            row->SetColor(255, 186, 0, 255);
            row->SetShadowColor(0, 0, 0, 255);
            row->shadow = true;
        }
        if (item >= 0 && item < list->itemCount) {
            m_activeDialog->FillListRow(list, item, row, item == list->selection);
            row->visible = true;
        } else {
            row->visible = false;
        }
        row->Refresh();
    }
    list->refresh = false;
}

void UIManager::RefreshControlSprite(UIControl* control) {
    if (!control || !control->sprite)
        return;
    Sprite* sprite = control->sprite;
    if (!control->visible) {
        sprite->SetActive(false);
        return;
    }
    int state = control->state >= 0 && control->state < UIControl::kStateCount ? control->state : 0;
    UIImage* image = control->images[state];
    if (image) {
        Texture* texture = image->texture;
        if (texture && texture->GetWidth() > 0 && texture->GetHeight() > 0) {
            float tw = static_cast<float>(texture->GetWidth());
            float th = static_cast<float>(texture->GetHeight());
            sprite->SetActive(true);
            sprite->SetTexture(texture);
            sprite->SetTexCoords(static_cast<float>(image->sourceX) / tw,
                                 static_cast<float>(image->sourceY) / th,
                                 static_cast<float>(image->sourceX + image->width) / tw,
                                 static_cast<float>(image->sourceY + image->height) / th);
        } else {
            sprite->SetActive(false);
        }
    } else if (control->hasColour) {
        sprite->SetTexture(nullptr);
        sprite->SetActive(true);
    } else {
        sprite->SetActive(false);
    }
    if (control != m_cursor)
        sprite->SetRect(static_cast<float>(control->x), static_cast<float>(control->y),
                        static_cast<float>(control->x + control->w),
                        static_cast<float>(control->y + control->h));
    sprite->SetDepth(control->z + 1000.0f);
}

void UIManager::Update(float dt) {
    if (m_menuMusic) {
        m_menuMusic->Service(g_engine ? g_engine->GetRealDt() : 0.0f);
        m_menuMusic->SetVolume(GetUIGain());
    }
    if (m_activeDialog) {
        MoveCursor();
        UpdateHover();
        for (int i = 0; i < m_activeDialog->GetControlCount(); ++i)
            UpdateControl(m_activeDialog->GetControl(i));
    }
    SceneNode::Update(dt);
}

void UIManager::OnMouseButton(int button, bool down) {
    if (m_activeDialog) {
        if (down) {
            PlaySound(m_clickSound);
            if (m_hovered && m_editFocus && m_editFocus != m_hovered) {
                RemoveCaret(m_editFocus);
                m_editFocus = nullptr;
            }
            if (!m_hovered) {
                m_pressed = nullptr;
            } else if (m_hovered->visible && m_hovered->enabled) {
                if (m_hovered->type == UI_LISTBOX || m_hovered->type == UI_EDITBOX)
                    Click(m_hovered, button);
                else
                    m_pressed = m_hovered;
            }
        } else {
            UIControl* pressed = m_pressed;
            m_pressed = nullptr;
            if (pressed && pressed == m_hovered && pressed->visible && pressed->enabled)
                Click(pressed, button);
        }
    }
    SceneNode::OnMouseButton(button, down);
}

void UIManager::Click(UIControl* control, int button) {
    if (!control || !m_activeDialog)
        return;
    UIDialog* dialog = m_activeDialog;
    switch (control->type) {
    case UI_LISTBOX: {
        // A click on an empty list selects nothing; a click above the first row counts as the first row.
        if (control->itemCount <= 0)
            return;
        TextManager* texts = g_engine ? g_engine->GetTextManager() : nullptr;
        int step = RowStep(texts ? texts->GetFontHeight(control->font) : 0);
        int row = (m_cursorY - control->textY) / step;
        if (row < 0)
            row = 0;
        int item = control->top + row;
        if (item > control->itemCount - 1)
            item = control->itemCount - 1;
        if (item < 0)
            item = 0;
        if (dialog->OnListSelect(control, control->selection, item)) {
            control->selection = item;
            control->refresh = true;
            Log("UI: button %d clicked listbox %s item %d", button, control->name, item);
        }
        break;
    }
    case UI_EDITBOX:
        if (dialog->OnClick(control, button) && m_editFocus != control) {
            if (m_editFocus)
                RemoveCaret(m_editFocus);
            m_editFocus = control;
            if (control->text)
                control->text->AppendChar(kCaret);
            Log("UI: button %d clicked editbox %s", button, control->name);
        }
        break;
    default:
        Log("UI: button %d clicked %s", button, control->name);
        // A taken click toggles a check box and selects a radio button (clicking the selected one again
        // keeps it selected); the dialogs clear the other buttons of the group.
        if (dialog->OnClick(control, button)) {
            if (control->type == UI_CHECKBOX)
                control->ticked = !control->ticked;
            else if (control->type == UI_RADIOBUTTON)
                control->ticked = true;
        }
        break;
    }
}

void UIManager::RemoveCaret(UIControl* control) {
    if (!control || !control->text)
        return;
    const char* text = control->text->GetText();
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == kCaret)
        control->text->DeleteLastChar();
}

std::string UIManager::TypedText(const UIControl& edit) const {
    std::string text = edit.text ? edit.text->GetText() : "";
    if (m_editFocus == &edit && !text.empty() && text.back() == kCaret)
        text.pop_back();
    return text;
}

void UIManager::TypeIntoFocus(int character) {
    TextObject* text = m_editFocus->text;
    if (!text)
        return;
    if (character == kBackspace) {
        RemoveCaret(m_editFocus);
        text->DeleteLastChar();
        text->AppendChar(kCaret);
        return;
    }
    if (character < 32 || character > 126)
        return;
    if (m_editFocus->restricted && std::strchr(kRestrictedCharacters, character))
        return;
    int length = static_cast<int>(std::strlen(text->GetText()));
    if (length - 1 >= m_editFocus->maxChars)
        return;
    RemoveCaret(m_editFocus);
    text->AppendChar(character);
    text->AppendChar(kCaret);
    if (text->GetWidth() > static_cast<float>(m_editFocus->textW)) {
        text->DeleteLastChar();
        text->DeleteLastChar();
        text->AppendChar(kCaret);
    }
}

void UIManager::OnChar(int character) {
    if (m_activeDialog) {
        if (!m_editFocus) {
            int key = character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
            for (int i = 0; i < m_activeDialog->GetControlCount(); ++i) {
                UIControl* control = m_activeDialog->GetControl(i);
                if (control->hotkey != 0 && control->hotkey == key && control->visible && control->enabled) {
                    PlaySound(m_clickSound);
                    Click(control, 0);
                    break;
                }
            }
        } else {
            TypeIntoFocus(character);
        }
    }
    SceneNode::OnChar(character);
}
