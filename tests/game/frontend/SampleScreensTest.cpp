// The sample data set's screens: every dialog file loads through the front end's factory without a data
// error, has the controls its screen names (labels the code writes with a caption), the list rows, edit
// limits, hotkeys and cursor the screens rely on; every picture of UI.ini has its texture; every briefing is
// within its list's rows and names a line of its dialogue group.
#include "engine/core/GameText.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/ui/UIImage.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ObjectivesDialog.h"
#include "tests/support/engine/UITestFixture.h"
#include "tests/support/game/FrontEndFixtures.h"

#include <filesystem>

namespace {

struct Screen {
    const char* dialog;
    std::vector<const char*> controls;
    // The controls whose caption the screen writes.
    std::vector<const char*> captions;
};

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"MainMenu", {"SinglePlayerButton", "MultiplayerButton", "OptionsButton", "ExitButton"}, {}},
        {"Options",
         {"Particles", "MouseSpeed", "Volume", "AnimatedOcean", "Doppler", "Blood", "Crosshair",
          "InvertMouse", "OkButton"},
         {"Particles", "MouseSpeed", "Volume"}},
        {"NameEntry",
         {"savedGames", "AddButton", "DeleteButton", "CancelButton", "OkButton", "ArrowUp", "ArrowDown"},
         {}},
        {"AddPlayer",
         {"easyButton", "mediumButton", "hardButton", "NameEdit", "OkButton", "CancelButton"},
         {}},
        {"LevelSelect",
         {"LevelList", "LevelHighScore", "GameScore", "OkButton", "CancelButton", "LevelUp", "LevelDown"},
         {"LevelHighScore", "GameScore"}},
        {"Telegram", {}, {}},
        {"Objectives", {"Title", "ObjectiveText", "OkButton"}, {"Title"}},
        {"HelpScreen", {"HelpText1", "HelpText2", "okButton"}, {"HelpText1", "HelpText2"}},
        {"DeleteChar", {"Line1", "Line2", "OkButton", "CancelButton"}, {"Line1", "Line2"}},
        {"ErrorMsg", {"ErrorMsg1", "ErrorMsg2", "OkButton"}, {"ErrorMsg1", "ErrorMsg2"}},
        {"MissionFailed", {"RetryButton", "AbortButton"}, {}},
        {"IngameMenu", {"ResumeButton", "OptionsButton", "AbortMissionButton", "RestartMissionButton"}, {}},
        {"Scoring",
         {"ScoreIcon1", "ScoreIcon2", "ScoreIcon3", "ScoreIcon4", "ScoreIcon1Name", "ScoreIcon4Name",
          "ScoreIcon1Text", "ScoreIcon4Text", "LevelScore", "GameScore", "IconUp", "IconDown", "OkButton"},
         {"ScoreIcon1Name", "ScoreIcon2Name", "ScoreIcon3Name", "ScoreIcon4Name", "ScoreIcon1Text",
          "ScoreIcon2Text", "ScoreIcon3Text", "ScoreIcon4Text", "LevelScore", "GameScore"}},
        {"ConnectionType", {"TcpipButton", "IpxButton", "CancelButton", "HelpText"}, {"HelpText"}},
        {"NetNameEntry", {"NameEdit", "OkButton", "CancelButton"}, {"NameEdit"}},
        {"Ipx", {"HostList", "JoinButton", "CreateButton", "CancelButton"}, {}},
        {"Tcpip",
         {"HelpText", "UserIP", "HostIP", "JoinButton", "CreateButton", "CancelButton"},
         {"HelpText", "UserIP", "HostIP"}},
        {"Connecting", {"ErrorMsg1", "ErrorMsg2", "CancelButton"}, {"ErrorMsg1", "ErrorMsg2"}},
        {"Staging",
         {"HostIP", "PlayersList", "fightButton", "kickButton", "readyButton", "Ready1", "Ready2", "Ready3",
          "Ready4", "ChatBar", "ChatText", "HostIpLeft", "HostIpRight", "Month", "Time of Day", "Difficulty",
          "Year", "CancelButton"},
         {"HostIP", "Month", "Time of Day", "Difficulty", "ChatBar"}},
    };
    return screens;
}

