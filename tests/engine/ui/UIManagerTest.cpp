// The UI manager with scripted input: the nineteen dialogs, activation and pausing, hover by Z, press and
// release, edit boxes, hotkeys, list rows and clicks, sprites per state, and cursor movement.
#include "engine/ui/UIManager.h"

#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/input/InputLayer.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIImage.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/UITestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// A dialog that records its hooks and lets the test decide OnClick's and OnListSelect's answers.
class RecordingDialog : public UIDialog {
public:
    RecordingDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void FillListRow(UIControl*, int item, TextObject* row, bool selected) override {
        filled.push_back(item);
        char text[32];
        std::snprintf(text, sizeof text, "item %d%s", item, selected ? " *" : "");
        row->SetText(text);
    }
    void OnActivate() override {
        events.push_back("activate");
        if (hideOnActivate)
            GetManager()->Hide();
    }
    void OnDeactivate() override {
        events.push_back("deactivate");
        // As a briefing does: its closing starts a mission, which hides the menus.
        if (hideOnDeactivate)
            GetManager()->Hide();
    }
    bool OnClick(UIControl* control, int button) override {
        clicks.push_back(std::string(control->name) + "/" + std::to_string(button));
        return takeClicks;
    }
    bool OnListSelect(UIControl*, int oldItem, int newItem) override {
        selects.push_back({oldItem, newItem});
        return takeClicks;
    }
    void OnHover(UIControl* control) override { hovers.push_back(control ? control->name : "none"); }

    std::vector<std::string> events, clicks, hovers;
    std::vector<std::pair<int, int>> selects;
    std::vector<int> filled;
    bool takeClicks = true;
    bool hideOnActivate = false;
    bool hideOnDeactivate = false;
};

UIDialog* MakeRecordingDialog(UIManager* manager, const char* name) {
    return new RecordingDialog(manager, name);
}

bool g_singlePlayer = true;
bool SinglePlayer() {
    return g_singlePlayer;
}

class UIManagerTest : public UITestFixture {
protected:
    void SetUp() override {
        UITestFixture::SetUp();
        WriteImagesAndEmptyDialogs();
        g_singlePlayer = true;
        LogLines().clear();
    }
    // Writes the main menu's file, makes the manager and shows the main menu.
    void Start(const std::string& mainMenu) {
        WriteIni("UI_MainMenu.ini", mainMenu);
        manager = new UIManager(SinglePlayer, MakeRecordingDialog);
        engine->AddChild(manager);
        ASSERT_TRUE(manager->ActivateDialog("mainmenu", false));
        menu = static_cast<RecordingDialog*>(manager->GetActiveDialog());
    }
    void Frame() { manager->Update(0.0f); }
    void PointAt(int x, int y) {
        manager->SetCursor(x, y);
        Frame();
    }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            manager->OnChar(static_cast<unsigned char>(*c));
    }
    UIControl* Control(const char* name) { return menu->FindControl(name); }

    LogCapture logCapture;
    UIManager* manager = nullptr;
    RecordingDialog* menu = nullptr;
};

