// Dialog loading from "UI_<name>.ini", showing and hiding, control lookup and the default hooks.
#include "engine/ui/UIDialog.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kLayoutWidth = 640;
constexpr int kLayoutHeight = 480;
constexpr int kListFont = 4;
constexpr int kCaptionFont = 3;

struct TypeName {
    const char* name;
    int type;
};
constexpr TypeName kTypeNames[] = {
    {"STATIC", UI_STATIC},     {"BUTTON", UI_BUTTON},           {"EDITBOX", UI_EDITBOX},
    {"CHECKBOX", UI_CHECKBOX}, {"RADIOBUTTON", UI_RADIOBUTTON}, {"LISTBOX", UI_LISTBOX},
};

int ParseType(const char* value) {
    for (const TypeName& t : kTypeNames)
        if (strcasecmp(value, t.name) == 0)
            return t.type;
    return 0;
}

// Up to four comma-separated integers; returns how many were read.
int ReadColour(IniFile& ini, const char* key, int out[4]) {
    const char* value = nullptr;
    if (!ini.GetString(key, value) || !value)
        return 0;
    int read = std::sscanf(value, "%d ,%d ,%d ,%d", &out[0], &out[1], &out[2], &out[3]);
    return read < 0 ? 0 : read;
}

// The hotkey character: SPACE, ENTER, ESC in any case or one character (letters lowered); else 0.
int ParseHotkey(const char* value) {
    if (strcasecmp(value, "SPACE") == 0)
        return 32;
    if (strcasecmp(value, "ENTER") == 0)
        return 13;
    if (strcasecmp(value, "ESC") == 0)
        return 27;
    if (std::strlen(value) != 1)
        return 0;
    unsigned char c = static_cast<unsigned char>(value[0]);
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool ReadPair(IniFile& ini, const char* key, int& first, int& second) {
    if (!ini.HasEntry(key))
        return false;
    float a = 0, b = 0;
    if (!ini.GetPair(key, a, b))
        return false;
    first = static_cast<int>(a);
    second = static_cast<int>(b);
    return true;
}

bool ReadOptionalBool(IniFile& ini, const char* key, bool& out) {
    return ini.HasEntry(key) && ini.GetBool(key, out);
}

bool ReadOptionalFloat(IniFile& ini, const char* key, float& out) {
    return ini.HasEntry(key) && ini.GetFloat(key, out);
}

TextManager* Texts() {
    return g_engine ? g_engine->GetTextManager() : nullptr;
}

} // namespace

UIDialog::UIDialog(UIManager* manager, const char* name) : m_manager(manager) {
    m_name = strdup(name ? name : "");
    Load();
    UIDialog::SetActive(false);
}

UIDialog::~UIDialog() {
    std::free(m_name);
}

void UIDialog::Load() {
    float offsetX = static_cast<float>(g_screenWidth - kLayoutWidth) / 2;
    float offsetY = static_cast<float>(g_screenHeight - kLayoutHeight) / 2;
    char path[300];
    std::snprintf(path, sizeof path, "UI_%s.ini", m_name);
    IniFile ini(path);
    // A file without a single control (empty, or not a dialog file at all) would give a screen with no
    // way on; one saved as UTF-16 has been reported by the reader already.
    IniCheck(ini.IsUtf16() || ini.HasCategory("Control"), "no control found, see %s", path);
    while (ini.HasCategory("Control")) {
        ini.FindCategory("Control");
        if (UIControl* control = ReadControl(ini, offsetX, offsetY))
            m_controls.Add(control);
    }
}

