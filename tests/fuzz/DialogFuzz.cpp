// Mutation fuzzing of the menus' dialog files under the sanitizers: a main menu with every kind of control
// (pictures, colours, buttons with hotkeys, edit boxes, check and radio boxes with slaves, list boxes with
// rows, fonts and text rectangles) and, now and then, the image table UI.ini are damaged, loaded by a UI
// manager on the recording device and used: the cursor visits every control, buttons are pressed, text is
// typed and lists are filled and scrolled. A damaged file may stop with a data error, never touch memory
// outside its arrays.
// Usage: dialog_fuzz [iterations]
#include "engine/defs/IniErrors.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIManager.h"
#include "tests/support/engine/UITestFixture.h"
#include "tests/support/writers/ByteMutator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

int g_iterations = 1500;

const char* const kMainMenu =
    "// every kind of control\n"
    "[Control]\nName = Background\nType = STATIC\nImage = Normal\nPos = 0,0\nZ = 0\n"
    "[Control]\nName = Shade\nType = STATIC\nColor = 10,20,30,128\nPos = 20,20\n"
    "Size = 600,440\nZ = 0.5\nVisible = true\n"
    "[Control]\nName = Go\nType = BUTTON\nNormal = Normal\nPush = Push\nLit = Lit\n"
    "Pos = 200,170\nZ = 1\nTextCentered = true\nTextZ = 2\nText = Go on\nHotkey = G\n"
    "BoundPos = -4,-4\nBoundSize = 40,24\n"
    "[Control]\nName = Quit\nType = BUTTON\nNormal = Normal\nPos = 200,230\nSize = 64,16\n"
    "Z = 1\nText = Quit\nHotkey = ESC\nTextColor = 255,0,0,255\nEnabled = false\n"
    "[Control]\nName = Player\nType = EDITBOX\nImage = Lit\nPos = 100,300\nSize = 120,20\n"
    "Z = 2\nEditMaxChars = 12\nEditRestricted = true\nTextPos = 4,2\nTextSize = 110,16\n"
    "TextFont = 2\n"
    "[Control]\nName = Sound\nType = CHECKBOX\nNormal = Normal\nLit = Lit\n"
    "Pos = 300,300\nZ = 2\nText = Sound\n"
    "[Control]\nName = Fast\nType = RADIOBUTTON\nNormal = Normal\nPush = Push\n"
    "Pos = 300,330\nZ = 2\nSlave1 = Slow\nSlave2 = Sound\n"
    "[Control]\nName = Slow\nType = RADIOBUTTON\nNormal = Normal\nPos = 340,330\nZ = 2\n"
    "Slave1 = Fast\n"
    "[Control]\nName = Levels\nType = LISTBOX\nPos = 420,100\nSize = 200,160\nZ = 3\n"
    "TextPos = 4,4\nTextSize = 190,150\nTextFont = 1\nColor = 0,0,0,200\n"
    "[Control]\nName = cursor\nType = STATIC\nImage = Push\nPos = 0,0\nZ = 100\n"
    "BoundSize = 0,0\n";

const char* const kImages = "[Image]\nName = Normal\nFile = Pics.tga\nPos = 0,0\nSize = 32,16\n"
                            "[Image]\nName = Lit\nFile = Pics.tga\nPos = 0,16\nSize = 32,16\n"
                            "[Image]\nName = Push\nFile = Pics.tga\nPos = 0,32\nSize = 64,32\n";

// Fills list rows the way the game's screens do.
class FillingDialog : public UIDialog {
public:
    FillingDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void FillListRow(UIControl*, int item, TextObject* row, bool selected) override {
        char text[40];
        std::snprintf(text, sizeof text, "level %d%s", item, selected ? " <" : "");
        row->SetText(text);
    }
};

UIDialog* MakeFillingDialog(UIManager* manager, const char* name) {
    return new FillingDialog(manager, name);
}

class DialogFuzz : public UITestFixture {};

// Points at the middle of every control, presses and lets go, types into whatever has the focus and moves
// through the lists.
void Use(UIManager& manager, UIDialog& dialog) {
    for (int i = 0; i < dialog.GetControlCount(); ++i) {
        UIControl* control = dialog.GetControl(i);
        if (control->type == UI_LISTBOX)
            control->itemCount = 3 + i % 40;
    }
    for (int i = 0; i < dialog.GetControlCount(); ++i) {
        const UIControl* control = dialog.GetControl(i);
        manager.SetCursor(control->x + control->w / 2, control->y + control->h / 2);
        manager.Update(0.02f);
        manager.OnMouseButton(0, true);
        manager.Update(0.02f);
        manager.OnMouseButton(0, false);
        for (const char* c = "Ab9 _\x08\x0d\xe9"; *c; ++c)
            manager.OnChar(static_cast<unsigned char>(*c));
        manager.OnChar('g');
        manager.Update(0.02f);
    }
    manager.SetCursor(-50, 900);
    manager.Update(0.02f);
}

TEST_F(DialogFuzz, DamagedDialogFilesLoadOrStopWithADataError) {
    WriteImagesAndEmptyDialogs();
    WriteTexture("Pics.tga", 64, 64);
    std::mt19937 rng(20261216);
    int loaded = 0, refused = 0;
    for (int i = 0; i < g_iterations; ++i) {
        WriteIni("UI_MainMenu.ini", fuzzing::MutateText(kMainMenu, rng));
        WriteIni("UI.ini", i % 8 == 7 ? fuzzing::MutateText(kImages, rng) : std::string(kImages));
        OpenIniErrorLog();
        UIManager* manager = nullptr;
        try {
            manager = new UIManager(nullptr, MakeFillingDialog);
            engine->AddChild(manager);
            if (manager->ActivateDialog("MainMenu", true)) {
                Use(*manager, *manager->GetActiveDialog());
                ++loaded;
            }
        } catch (const FatalErrorThrown&) {
            ++refused;
        }
        if (manager) {
            manager->Hide();
            SceneNode::DeleteNode(manager);
        }
    }
    std::printf(
        "dialog_fuzz: %d mutated dialog files, %d shown, %d stopped with a data error, none crashed\n",
        g_iterations, loaded, refused);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_iterations = std::atoi(argv[1]);
    return RUN_ALL_TESTS();
}