TEST_F(UIManagerTest, MakesTheNineteenDialogsInOrderHiddenAndActivatesByName) {
    Start("[Control]\nName = cursor\nType = STATIC\nColor = 255,255,255,255\nSize = 8,8\nBoundSize = 0,0\n");
    const auto& dialogs = manager->GetDialogs();
    ASSERT_EQ(dialogs.Count(), 19);
    const char* expected[] = {"MainMenu",       "Options",      "NameEntry",  "AddPlayer",     "LevelSelect",
                              "ConnectionType", "NetNameEntry", "Telegram",   "HelpScreen",    "Objectives",
                              "DeleteChar",     "ErrorMsg",     "Connecting", "MissionFailed", "Ipx",
                              "Tcpip",          "Staging",      "IngameMenu", "Scoring"};
    for (int i = 0; i < 19; ++i) {
        EXPECT_STREQ(dialogs[i]->GetName(), expected[i]);
        EXPECT_EQ(dialogs[i]->GetParent(), manager);
        EXPECT_EQ(dialogs[i]->IsActive(), i == 0);
    }
    EXPECT_EQ(menu->events, (std::vector<std::string>{"activate"}));
    EXPECT_TRUE(engine->IsUIActive());
    EXPECT_TRUE(engine->IsPaused());

    EXPECT_FALSE(manager->ActivateDialog("NoSuchScreen", false));
    EXPECT_EQ(manager->GetActiveDialog(), menu);

    ASSERT_TRUE(manager->ActivateDialog("OPTIONS", true));
    auto* options = static_cast<RecordingDialog*>(manager->GetActiveDialog());
    EXPECT_STREQ(options->GetName(), "Options");
    EXPECT_EQ(menu->events, (std::vector<std::string>{"activate", "deactivate"}));
    EXPECT_FALSE(menu->IsActive());
    EXPECT_TRUE(options->IsActive());
    EXPECT_TRUE(LogContains("UI: Deactivating dialog MainMenu"));

    manager->Hide();
    EXPECT_EQ(manager->GetActiveDialog(), nullptr);
    EXPECT_FALSE(options->IsActive());
    EXPECT_EQ(options->events, (std::vector<std::string>{"activate", "deactivate"}));
    EXPECT_FALSE(engine->IsUIActive());
    EXPECT_FALSE(engine->IsPaused());
}

TEST_F(UIManagerTest, PausesOnlyASinglePlayerGameWithoutTheNoPauseFlag) {
    Start("// empty\n");
    struct Case {
        bool singlePlayer, noPause, paused;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        manager->Hide();
        g_singlePlayer = c.singlePlayer;
        ASSERT_TRUE(manager->ActivateDialog("IngameMenu", c.noPause));
        EXPECT_EQ(engine->IsPaused(), c.paused) << c.singlePlayer << c.noPause;
        EXPECT_TRUE(engine->IsUIActive());
    }
}

TEST_F(UIManagerTest, AClosingThatHidesTheMenusClosesTheDialogOnce) {
    Start("// empty\n");
    auto* briefing = static_cast<RecordingDialog*>(manager->FindDialog("Objectives"));
    briefing->hideOnDeactivate = true;
    ASSERT_TRUE(manager->ActivateDialog("Objectives", false));
    manager->Hide();
    EXPECT_EQ(briefing->events, (std::vector<std::string>{"activate", "deactivate"}));
    EXPECT_FALSE(briefing->IsActive());
    EXPECT_FALSE(engine->IsUIActive());
    // Also when another dialog replaces it.
    briefing->events.clear();
    ASSERT_TRUE(manager->ActivateDialog("Objectives", false));
    ASSERT_TRUE(manager->ActivateDialog("MainMenu", false));
    EXPECT_EQ(briefing->events, (std::vector<std::string>{"activate", "deactivate"}));
}

TEST_F(UIManagerTest, ADialogThatHidesItselfWhenItOpensLeavesTheGameRunning) {
    Start("// empty\n");
    auto* briefing = static_cast<RecordingDialog*>(manager->FindDialog("Objectives"));
    briefing->hideOnActivate = true;
    EXPECT_TRUE(manager->ActivateDialog("Objectives", false));
    EXPECT_EQ(manager->GetActiveDialog(), nullptr);
    EXPECT_FALSE(engine->IsUIActive());
    EXPECT_FALSE(engine->IsPaused());
}