class SampleScreensTest : public UITestFixture {
protected:
    void SetUp() override {
        UITestFixture::SetUp();
        frontendtest::LinkSampleDialogFiles();
        OpenIniErrorLog();
        manager = new UIManager(nullptr, CreateFrontEndDialog);
        engine->AddChild(manager);
    }
    void TearDown() override {
        OpenIniErrorLog();
        CloseIniErrorLog();
        UITestFixture::TearDown();
    }
    UIManager* manager = nullptr;
};

TEST_F(SampleScreensTest, EveryDialogFileLoadsWithTheControlsItsScreenNames) {
    EXPECT_FALSE(IniErrorsLogged()) << ReadText("error.ini");
    for (const Screen& screen : Screens()) {
        SCOPED_TRACE(screen.dialog);
        UIDialog* dialog = manager->FindDialog(screen.dialog);
        ASSERT_NE(dialog, nullptr);
        for (const char* name : screen.controls)
            EXPECT_NE(dialog->FindControl(name), nullptr) << name;
        for (const char* name : screen.captions) {
            UIControl* control = dialog->FindControl(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_NE(control->text, nullptr) << name;
        }
        UIControl* cursor = dialog->FindControl("cursor");
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->z, 100.0f);
        EXPECT_EQ(cursor->boundW, 0);
        for (int i = 0; i < dialog->GetControlCount(); ++i) {
            UIControl* control = dialog->GetControl(i);
            std::string name = control->name;
            if (name == "OkButton" || name == "okButton") {
                EXPECT_EQ(control->hotkey, 13) << name;
            }
            if (name == "CancelButton" || name == "ResumeButton") {
                EXPECT_EQ(control->hotkey, 27) << name;
            }
        }
    }
    UIDialog* names = manager->FindDialog("NameEntry");
    UIDialog* levels = manager->FindDialog("LevelSelect");
    UIDialog* briefing = manager->FindDialog("Objectives");
    EXPECT_EQ(names->FindControl("savedGames")->rowCount, 8);
    EXPECT_EQ(levels->FindControl("LevelList")->rowCount, 8);
    EXPECT_GE(briefing->FindControl("ObjectiveText")->rowCount, 5);
    EXPECT_FALSE(briefing->FindControl("ObjectiveText")->enabled);
    UIControl* edit = manager->FindDialog("AddPlayer")->FindControl("NameEdit");
    EXPECT_EQ(edit->type, UI_EDITBOX);
    EXPECT_EQ(edit->maxChars, 23);
    EXPECT_TRUE(edit->restricted);
    for (const char* radio : {"easyButton", "mediumButton", "hardButton"})
        EXPECT_EQ(manager->FindDialog("AddPlayer")->FindControl(radio)->type, UI_RADIOBUTTON) << radio;
    // The network screens: list rows, edit limits (the 16-character HostIP setting holds what is typed) and
    // the types the screens expect.
    UIDialog* staging = manager->FindDialog("Staging");
    EXPECT_EQ(manager->FindDialog("Ipx")->FindControl("HostList")->rowCount, 8);
    EXPECT_EQ(staging->FindControl("PlayersList")->rowCount, 4);
    EXPECT_EQ(staging->FindControl("ChatText")->rowCount, 8);
    struct Edit {
        const char* dialog;
        const char* control;
        int maxChars;
        bool restricted;
    } edits[] = {{"NetNameEntry", "NameEdit", 23, true},
                 {"Tcpip", "HostIP", 15, false},
                 {"Staging", "ChatBar", 63, false}};
    for (const Edit& e : edits) {
        UIControl* control = manager->FindDialog(e.dialog)->FindControl(e.control);
        EXPECT_EQ(control->type, UI_EDITBOX) << e.control;
        EXPECT_EQ(control->maxChars, e.maxChars) << e.control;
        EXPECT_EQ(control->restricted, e.restricted) << e.control;
    }
    for (const char* box : {"Ready1", "Ready2", "Ready3", "Ready4", "readyButton"})
        EXPECT_EQ(staging->FindControl(box)->type, UI_CHECKBOX) << box;
    for (const char* button : {"Month", "Time of Day", "Difficulty"})
        EXPECT_EQ(staging->FindControl(button)->type, UI_BUTTON) << button;
}

