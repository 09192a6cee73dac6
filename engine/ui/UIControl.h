// One control of a dialog (button, check box, radio button, edit box, list box or static picture/label) as
// read from its dialog file: rectangles, picture per state, caption or list rows, and the flags and list
// fields that the dialogs set directly.
#pragma once

class Sprite;
class TextObject;
struct UIImage;

enum UIControlType {
    UI_STATIC = 1,
    UI_BUTTON = 2,
    UI_EDITBOX = 3,
    UI_CHECKBOX = 4,
    UI_RADIOBUTTON = 5,
    UI_LISTBOX = 6,
};

// Control states, chosen each frame by the UI manager; each has its own picture.
enum UIControlState {
    UI_STATE_NORMAL = 0,
    UI_STATE_PUSH = 1,
    UI_STATE_LIT = 2,
};

struct UIControl {
    static constexpr int kNameSize = 36;
    static constexpr int kStateCount = 3;
    // The most rows a list box gets; a taller text rectangle is a data error.
    static constexpr int kMaxListRows = 64;
    // Room of each caption and row text object.
    static constexpr int kTextCapacity = 64;

    char name[kNameSize] = "";
    int type = 0;
    int state = UI_STATE_NORMAL;
    bool visible = true;
    bool enabled = true;
    bool hasColour = false;
    int x = 0, y = 0, w = 0, h = 0;
    float z = 0;
    int boundX = 0, boundY = 0, boundW = 0, boundH = 0;
    int textX = 0, textY = 0, textW = 0, textH = 0;
    float textZ = 0;
    bool textCentred = false;
    int font = 0;
    // The caption; every control but a list box with Text has one, and every edit box.
    TextObject* text = nullptr;
    // The visible rows of a list box, top to bottom; the array is owned, the texts belong to the TextManager.
    TextObject** rows = nullptr;
    int rowCount = 0;
    int selection = 0;
    int top = 0;
    int itemCount = 0;
    bool refresh = false;
    int maxChars = 0;
    bool restricted = false;
    UIImage* images[kStateCount] = {};
    bool ticked = false;
    // A child node of the dialog; null without any image or colour.
    Sprite* sprite = nullptr;
    int hotkey = 0;
    UIControl* slave1 = nullptr;
    UIControl* slave2 = nullptr;
    int red = 255, green = 255, blue = 255, alpha = 255;

    UIControl() = default;
    ~UIControl() { delete[] rows; }
    UIControl(const UIControl&) = delete;
    UIControl& operator=(const UIControl&) = delete;
};