TEST_F(UIManagerTest, TheHighestZWinsTheHoverAndTheFirstOfEquals) {
    Start("[Control]\nName = Low\nType = BUTTON\nPos = 0,0\nSize = 100,100\nZ = 1\n"
          "[Control]\nName = High\nType = BUTTON\nPos = 50,50\nSize = 100,100\nZ = 2\n"
          "[Control]\nName = EqualA\nType = BUTTON\nPos = 300,0\nSize = 100,100\nZ = 1\n"
          "[Control]\nName = EqualB\nType = BUTTON\nPos = 300,0\nSize = 100,100\nZ = 1\n"
          "[Control]\nName = Ghost\nType = BUTTON\nPos = 500,0\nSize = 100,100\nZ = 9\nVisible = false\n");
    struct Case {
        int x, y;
        const char* hovered;
    } cases[] = {{10, 10, "Low"},  {60, 60, "High"},    {149, 149, "High"}, {150, 150, nullptr},
                 {99, 99, "High"}, {310, 10, "EqualA"}, {510, 10, nullptr}, {0, 0, "Low"}};
    for (const Case& c : cases) {
        PointAt(c.x, c.y);
        UIControl* hovered = manager->GetHoveredControl();
        if (c.hovered) {
            ASSERT_NE(hovered, nullptr) << c.x << "," << c.y;
            EXPECT_STREQ(hovered->name, c.hovered) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(hovered, nullptr) << c.x << "," << c.y;
        }
    }
    // OnHover hears each change once.
    EXPECT_EQ(menu->hovers,
              (std::vector<std::string>{"Low", "High", "none", "High", "EqualA", "none", "Low"}));
}

TEST_F(UIManagerTest, ReleaseOffThePressedButtonIsNoClickAndStatesFollowThePress) {
    Start("[Control]\nName = Go\nType = BUTTON\nPos = 0,0\nSize = 100,50\nNormal = Normal\nPush = Push\n"
          "Lit = Lit\n[Control]\nName = Other\nType = BUTTON\nPos = 200,0\nSize = 100,50\n");
    UIControl* go = Control("Go");
    UIControl* other = Control("Other");
    PointAt(10, 10);
    EXPECT_EQ(go->state, UI_STATE_LIT);
    manager->OnMouseButton(0, true);
    EXPECT_EQ(manager->GetPressedControl(), go);
    Frame();
    EXPECT_EQ(go->state, UI_STATE_PUSH);
    PointAt(210, 10);
    EXPECT_EQ(go->state, UI_STATE_LIT) << "held off the button it shows Lit";
    EXPECT_EQ(other->state, UI_STATE_NORMAL) << "another control is pressed";
    manager->OnMouseButton(0, false);
    EXPECT_TRUE(menu->clicks.empty());
    EXPECT_EQ(manager->GetPressedControl(), nullptr);

    // Press and release on it: one click with that button.
    PointAt(10, 10);
    manager->OnMouseButton(1, true);
    manager->OnMouseButton(1, false);
    EXPECT_EQ(menu->clicks, (std::vector<std::string>{"Go/1"}));
    EXPECT_TRUE(LogContains("UI: button 1 clicked Go"));

    // A disabled button takes no press.
    go->enabled = false;
    Frame();
    EXPECT_EQ(go->state, UI_STATE_NORMAL);
    manager->OnMouseButton(0, true);
    manager->OnMouseButton(0, false);
    EXPECT_EQ(menu->clicks.size(), 1u);

    // The sprite shows the picture of the state: Lit is rows 16-32 of the 64 x 64 texture.
    go->enabled = true;
    Frame();
    ASSERT_EQ(go->state, UI_STATE_LIT);
    ASSERT_NE(go->sprite->GetTexture(), nullptr);
    EXPECT_TRUE(go->sprite->IsActive());
    EXPECT_FLOAT_EQ(go->sprite->GetDepth(), 1000.0f);
}

TEST_F(UIManagerTest, CheckBoxesToggleWhenTheDialogTakesTheClick) {
    Start("[Control]\nName = Box\nType = CHECKBOX\nPos = 0,0\nSize = 20,20\n");
    UIControl* box = Control("Box");
    PointAt(5, 5);
    EXPECT_EQ(box->state, UI_STATE_LIT);
    manager->OnMouseButton(0, true);
    manager->OnMouseButton(0, false);
    EXPECT_TRUE(box->ticked);
    Frame();
    EXPECT_EQ(box->state, UI_STATE_PUSH);
    menu->takeClicks = false;
    manager->OnMouseButton(0, true);
    manager->OnMouseButton(0, false);
    EXPECT_TRUE(box->ticked) << "a refused click leaves it";
    PointAt(100, 100);
    EXPECT_EQ(box->state, UI_STATE_PUSH) << "ticked and not hovered";
}