UIControl* UIDialog::ReadControl(IniFile& ini, float offsetX, float offsetY) {
    UIControl* control = new UIControl;
    std::string name;
    ini.GetStringCopy("Name", name);
    IniCheck(name.size() < sizeof control->name, "Name = %s, at most %d characters expected, see %s",
             name.c_str(), static_cast<int>(sizeof control->name) - 1, ini.GetPath());
    std::snprintf(control->name, sizeof control->name, "%s", name.c_str());
    const char* typeName = "";
    ini.GetString("Type", typeName);
    if (!typeName)
        typeName = "";
    control->type = ParseType(typeName);
    if (control->type == 0) {
        Log("UI: control %s has an invalid type '%s'", control->name, typeName);
        delete control;
        return nullptr;
    }
    const int type = control->type;
    const bool isPressable = type == UI_BUTTON || type == UI_CHECKBOX || type == UI_RADIOBUTTON;

    ReadOptionalBool(ini, "Enabled", control->enabled);
    ReadOptionalBool(ini, "Visible", control->visible);
    bool anyImage = false;
    const char* imageName = nullptr;
    // A picture name the manager's image table does not hold is a data error of the dialog file.
    auto findNamedImage = [&](const char* key, const char* image) {
        UIImage* found = FindImage(image);
        IniCheck(found || !m_manager, "%s = %s names no image of UI.ini, see %s : %s", key, image,
                 control->name, ini.GetPath());
        return found;
    };
    if ((type == UI_STATIC || type == UI_EDITBOX) && ini.HasEntry("Image") &&
        ini.GetString("Image", imageName)) {
        control->images[UI_STATE_NORMAL] = findNamedImage("Image", imageName);
        anyImage = true;
    }
    const char* hotkey = nullptr;
    if (ini.HasEntry("Hotkey") && ini.GetString("Hotkey", hotkey) && hotkey)
        control->hotkey = ParseHotkey(hotkey);
    if (ini.HasEntry("Color")) {
        int colour[4] = {255, 255, 255, 255};
        if (ReadColour(ini, "Color", colour) == 4) {
            control->red = colour[0];
            control->green = colour[1];
            control->blue = colour[2];
            control->alpha = colour[3];
            control->hasColour = true;
        }
    }
    if (isPressable) {
        static const char* const kStateKeys[UIControl::kStateCount] = {"Normal", "Push", "Lit"};
        for (int state = 0; state < UIControl::kStateCount; ++state)
            if (ini.HasEntry(kStateKeys[state]) && ini.GetString(kStateKeys[state], imageName)) {
                control->images[state] = findNamedImage(kStateKeys[state], imageName);
                anyImage = true;
            }
    }

    int px = 0, py = 0;
    if (ReadPair(ini, "Pos", px, py)) {
        control->x = static_cast<int>(static_cast<float>(px) + offsetX);
        control->y = static_cast<int>(static_cast<float>(py) + offsetY);
    }
    if (!ReadPair(ini, "Size", control->w, control->h) && control->images[UI_STATE_NORMAL]) {
        control->w = control->images[UI_STATE_NORMAL]->width;
        control->h = control->images[UI_STATE_NORMAL]->height;
    }
    ReadOptionalFloat(ini, "Z", control->z);

    int rx = 0, ry = 0;
    control->boundX = control->x;
    control->boundY = control->y;
    if (ReadPair(ini, "BoundPos", rx, ry)) {
        control->boundX = control->x + rx;
        control->boundY = control->y + ry;
    }
    if (!ReadPair(ini, "BoundSize", control->boundW, control->boundH)) {
        control->boundW = control->w;
        control->boundH = control->h;
    }
    ReadOptionalBool(ini, "TextCentered", control->textCentred);
    control->textX = control->x;
    control->textY = control->y;
    if (ReadPair(ini, "TextPos", rx, ry)) {
        control->textX = control->x + rx;
        control->textY = control->y + ry;
    }
    if (!ReadPair(ini, "TextSize", control->textW, control->textH)) {
        control->textW = control->w;
        control->textH = control->h;
    }
    ReadOptionalFloat(ini, "TextZ", control->textZ);

    if (type == UI_EDITBOX) {
        if (ini.HasEntry("EditMaxChars"))
            ini.GetInt("EditMaxChars", control->maxChars);
        ReadOptionalBool(ini, "EditRestricted", control->restricted);
    }

    // The font index comes from the file: one that names no loaded font is a data error.
    control->font = type == UI_LISTBOX ? kListFont : kCaptionFont;
    if (ini.HasEntry("TextFont")) {
        int font = control->font;
        if (ini.GetInt("TextFont", font)) {
            TextManager* texts = Texts();
            int fontCount = texts ? texts->GetFontCount() : 0;
            bool valid = font >= 0 && font < fontCount;
            IniCheck(valid, "TextFont = %d, font index 0..%d expected, see %s", font, fontCount - 1,
                     ini.GetPath());
            if (valid)
                control->font = font;
        }
    }
    if (type == UI_LISTBOX) {
        MakeListRows(ini, *control);
    } else {
        const char* text = nullptr;
        bool hasText = ini.HasEntry("Text") && ini.GetString("Text", text) && text;
        MakeCaption(ini, *control, hasText, text);
    }

    static const char* const kSlaveKeys[2] = {"Slave1", "Slave2"};
    UIControl** slaves[2] = {&control->slave1, &control->slave2};
    for (int i = 0; i < 2; ++i) {
        const char* slaveName = nullptr;
        if (!ini.HasEntry(kSlaveKeys[i]) || !ini.GetString(kSlaveKeys[i], slaveName) || !slaveName)
            continue;
        if (UIControl* slave = FindControl(slaveName)) {
            *slaves[i] = slave;
            slave->enabled = false;
        }
    }

    if (anyImage || control->hasColour) {
        control->sprite = new Sprite;
        control->sprite->SetColor(control->red, control->green, control->blue);
        control->sprite->SetAlpha(control->alpha, true);
        AddChild(control->sprite);
    }
    return control;
}