TEST_F(SampleScreensTest, EveryPictureHasItsTextureAndTheBonusRowsPictureExists) {
    ASSERT_GT(manager->GetImages().Count(), 0);
    for (int i = 0; i < manager->GetImages().Count(); ++i)
        EXPECT_NE(manager->GetImages()[i]->texture, nullptr) << manager->GetImages()[i]->name;
    EXPECT_NE(manager->FindImage(GetGameText(GameTextId::kBonusImage)), nullptr);
    for (const char* name :
         {"RadioNormal", "RadioPush", "RadioLit", "ArrowUpNormal", "ArrowDownLit", "Panel", "TelegramForm"})
        EXPECT_NE(manager->FindImage(name), nullptr) << name;
}

TEST_F(SampleScreensTest, EveryBriefingFitsItsListAndNamesALineOfItsGroup) {
    std::filesystem::create_symlink(std::string(KORVANE_GAME_DIR) + "/ObjectiveDialogue.ini",
                                    "ObjectiveDialogue.ini");
    int groupLines = 0;
    {
        IniFile dialogue((std::string(KORVANE_GAME_DIR) + "/Dialogue.ini").c_str());
        while (dialogue.HasCategory("DialogueGroup")) {
            dialogue.FindCategory("DialogueGroup");
            std::string name;
            dialogue.GetStringCopy("Name", name);
            int sounds = 0;
            for (int i = 1; i < 64; ++i)
                if (dialogue.HasEntry(("Sound" + std::to_string(i)).c_str())) {
                    std::string file;
                    dialogue.GetStringCopy(("Sound" + std::to_string(i)).c_str(), file);
                    ++sounds;
                }
            if (name == ObjectivesDialog::kBriefingGroup)
                groupLines = sounds;
        }
    }
    ASSERT_EQ(groupLines, 30);
    auto* briefing = dynamic_cast<ObjectivesDialog*>(manager->FindDialog("Objectives"));
    ASSERT_NE(briefing, nullptr);
    briefing->ReadBriefings(18);
    EXPECT_FALSE(IniErrorsLogged()) << ReadText("error.ini");
    ASSERT_EQ(briefing->GetBriefings().size(), 18u);
    const int rows = briefing->FindControl("ObjectiveText")->rowCount;
    for (const Briefing& b : briefing->GetBriefings()) {
        SCOPED_TRACE(b.mission);
        EXPECT_GE(b.lines.size(), 4u);
        EXPECT_LE(static_cast<int>(b.lines.size()) - 1, rows);
        EXPECT_GE(b.dialogue, 13);
        EXPECT_LE(b.dialogue, groupLines);
    }
}

} // namespace

// The topmost control under the cursor takes a click (the first of equal depth): no part of a button, box or
// edit box may lie under another control, or clicks there go to that one (the lobby's ready box lay under
// the chat panel).
TEST_F(SampleScreensTest, NoClickableControlLiesUnderAnother) {
    auto clickable = [](const UIControl* c) {
        return c->type == UI_BUTTON || c->type == UI_CHECKBOX || c->type == UI_RADIOBUTTON ||
               c->type == UI_EDITBOX;
    };
    auto overlap = [](const UIControl* a, const UIControl* b) {
        return a->boundX < b->boundX + b->boundW && b->boundX < a->boundX + a->boundW &&
               a->boundY < b->boundY + b->boundH && b->boundY < a->boundY + a->boundH;
    };
    for (const Screen& screen : Screens()) {
        UIDialog* dialog = manager->FindDialog(screen.dialog);
        ASSERT_NE(dialog, nullptr) << screen.dialog;
        for (int i = 0; i < dialog->GetControlCount(); ++i) {
            const UIControl* control = dialog->GetControl(i);
            if (!clickable(control))
                continue;
            for (int j = 0; j < dialog->GetControlCount(); ++j) {
                const UIControl* other = dialog->GetControl(j);
                const bool above = other->z > control->z || (other->z == control->z && j < i);
                EXPECT_FALSE(j != i && above && overlap(control, other))
                    << screen.dialog << ": " << control->name << " (" << control->boundX << ","
                    << control->boundY << " " << control->boundW << "x" << control->boundH << " z "
                    << control->z << ") lies under " << other->name << " (" << other->boundX << ","
                    << other->boundY << " " << other->boundW << "x" << other->boundH << " z " << other->z
                    << ")";
            }
        }
    }
}