TEST_F(UIManagerTest, ATakenClickTogglesACheckBoxAndSelectsARadioButton) {
    Start("[Control]\nName = Box\nType = CHECKBOX\nPos = 0,0\nSize = 20,20\n"
          "[Control]\nName = Radio\nType = RADIOBUTTON\nPos = 100,0\nSize = 20,20\n");
    struct Case {
        const char* control;
        bool tickedBefore, taken, tickedAfter;
    } cases[] = {
        {"Box", false, true, true},   {"Box", true, true, false},  {"Box", true, false, true},
        {"Radio", false, true, true}, {"Radio", true, true, true}, {"Radio", false, false, false},
        {"Radio", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << (c.tickedBefore ? " ticked" : " clear")
                                        << (c.taken ? ", click taken" : ", click refused"));
        UIControl* control = Control(c.control);
        control->ticked = c.tickedBefore;
        menu->takeClicks = c.taken;
        PointAt(control->x + 5, 5);
        manager->OnMouseButton(0, true);
        manager->OnMouseButton(0, false);
        EXPECT_EQ(control->ticked, c.tickedAfter);
        Frame();
        EXPECT_EQ(control->state, c.tickedAfter ? UI_STATE_PUSH : UI_STATE_LIT);
    }
}

TEST_F(UIManagerTest, AHeldCheckBoxOrRadioButtonShowsItsHoverPicture) {
    Start(
        "[Control]\nName = Box\nType = CHECKBOX\nPos = 0,0\nSize = 20,20\nNormal = Normal\nPush = Push\n"
        "Lit = Lit\n[Control]\nName = Radio\nType = RADIOBUTTON\nPos = 100,0\nSize = 20,20\nNormal = Normal\n"
        "Push = Push\nLit = Lit\n[Control]\nName = Go\nType = BUTTON\nPos = 200,0\nSize = 20,20\n");
    enum Press { kNone, kItself, kOther };
    struct Case {
        Press press;
        bool hovered, ticked;
        int state;
    } cases[] = {
        {kNone, true, false, UI_STATE_LIT},       {kNone, true, true, UI_STATE_PUSH},
        {kNone, false, false, UI_STATE_NORMAL},   {kNone, false, true, UI_STATE_PUSH},
        {kItself, true, false, UI_STATE_LIT},     {kItself, true, true, UI_STATE_PUSH},
        {kItself, false, false, UI_STATE_NORMAL}, {kItself, false, true, UI_STATE_PUSH},
        {kOther, true, false, UI_STATE_NORMAL},   {kOther, true, true, UI_STATE_NORMAL},
        {kOther, false, true, UI_STATE_PUSH},
    };
    for (const char* name : {"Box", "Radio"}) {
        UIControl* control = Control(name);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name << " press " << c.press << (c.hovered ? " hovered" : "")
                                            << (c.ticked ? " ticked" : ""));
            control->ticked = c.ticked;
            if (c.press != kNone) {
                PointAt(c.press == kItself ? control->x + 5 : 205, 5);
                manager->OnMouseButton(0, true);
            }
            if (c.hovered)
                PointAt(control->x + 5, 5);
            else
                PointAt(300, 300);
            EXPECT_EQ(control->state, c.state);
            EXPECT_TRUE(control->sprite->IsActive());
            // Let go away from every control: no click, nothing ticks.
            PointAt(300, 300);
            manager->OnMouseButton(0, false);
            EXPECT_EQ(control->ticked, c.ticked);
        }
    }
    EXPECT_TRUE(menu->clicks.empty());
}