void UIDialog::MakeListRows(IniFile& ini, UIControl& control) {
    TextManager* texts = Texts();
    if (!texts)
        return;
    int step = UIManager::RowStep(texts->GetFontHeight(control.font));
    int rows = control.textH > 0 ? control.textH / step : 0;
    IniCheck(rows <= UIControl::kMaxListRows,
             "TextSize height %d gives %d list rows, at most %d expected, see %s", control.textH, rows,
             UIControl::kMaxListRows, ini.GetPath());
    if (rows > UIControl::kMaxListRows)
        rows = UIControl::kMaxListRows;
    if (rows <= 0)
        return;
    control.rows = new TextObject*[rows];
    control.rowCount = rows;
    for (int i = 0; i < rows; ++i) {
        TextObject* row = texts->CreateText(control.font, UIControl::kTextCapacity);
        row->x = static_cast<float>(control.textX);
        row->y = static_cast<float>(control.textY + i * step);
        row->centred = false;
        row->depth = control.textZ + 1000.0f;
        row->Refresh();
        control.rows[i] = row;
    }
}

void UIDialog::MakeCaption(IniFile& ini, UIControl& control, bool hasText, const char* text) {
    // An edit box always gets a caption, empty without Text, so that the caret has a text to go into.
    if (!hasText && control.type != UI_EDITBOX)
        return;
    TextManager* texts = Texts();
    if (!texts)
        return;
    int colour[4] = {255, 186, 0, control.type == UI_BUTTON ? 191 : 255};
    if (ini.HasEntry("TextColor"))
        ReadColour(ini, "TextColor", colour);
    TextObject* caption = texts->CreateText(control.font, UIControl::kTextCapacity);
    caption->SetColor(colour[0], colour[1], colour[2], colour[3]);
    if (control.type != UI_BUTTON) {
        caption->SetShadowColor(0, 0, 0, 255);
        caption->shadow = true;
    }
    caption->SetText(hasText ? text : "");
    if (control.textCentred) {
        caption->x = static_cast<float>(control.textX + control.textW / 2);
        caption->y = static_cast<float>(control.textY + control.textH / 2);
        caption->centred = true;
    } else {
        caption->x = static_cast<float>(control.textX);
        caption->y = static_cast<float>(control.textY);
    }
    caption->depth = control.textZ + 1000.0f;
    caption->Refresh();
    control.text = caption;
}

void UIDialog::SetActive(bool active) {
    for (int i = 0; i < m_controls.Count(); ++i) {
        UIControl* control = m_controls[i];
        bool shown = active && control->visible;
        if (control->sprite)
            control->sprite->SetActive(shown);
        if (control->text) {
            control->text->visible = shown;
            control->text->Refresh();
        }
        control->refresh = true;
        for (int row = 0; row < control->rowCount; ++row) {
            control->rows[row]->visible = shown;
            control->rows[row]->Refresh();
        }
    }
    SceneNode::SetActive(active);
}

void UIDialog::FillListRow(UIControl*, int, TextObject*, bool) {}

void UIDialog::OnActivate() {}

void UIDialog::OnDeactivate() {}

bool UIDialog::OnClick(UIControl*, int) {
    return true;
}

bool UIDialog::OnListSelect(UIControl*, int, int) {
    return true;
}

void UIDialog::OnHover(UIControl*) {}

UIControl* UIDialog::FindControl(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < m_controls.Count(); ++i)
        if (strcasecmp(m_controls[i]->name, name) == 0)
            return m_controls[i];
    return nullptr;
}

UIControl* UIDialog::GetControl(int index) const {
    return m_controls.Get(index);
}

UIImage* UIDialog::FindImage(const char* name) const {
    return m_manager ? m_manager->FindImage(name) : nullptr;
}

void UIDialog::SetControlImage(UIControl* control, int state, const char* imageName, bool resize) {
    if (!control || state < 0 || state >= UIControl::kStateCount)
        return;
    UIImage* image = FindImage(imageName);
    control->images[state] = image;
    if (resize && image) {
        control->w = image->width;
        control->h = image->height;
    }
}
