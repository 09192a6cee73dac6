// Dialog files against the controls they make: the layout offset, rectangles and their defaults, captions,
// list rows, colours, hotkeys, slaves, and the bad values that are data errors or dropped controls.
#include "engine/ui/UIDialog.h"

#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIImage.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/UITestFixture.h"

#include <functional>

namespace {

class UIDialogTest : public UITestFixture {
protected:
    void SetUp() override {
        UITestFixture::SetUp();
        WriteImagesAndEmptyDialogs();
        manager = new UIManager;
        engine->AddChild(manager);
        LogLines().clear();
    }
    // Loads a dialog from the file text; the caller deletes it.
    UIDialog* Load(const std::string& text) {
        WriteIni("UI_Probe.ini", text);
        return new UIDialog(manager, "Probe");
    }
    LogCapture logCapture;
    UIManager* manager = nullptr;
};

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

TEST_F(UIDialogTest, FileSnippetsMakeTheirControls) {
    int listFontHeight = texts->GetFontHeight(4);
    int rowStep = listFontHeight - 2;
    struct Case {
        const char* what;
        int width, height;
        std::string file;
        const char* errorPart; // a data error expected, or null for none
        const char* logPart;   // a log line expected, or null
        std::function<void(UIDialog&)> check;
    };
    std::vector<Case> cases = {
        {"offset on 800 x 600, rectangles default to the control's", 800, 600,
         "[Control]\nName = A\nType = STATIC\nPos = 100,50\nSize = 40,30\n", nullptr, nullptr,
         [](UIDialog& d) {
             UIControl* c = d.FindControl("a");
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->type, UI_STATIC);
             EXPECT_EQ((std::vector<int>{c->x, c->y, c->w, c->h}), (std::vector<int>{180, 110, 40, 30}));
             EXPECT_EQ((std::vector<int>{c->boundX, c->boundY, c->boundW, c->boundH}),
                       (std::vector<int>{180, 110, 40, 30}));
             EXPECT_EQ((std::vector<int>{c->textX, c->textY, c->textW, c->textH}),
                       (std::vector<int>{180, 110, 40, 30}));
             EXPECT_TRUE(c->visible && c->enabled);
             EXPECT_EQ(c->text, nullptr);
             EXPECT_EQ(c->sprite, nullptr) << "no picture and no colour: no sprite";
         }},
        {"bound and text rectangles relative to Pos; fractions truncated", 640, 480,
         "[Control]\nName = B\nType = BUTTON\nPos = 10.9,20.5\nSize = 50,20\nBoundPos = 5,6\nBoundSize = "
         "7,8\n"
         "TextPos = -2,3\nTextSize = 30,10\nZ = 2.5\nTextZ = 3\n",
         nullptr, nullptr,
         [](UIDialog& d) {
             UIControl* c = d.GetControl(0);
             EXPECT_EQ((std::vector<int>{c->x, c->y, c->boundX, c->boundY, c->boundW, c->boundH}),
                       (std::vector<int>{10, 20, 15, 26, 7, 8}));
             EXPECT_EQ((std::vector<int>{c->textX, c->textY, c->textW, c->textH}),
                       (std::vector<int>{8, 23, 30, 10}));
             EXPECT_FLOAT_EQ(c->z, 2.5f);
             EXPECT_FLOAT_EQ(c->textZ, 3.0f);
         }},
        {"the size comes from the state-0 picture; unknown pictures stay null, a data error", 640, 480,
         "[Control]\nName = B\nType = BUTTON\nNormal = normal\nPush = Push\nLit = NoSuchPicture\n",
         "Lit = NoSuchPicture names no image of UI.ini, see B : UI_Probe.ini", nullptr,
         [](UIDialog& d) {
             UIControl* c = d.GetControl(0);
             EXPECT_EQ(c->w, 32);
             EXPECT_EQ(c->h, 16);
             ASSERT_NE(c->images[0], nullptr);
             EXPECT_STREQ(c->images[0]->name, "Normal");
             ASSERT_NE(c->images[1], nullptr);
             EXPECT_EQ(c->images[2], nullptr);
             ASSERT_NE(c->sprite, nullptr);
             EXPECT_EQ(c->sprite->GetParent(), &d);
             EXPECT_FALSE(c->sprite->IsActive()) << "a new dialog is hidden";
         }},
        {"captions: a button's has alpha 191 and no shadow, a static's is opaque with a shadow", 640, 480,
         "[Control]\nName = B\nType = BUTTON\nText = Go\n[Control]\nName = S\nType = STATIC\nText = Hello\n"
         "[Control]\nName = T\nType = STATIC\nText = Hi\nTextColor = 1,2,3\nTextCentered = true\nPos = 0,0\n"
         "Size = 100,40\n",
         nullptr, nullptr,
         [](UIDialog& d) {
             UIControl* b = d.FindControl("B");
             ASSERT_NE(b->text, nullptr);
             EXPECT_EQ(b->font, 3);
             EXPECT_EQ(b->text->GetColor(), 0xBFFFBA00u);
             EXPECT_FALSE(b->text->shadow);
             EXPECT_STREQ(b->text->GetText(), "Go");
             UIControl* s = d.FindControl("S");
             EXPECT_EQ(s->text->GetColor(), 0xFFFFBA00u);
             EXPECT_TRUE(s->text->shadow);
             EXPECT_EQ(s->text->GetShadowColor(), 0xFF000000u);
             EXPECT_FLOAT_EQ(s->text->depth, 1000.0f);
             UIControl* t = d.FindControl("T");
             EXPECT_EQ(t->text->GetColor(), 0xFF010203u) << "the alpha not given keeps its default";
             EXPECT_TRUE(t->text->centred);
             EXPECT_FLOAT_EQ(t->text->x, 50.0f);
             EXPECT_FLOAT_EQ(t->text->y, 20.0f);
         }},
        {"a list box gets one row per font height less 2, in font 4", 640, 480,
         "[Control]\nName = L\nType = LISTBOX\nPos = 10,20\nTextSize = 200,100\n", nullptr, nullptr,
         [&](UIDialog& d) {
             UIControl* c = d.GetControl(0);
             EXPECT_EQ(c->font, 4);
             EXPECT_EQ(c->text, nullptr);
             ASSERT_EQ(c->rowCount, 100 / rowStep);
             for (int i = 0; i < c->rowCount; ++i) {
                 EXPECT_FLOAT_EQ(c->rows[i]->x, 10.0f);
                 EXPECT_FLOAT_EQ(c->rows[i]->y, static_cast<float>(20 + i * rowStep));
                 EXPECT_FALSE(c->rows[i]->centred);
             }
             EXPECT_EQ(c->selection, 0);
             EXPECT_EQ(c->itemCount, 0);
         }},
        {"a list box lower than one row gets none", 640, 480,
         "[Control]\nName = L\nType = LISTBOX\nTextSize = 200,1\n", nullptr, nullptr,
         [](UIDialog& d) {
             EXPECT_EQ(d.GetControl(0)->rowCount, 0);
             EXPECT_EQ(d.GetControl(0)->rows, nullptr);
         }},
        {"the row count is bounded", 640, 480, "[Control]\nName = L\nType = LISTBOX\nTextSize = 200,90000\n",
         "list rows, at most 64 expected", nullptr,
         [](UIDialog& d) { EXPECT_EQ(d.GetControl(0)->rowCount, UIControl::kMaxListRows); }},
        {"Color with four numbers makes a coloured sprite; three are ignored", 640, 480,
         "[Control]\nName = C4\nType = STATIC\nColor = 10,20,30,40\n[Control]\nName = C3\nType = STATIC\n"
         "Color = 10,20,30\n",
         nullptr, nullptr,
         [](UIDialog& d) {
             UIControl* c4 = d.FindControl("C4");
             EXPECT_TRUE(c4->hasColour);
             EXPECT_EQ((std::vector<int>{c4->red, c4->green, c4->blue, c4->alpha}),
                       (std::vector<int>{10, 20, 30, 40}));
             ASSERT_NE(c4->sprite, nullptr);
             EXPECT_EQ(c4->sprite->GetAlpha(), 40);
             UIControl* c3 = d.FindControl("C3");
             EXPECT_FALSE(c3->hasColour);
             EXPECT_EQ((std::vector<int>{c3->red, c3->green, c3->blue, c3->alpha}),
                       (std::vector<int>{255, 255, 255, 255}));
             EXPECT_EQ(c3->sprite, nullptr);
         }},
        {"hotkeys", 640, 480,
         "[Control]\nName = Q\nType = BUTTON\nHotkey = Q\n[Control]\nName = E\nType = BUTTON\nHotkey = Esc\n"
         "[Control]\nName = AB\nType = BUTTON\nHotkey = AB\n[Control]\nName = S\nType = BUTTON\nHotkey = "
         "space\n"
         "[Control]\nName = N\nType = BUTTON\nHotkey = ENTER\n[Control]\nName = D\nType = BUTTON\nHotkey = "
         "7\n",
         nullptr, nullptr,
         [](UIDialog& d) {
             EXPECT_EQ(d.FindControl("Q")->hotkey, 'q');
             EXPECT_EQ(d.FindControl("E")->hotkey, 27);
             EXPECT_EQ(d.FindControl("AB")->hotkey, 0);
             EXPECT_EQ(d.FindControl("S")->hotkey, 32);
             EXPECT_EQ(d.FindControl("N")->hotkey, 13);
             EXPECT_EQ(d.FindControl("D")->hotkey, '7');
         }},
        {"a slave must come earlier in the file; it is disabled", 640, 480,
         "[Control]\nName = Early\nType = STATIC\n[Control]\nName = Master\nType = BUTTON\nSlave1 = early\n"
         "Slave2 = Late\n[Control]\nName = Late\nType = STATIC\n",
         nullptr, nullptr,
         [](UIDialog& d) {
             UIControl* master = d.FindControl("Master");
             EXPECT_EQ(master->slave1, d.FindControl("Early"));
             EXPECT_EQ(master->slave2, nullptr);
             EXPECT_FALSE(d.FindControl("Early")->enabled);
             EXPECT_TRUE(d.FindControl("Late")->enabled);
         }},
        {"an edit box without Text still gets an empty caption; its limits", 640, 480,
         "[Control]\nName = E\nType = EDITBOX\nEditMaxChars = 8\nEditRestricted = true\nImage = Normal\n"
         "Enabled = false\nVisible = false\n",
         nullptr, nullptr,
         [](UIDialog& d) {
             UIControl* c = d.GetControl(0);
             ASSERT_NE(c->text, nullptr);
             EXPECT_STREQ(c->text->GetText(), "");
             EXPECT_EQ(c->maxChars, 8);
             EXPECT_TRUE(c->restricted);
             EXPECT_FALSE(c->enabled);
             EXPECT_FALSE(c->visible);
             EXPECT_NE(c->images[0], nullptr);
         }},
        {"a font index that names no font is a data error and keeps the default", 640, 480,
         "[Control]\nName = F\nType = STATIC\nText = x\nTextFont = 9\n[Control]\nName = G\nType = LISTBOX\n"
         "TextFont = -1\n[Control]\nName = H\nType = STATIC\nTextFont = 2\n",
         "TextFont = 9, font index 0..4 expected", nullptr,
         [](UIDialog& d) {
             EXPECT_EQ(d.FindControl("F")->font, 3);
             EXPECT_EQ(d.FindControl("G")->font, 4);
             EXPECT_EQ(d.FindControl("H")->font, 2);
         }},
        {"a bad type is logged and the control dropped", 640, 480,
         "[Control]\nName = Odd\nType = SLIDER\n[Control]\nName = Next\nType = checkbox\n", nullptr,
         "UI: control Odd has an invalid type 'SLIDER'",
         [](UIDialog& d) {
             ASSERT_EQ(d.GetControlCount(), 1);
             EXPECT_STREQ(d.GetControl(0)->name, "Next");
             EXPECT_EQ(d.GetControl(0)->type, UI_CHECKBOX);
         }},
        {"a name longer than its field is a data error and cut", 640, 480,
         "[Control]\nName = ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789xyz\nType = STATIC\n",
         "at most 35 characters", nullptr,
         [](UIDialog& d) { EXPECT_STREQ(d.GetControl(0)->name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"); }},
        {"a key of another control type stays unread", 640, 480,
         "[Control]\nName = B\nType = BUTTON\nEditMaxChars = 5\nImage = Normal\n",
         "EditMaxChars=5 is not used", nullptr,
         [](UIDialog& d) {
             EXPECT_EQ(d.GetControl(0)->maxChars, 0);
             EXPECT_EQ(d.GetControl(0)->images[0], nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetScreen(c.width, c.height);
        size_t errorsBefore = folder.ErrorLines().size();
        LogLines().clear();
        UIDialog* dialog = Load(c.file);
        std::vector<std::string> errors = folder.ErrorLines();
        errors.erase(errors.begin(), errors.begin() + static_cast<long>(errorsBefore));
        if (c.errorPart) {
            EXPECT_TRUE(HasLine(errors, c.errorPart)) << (errors.empty() ? "no error" : errors[0]);
        } else {
            EXPECT_TRUE(errors.empty()) << errors[0];
        }
        if (c.logPart) {
            EXPECT_TRUE(LogContains(c.logPart));
        }
        c.check(*dialog);
        SceneNode::DeleteNode(dialog);
    }
}

TEST_F(UIDialogTest, ShowingFollowsTheVisibleFlagAndSetControlImageResizes) {
    UIDialog* dialog =
        Load("[Control]\nName = Shown\nType = BUTTON\nNormal = Normal\nText = a\n"
             "[Control]\nName = Hidden\nType = STATIC\nColor = 1,2,3,4\nVisible = false\nText = b\n"
             "[Control]\nName = List\nType = LISTBOX\nTextSize = 100,60\n");
    UIControl* shown = dialog->FindControl("Shown");
    UIControl* hidden = dialog->FindControl("Hidden");
    UIControl* list = dialog->FindControl("List");
    EXPECT_FALSE(dialog->IsActive());
    EXPECT_EQ(shown->text->GetRenderItem(), nullptr);
    dialog->SetActive(true);
    EXPECT_TRUE(dialog->IsActive());
    EXPECT_TRUE(shown->sprite->IsActive());
    EXPECT_NE(shown->text->GetRenderItem(), nullptr);
    EXPECT_FALSE(hidden->sprite->IsActive());
    EXPECT_EQ(hidden->text->GetRenderItem(), nullptr);
    EXPECT_TRUE(list->refresh);
    EXPECT_NE(list->rows[0]->GetRenderItem(), nullptr);
    dialog->SetActive(false);
    EXPECT_FALSE(shown->sprite->IsActive());
    EXPECT_EQ(shown->text->GetRenderItem(), nullptr);
    EXPECT_EQ(list->rows[0]->GetRenderItem(), nullptr);

    int boundW = shown->boundW;
    dialog->SetControlImage(shown, 2, "Push", false);
    EXPECT_STREQ(shown->images[2]->name, "Push");
    shown->w = 5;
    dialog->SetControlImage(shown, 0, "Lit", true);
    EXPECT_EQ(shown->w, 32);
    EXPECT_EQ(shown->boundW, boundW);
    dialog->SetControlImage(shown, 1, "Nothing", true);
    EXPECT_EQ(shown->images[1], nullptr);
    EXPECT_EQ(shown->w, 32);
    SceneNode::DeleteNode(dialog);
}

// Files that give a screen no way on, and pictures the image table lacks, are data errors naming the file.
TEST_F(UIDialogTest, DialogFilesWithoutControlsAndUnknownPicturesAreDataErrors) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"an empty file", "", {"no control found, see UI_Probe.ini"}},
        {"comments alone", "// the menu\n/* nothing */\n", {"no control found, see UI_Probe.ini"}},
        {"garbage bytes",
         std::string("\x89PNG\r\n\x1a\n\0\0\x01[]=\xff", 16),
         {"no control found, see UI_Probe.ini"}},
        {"controls of another name",
         "[Button]\nName = A\nType = BUTTON\n",
         {"no control found, see UI_Probe.ini"}},
        {"a button's picture UI.ini lacks",
         "[Control]\nName = Go\nType = BUTTON\nNormal = Normal\nPush = Pushed\nLit = Lit\n",
         {"Push = Pushed names no image of UI.ini, see Go : UI_Probe.ini"}},
        {"a static picture UI.ini lacks",
         "[Control]\nName = Back\nType = STATIC\nImage = Backdrop\n",
         {"Image = Backdrop names no image of UI.ini, see Back : UI_Probe.ini"}},
        {"known pictures",
         "[Control]\nName = Go\nType = CHECKBOX\nNormal = normal\nPush = PUSH\nLit = Lit\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenIniErrorLog();
        UIDialog* dialog = Load(c.file);
        EXPECT_EQ(folder.ErrorLines(), c.errors);
        SceneNode::DeleteNode(dialog);
    }
}

TEST_F(UIDialogTest, AMissingDialogFileIsFatal) {
    EXPECT_THROW(new UIDialog(manager, "NoSuchDialog"), FatalErrorThrown);
}

} // namespace