TEST_F(UIManagerTest, EditBoxesTakeTheFocusAndKeepTheirLimits) {
    Start("[Control]\nName = Name\nType = EDITBOX\nPos = 0,0\nSize = 400,30\nEditMaxChars = 8\n"
          "[Control]\nName = Path\nType = EDITBOX\nPos = 0,100\nSize = 400,30\nEditMaxChars = 20\n"
          "EditRestricted = true\n"
          "[Control]\nName = Narrow\nType = EDITBOX\nPos = 0,200\nSize = 90,30\nEditMaxChars = 50\n"
          "[Control]\nName = Quit\nType = BUTTON\nPos = 300,300\nSize = 50,50\nHotkey = q\n");
    UIControl* name = Control("Name");
    PointAt(10, 10);
    manager->OnMouseButton(0, true);
    EXPECT_EQ(manager->GetEditFocus(), name);
    EXPECT_STREQ(name->text->GetText(), "_") << "the caret goes into the empty caption";
    Type("abcdefghij");
    EXPECT_STREQ(name->text->GetText(), "abcdefgh_") << "eight characters and no more";
    Type("\b\b");
    EXPECT_STREQ(name->text->GetText(), "abcdef_");
    Type("q");
    EXPECT_TRUE(menu->clicks.size() == 1 && menu->clicks[0] == "Name/0") << "no hotkey while typing";
    EXPECT_STREQ(name->text->GetText(), "abcdefq_");

    UIControl* path = Control("Path");
    PointAt(10, 110);
    manager->OnMouseButton(0, true);
    EXPECT_EQ(manager->GetEditFocus(), path);
    EXPECT_STREQ(name->text->GetText(), "abcdefq") << "the old focus loses its caret";
    Type("a\\b/c:d*e?f<g>h|i\x01");
    EXPECT_STREQ(path->text->GetText(), "abcdefghi_");

    UIControl* narrow = Control("Narrow");
    PointAt(10, 210);
    manager->OnMouseButton(0, true);
    Type("WWWWWWWWWWWW");
    std::string typed = narrow->text->GetText();
    EXPECT_LT(typed.size(), 12u);
    EXPECT_GT(typed.size(), 1u);
    EXPECT_LE(narrow->text->GetWidth(), 90.0f) << typed;
    EXPECT_EQ(typed.back(), '_');

    // Activating a dialog drops the focus and its caret; then hotkeys work again.
    ASSERT_TRUE(manager->ActivateDialog("MainMenu", true));
    EXPECT_EQ(manager->GetEditFocus(), nullptr);
    EXPECT_NE(std::string(narrow->text->GetText()).back(), '_');
    menu->clicks.clear();
    Type("Q");
    EXPECT_EQ(menu->clicks, (std::vector<std::string>{"Quit/0"}));
}

// What was typed is the text without the caret, which only the box with the focus carries: a name that
// ends in the caret's character keeps it once the focus has gone, and while it is being typed.
TEST_F(UIManagerTest, TheTypedTextLeavesOutTheFocusedBoxsCaretOnly) {
    Start("[Control]\nName = Name\nType = EDITBOX\nPos = 0,0\nSize = 400,30\nEditMaxChars = 20\n"
          "[Control]\nName = Other\nType = EDITBOX\nPos = 0,100\nSize = 400,30\nEditMaxChars = 20\n");
    UIControl* name = Control("Name");
    UIControl* other = Control("Other");
    struct Step {
        int focusY; // the box clicked before typing, -1 for none
        const char* typed;
        const UIControl* box;
        const char* expected;
    } steps[] = {
        {-1, "", name, ""},      {10, "", name, ""},         {-1, "Gunner_", name, "Gunner_"},
        {-1, "", other, ""},     {110, "", name, "Gunner_"}, {-1, "", other, ""},
        {-1, "__", other, "__"}, {10, "", other, "__"},      {-1, "x", name, "Gunner_x"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.box->name) + " after '" + step.typed + "'");
        if (step.focusY >= 0) {
            PointAt(10, step.focusY);
            manager->OnMouseButton(0, true);
            manager->OnMouseButton(0, false);
        }
        Type(step.typed);
        EXPECT_EQ(manager->TypedText(*step.box), step.expected);
    }
}

TEST_F(UIManagerTest, ListRowsFillAndClicksSelectWithinTheItems) {
    Start("[Control]\nName = List\nType = LISTBOX\nPos = 0,100\nTextSize = 200,200\n");
    UIControl* list = Control("List");
    int step = UIManager::RowStep(texts->GetFontHeight(4));
    ASSERT_GE(list->rowCount, 4);
    list->itemCount = 3;
    Frame();
    EXPECT_EQ(menu->filled, (std::vector<int>{0, 1, 2}));
    EXPECT_STREQ(list->rows[0]->GetText(), "item 0 *");
    EXPECT_EQ(list->rows[0]->GetColor(), 0xFFFFBA00u);
    EXPECT_EQ(list->rows[1]->GetColor(), 0xA0FFBA00u);
    EXPECT_NE(list->rows[2]->GetRenderItem(), nullptr);
    EXPECT_EQ(list->rows[3]->GetRenderItem(), nullptr) << "rows past the items are hidden";
    EXPECT_FALSE(list->refresh);

    struct Case {
        int top, itemCount, cursorY, expected; // expected -1: no OnListSelect
    } cases[] = {
        {5, 20, 100 + 3 * step + 1, 8}, // three rows below the top row
        {0, 3, 100 + 3 * step + 1, 2},  // past the last item: the last item
        {0, 3, 100 - 50, 0},            // above the text rectangle: the first row
        {2, 5, 100, 2},
        {0, 0, 110, -1}, // an empty list: nothing selected
    };
    for (const Case& c : cases) {
        list->top = c.top;
        list->itemCount = c.itemCount;
        list->selection = 1;
        menu->selects.clear();
        manager->SetCursor(5, c.cursorY);
        manager->Click(list, 0);
        if (c.expected < 0) {
            EXPECT_TRUE(menu->selects.empty());
            EXPECT_EQ(list->selection, 1) << "the selection stays as the dialog set it";
        } else {
            ASSERT_EQ(menu->selects.size(), 1u) << c.cursorY;
            EXPECT_EQ(menu->selects[0], (std::pair<int, int>{1, c.expected}));
            EXPECT_EQ(list->selection, c.expected);
            EXPECT_TRUE(list->refresh);
        }
    }
    // A refused selection keeps the old one.
    list->itemCount = 10;
    list->top = 0;
    list->selection = 4;
    menu->takeClicks = false;
    manager->SetCursor(5, 101);
    manager->Click(list, 0);
    EXPECT_EQ(list->selection, 4);
}

TEST_F(UIManagerTest, SlavesMirrorTheirMaster) {
    Start("[Control]\nName = Shadow\nType = STATIC\nColor = 1,1,1,255\nPos = 0,0\nSize = 10,10\n"
          "[Control]\nName = Master\nType = BUTTON\nPos = 0,0\nSize = 100,100\nZ = 1\nSlave1 = Shadow\n");
    UIControl* shadow = Control("Shadow");
    UIControl* master = Control("Master");
    PointAt(50, 50);
    EXPECT_EQ(shadow->state, UI_STATE_LIT);
    EXPECT_TRUE(shadow->enabled);
    master->visible = false;
    Frame();
    EXPECT_FALSE(shadow->visible);
    EXPECT_FALSE(shadow->sprite->IsActive());
}

TEST_F(UIManagerTest, TheCursorMovesByTheMouseNotByTheTimeScaleAndStaysOnTheScreen) {
    platform::headless::ScriptedInput input;
    platform::SetInputSystem(&input);
    g_inputLayer = new InputLayer;
    g_inputLayer->Init(false);
    g_inputLayer->Poll();
    Start(
        "[Control]\nName = cursor\nType = STATIC\nColor = 255,255,255,255\nSize = 16,16\nBoundSize = 0,0\n");
    EXPECT_EQ(manager->GetCursorX(), 320);
    EXPECT_EQ(manager->GetCursorY(), 240);
    struct Case {
        float timeScale;
        int dx, dy;
        int x, y;
    } cases[] = {
        {1.0f, 10, -5, 340, 230},       // 2 pixels per count at mouse speed 100
        {0.5f, 10, 0, 360, 230},        // the time scale does not slow the cursor
        {0.0f, 10, 10, 360, 230},       // a stopped clock holds it
        {1.0f, -1000, -1000, -16, -16}, // up to its own size off the top-left
        {1.0f, 5000, 5000, 640, 480},   // and up to the screen's far edges
    };
    for (const Case& c : cases) {
        engine->SetTimeScale(c.timeScale);
        input.MoveMouse(c.dx, c.dy);
        g_inputLayer->Poll();
        Frame();
        EXPECT_EQ(manager->GetCursorX(), c.x) << c.timeScale << " " << c.dx;
        EXPECT_EQ(manager->GetCursorY(), c.y) << c.timeScale << " " << c.dy;
        UIControl* cursor = Control("cursor");
        EXPECT_FLOAT_EQ(cursor->sprite->GetLeft(), std::floor(static_cast<float>(c.x)) - 0.5f);
    }
    delete g_inputLayer;
    g_inputLayer = nullptr;
    platform::SetInputSystem(nullptr);
}

TEST_F(UIManagerTest, TheImageTableIsBoundedAndMissingPicturesAreLogged) {
    WriteIni("UI.ini", "[Image]\nName = ThisNameIsMuchLongerThanThirtyTwoCharacters\nFile = Gone.tga\n"
                       "Size = 4,4\n[Image]\nName = NoSize\nFile = Pics.tga\n");
    WriteIni("UI_MainMenu.ini", "// empty\n");
    manager = new UIManager(SinglePlayer, MakeRecordingDialog);
    engine->AddChild(manager);
    ASSERT_EQ(manager->GetImages().Count(), 2);
    EXPECT_EQ(std::strlen(manager->GetImages()[0]->name), 31u);
    EXPECT_EQ(manager->GetImages()[0]->texture, nullptr);
    EXPECT_NE(manager->GetImages()[1]->texture, nullptr);
    EXPECT_TRUE(LogContains("Can't find texture 'Gone.tga'"));
    EXPECT_TRUE(LogContains("UI: can't get size for image 'NoSize'"));
    std::vector<std::string> errors = folder.ErrorLines();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("at most 31 characters"), std::string::npos) << errors[0];
}

// A picture file UI.ini names that cannot be loaded is a data error with the file's and the image's name;
// an empty UI.ini leaves every named picture unknown, each a data error of its dialog file.
TEST_F(UIManagerTest, PicturesThatCannotBeLoadedAndAnEmptyImageTableAreDataErrors) {
    WriteText("Short.tga", "tga");
    WriteIni("UI.ini", "[Image]\nName = Gone\nFile = Gone.tga\nSize = 4,4\n"
                       "[Image]\nName = Short\nFile = Short.tga\nSize = 4,4\n"
                       "[Image]\nName = Good\nFile = Pics.tga\nSize = 4,4\n"
                       "[Image]\nName = Plain\nSize = 4,4\n");
    OpenIniErrorLog();
    manager = new UIManager(SinglePlayer, MakeRecordingDialog);
    engine->AddChild(manager);
    EXPECT_EQ(folder.ErrorLines(),
              (std::vector<std::string>{"File = Gone.tga cannot be loaded, see Gone : UI.ini",
                                        "File = Short.tga cannot be loaded, see Short : UI.ini"}));
    EXPECT_NE(manager->FindImage("Good")->texture, nullptr);
    OpenIniErrorLog();
}

TEST_F(UIManagerTest, AnEmptyImageTableMakesEveryNamedPictureADataErrorOfItsDialog) {
    WriteIni("UI.ini", "");
    WriteIni("UI_MainMenu.ini", "[Control]\nName = Play\nType = BUTTON\nNormal = Normal\nLit = Lit\n");
    OpenIniErrorLog();
    manager = new UIManager(SinglePlayer, MakeRecordingDialog);
    engine->AddChild(manager);
    EXPECT_EQ(folder.ErrorLines(), (std::vector<std::string>{
                                       "Normal = Normal names no image of UI.ini, see Play : UI_MainMenu.ini",
                                       "Lit = Lit names no image of UI.ini, see Play : UI_MainMenu.ini"}));
    OpenIniErrorLog();
}

// With a sound device and the data set's interface sounds: a press plays the click anywhere, a hover plays
// the rollover only onto a control whose lit picture differs, the music plays once through; all at the UI
// gain of the master volume.
class UIManagerSoundTest : public UIManagerTest {
protected:
    void SetUp() override {
        UIManagerTest::SetUp();
        std::filesystem::create_directories("Sounds");
        for (const char* file : {"Sounds/click.wav", "Sounds/rollover.wav", "Sounds/UI Music.wav"})
            std::filesystem::copy_file(std::string(KORVANE_GAME_DIR) + "/" + file, file);
        platform::headless::UseNullSound({22050, "", false});
        ASSERT_TRUE(InitSound());
        savedVolume = g_soundVolume;
    }
    void TearDown() override {
        g_soundVolume = savedVolume;
        engine->DeleteChildren();
        CleanupSound();
        UIManagerTest::TearDown();
    }
    void Quiet() {
        manager->GetClickSound()->Stop();
        manager->GetRolloverSound()->Stop();
    }
    int savedVolume = 100;
};

TEST_F(UIManagerSoundTest, ClickOnEveryPressRolloverOnlyOntoALitPicture) {
    g_soundVolume = 0;
    Start("[Control]\nName = Pictured\nType = BUTTON\nPos = 0,0\nSize = 50,50\nNormal = Normal\nLit = Lit\n"
          "[Control]\nName = Same\nType = BUTTON\nPos = 100,0\nSize = 50,50\nNormal = Normal\nLit = Normal\n"
          "[Control]\nName = Bare\nType = BUTTON\nPos = 200,0\nSize = 50,50\n");
    ASSERT_NE(manager->GetClickSound()->GetBuffer(), nullptr);
    ASSERT_NE(manager->GetRolloverSound()->GetBuffer(), nullptr);
    struct Case {
        int x;
        bool rollover;
    } cases[] = {{10, true}, {400, false}, {110, false}, {210, false}, {20, true}, {30, false}};
    for (const Case& c : cases) {
        Quiet();
        PointAt(c.x, 10);
        EXPECT_EQ(manager->GetRolloverSound()->PlayingFlag(), c.rollover) << c.x;
        EXPECT_FALSE(manager->GetClickSound()->PlayingFlag());
    }
    // A hover change while a button is held plays no rollover.
    PointAt(10, 10);
    manager->OnMouseButton(0, true);
    Quiet();
    PointAt(400, 10);
    PointAt(10, 10);
    EXPECT_FALSE(manager->GetRolloverSound()->PlayingFlag());
    manager->OnMouseButton(0, false);

    Quiet();
    PointAt(500, 400);
    manager->OnMouseButton(0, true);
    EXPECT_TRUE(manager->GetClickSound()->PlayingFlag()) << "a press on empty space clicks too";
    EXPECT_FLOAT_EQ(manager->GetClickSound()->GetVolume(), 0.6f) << "-40 dB at master volume 0";
    g_soundVolume = 50;
    manager->OnMouseButton(0, false);
    manager->OnMouseButton(0, true);
    EXPECT_FLOAT_EQ(manager->GetClickSound()->GetVolume(), 0.8f);
}

TEST_F(UIManagerSoundTest, TheMenuMusicPlaysOnceUntilTheMenusClose) {
    Start("// empty\n");
    manager->StartMenuMusic();
    Sound* music = manager->GetMenuMusic();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsStreaming());
    EXPECT_FALSE(music->IsLooping());
    EXPECT_TRUE(music->PlayingFlag());
    manager->StartMenuMusic();
    EXPECT_EQ(manager->GetMenuMusic(), music) << "a second start keeps the track";
    g_soundVolume = 0;
    Frame();
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.6f);
    manager->Hide();
    EXPECT_EQ(manager->GetMenuMusic(), nullptr);
}

} // namespace
