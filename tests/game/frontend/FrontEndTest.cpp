// The front-end screens made by the UI manager's factory from the sample dialog files, on the recording
// device with a mission manager of fixture missions and a player manager the test sets: options, the level
// list, the score screen, profiles, the in-game menu, the briefing and the telegram.
#include "game/frontend/FrontEnd.h"
#include "battlefield/effects/EffectManager.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundResource.h"
#include "engine/text/TextObject.h"
#include "game/frontend/AddPlayerDialog.h"
#include "game/frontend/NameEntryDialog.h"
#include "game/frontend/ObjectivesDialog.h"
#include "game/frontend/OptionsDialog.h"
#include "game/frontend/ScoringDialog.h"
#include "game/frontend/TelegramDialog.h"
#include "game/hud/Hud.h"
#include "tests/game/missions/MissionTestBase.h"
#include "tests/support/game/FrontEndFixtures.h"

#include <filesystem>

namespace {

using missiontest::MissionHeader;
using missiontest::Wave;

std::string Missions(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += MissionHeader("Level " + std::to_string(i + 1)) + Wave("time = 30\r\n");
    return text;
}

class FrontEndTest : public missiontest::MissionTestBase {
protected:
    void SetUp() override {
        MissionTestBase::SetUp();
        // Each test writes the briefings it needs.
        std::filesystem::remove("ObjectiveDialogue.ini");
        wavefixtures::WriteWave("Sounds/InterfaceBang.wav", 22050, 1, 16, wavefixtures::Signal(2205, 3));
        for (const char* key : {"Volume", "MouseSpeed", "MaxParticles", "ShowAllLevels", "ShowCrosshair",
                                "Gore", "Doppler", "AnimatedOcean", "InvertMouse"})
            saved[key] = GetSettingInt("", key, SettingDefault(key));
    }
    void TearDown() override {
        for (const auto& [key, value] : saved)
            SetSettingInt("", key.c_str(), value);
        SetFrontEndLinks({});
        g_showCrosshair = true;
        MissionTestBase::TearDown();
    }
    void Make(int missionCount) {
        if (missionCount > 0) {
            Build(Missions(missionCount), "", CreateFrontEndDialog);
        } else {
            // No mission files at all: the game has no missions.
            BuildManagers(true, CreateFrontEndDialog);
        }
        FrontEndLinks links;
        links.missions = missions;
        links.players = &fake;
        SetFrontEndLinks(links);
    }
    UIControl* Control(const char* name) const {
        UIControl* control = ui->FindActiveControl(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Click(const char* name, int button = 0) {
        if (UIControl* control = Control(name))
            ui->Click(control, button);
    }
    std::string Caption(const char* name) const {
        UIControl* control = ui->FindActiveControl(name);
        return control && control->text ? control->text->GetText() : "<none>";
    }
    bool Shown(const char* name) const {
        UIControl* control = ui->FindActiveControl(name);
        return control && control->visible;
    }
    void Open(const char* name) { ASSERT_TRUE(ui->ActivateDialog(name, false)); }

    frontendtest::FakeFrontEndPlayers fake;
    std::map<std::string, int> saved;
};

TEST_F(FrontEndTest, OptionsVolumeAndMouseSpeedWrapAndAreSetAtOnce) {
    Make(1);
    SetSettingInt("", "Volume", 100);
    SetSettingInt("", "MouseSpeed", 10);
    Open("Options");
    EXPECT_EQ(Caption("Volume"), "100%");
    Click("Volume", 0);
    EXPECT_EQ(Caption("Volume"), "0%");
    EXPECT_EQ(GetSettingInt("", "Volume", -1), 0);
    EXPECT_EQ(g_soundVolume, 0);
    Click("Volume", 1);
    EXPECT_EQ(Caption("Volume"), "100%");
    EXPECT_EQ(g_soundVolume, 100);
    Click("MouseSpeed", 1);
    EXPECT_EQ(Caption("MouseSpeed"), "100%");
    EXPECT_EQ(g_mouseSpeed, 100);
    Click("MouseSpeed", 0);
    EXPECT_EQ(Caption("MouseSpeed"), "10%");
    EXPECT_EQ(GetSettingInt("", "MouseSpeed", -1), 10);
}

TEST_F(FrontEndTest, OptionsParticleLevelsAndTheSwitchesAtOk) {
    Make(1);
    auto* options = dynamic_cast<OptionsDialog*>(ui->FindDialog("Options"));
    ASSERT_NE(options, nullptr);
    struct Case {
        int maxParticles;
        const char* shown;
    } cases[] = {{64, "3"}, {128, "2"}, {200, "2"}, {256, "1"}, {200, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxParticles);
        SetSettingInt("", "MaxParticles", c.maxParticles);
        Open("Options");
        EXPECT_EQ(Caption("Particles"), c.shown);
        Open("MainMenu");
    }
    // Each level writes its limit; right clicks go down, wrapping.
    struct Write {
        int button;
        int written;
    } writes[] = {{0, 64}, {0, 128}, {0, 256}, {1, 128}};
    SetSettingInt("", "MaxParticles", 256);
    std::snprintf(g_optionsReturnDialog, sizeof g_optionsReturnDialog, "%s", "MainMenu");
    for (const Write& w : writes) {
        Open("Options");
        Click("Particles", w.button);
        Click("OkButton");
        EXPECT_EQ(GetSettingInt("", "MaxParticles", -1), w.written);
        EXPECT_EQ(g_maxParticles, w.written);
        EXPECT_EQ(ActiveDialog(), "MainMenu");
    }
    Open("Options");
    Click("Crosshair");
    Click("Blood");
    Click("OkButton");
    EXPECT_FALSE(g_showCrosshair);
    EXPECT_EQ(GetSettingInt("", "ShowCrosshair", -1), 0);
    EXPECT_EQ(g_gore, 0);
    EXPECT_EQ(GetSettingInt("", "Gore", -1), 0);
}

TEST_F(FrontEndTest, OptionsLoadTheBangAtEachOpeningAndReleaseItAtClosing) {
    Make(1);
    auto* options = dynamic_cast<OptionsDialog*>(ui->FindDialog("Options"));
    for (int opening = 0; opening < 2; ++opening) {
        Open("Options");
        ASSERT_NE(options->GetBang(), nullptr);
        EXPECT_EQ(options->GetBang()->GetCopyCount(), 1);
        EXPECT_TRUE(options->GetBang()->IsResident());
        ASSERT_NE(options->GetBangChannel(), nullptr);
        Click("Volume", 0);
        EXPECT_TRUE(options->GetBangChannel()->IsActive());
        Open("MainMenu");
        EXPECT_EQ(options->GetBang(), nullptr);
        // The channel gives its reference back at the sound manager's next update.
        Frame();
        EXPECT_EQ(FindSoundResource("Sounds\\InterfaceBang.wav"), nullptr);
    }
}

TEST_F(FrontEndTest, AMissingBangSoundIsFatal) {
    Make(1);
    std::filesystem::remove("Sounds/InterfaceBang.wav");
    try {
        ui->ActivateDialog("Options", false);
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& error) {
        EXPECT_NE(std::string(error.what()).find("Couldn't load bang sound"), std::string::npos);
    }
}

TEST_F(FrontEndTest, TheLevelListFollowsTheProfile) {
    Make(18);
    fake.levelScores = {{0, 100}, {1, 150}, {16, 900}, {17, 777}};
    fake.total = 4321;
    struct Case {
        int highest;
        int showAll;
        int rows, selection, top;
        bool up, down;
        const char* highScore;
    } cases[] = {
        {-1, 0, 1, 0, 0, false, false, "0"},     {0, 0, 2, 1, 0, false, false, "0"},
        {9, 0, 11, 10, 8, true, false, "0"},     {16, 0, 18, 17, 16, true, false, "0"},
        {17, 0, 18, 17, 16, true, false, "777"}, {-1, 1, 18, 0, 0, false, true, "0"},
        {1, 0, 3, 2, 0, false, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.highest << " " << c.showAll);
        fake.highest = c.highest;
        SetSettingInt("", "ShowAllLevels", c.showAll);
        Open("LevelSelect");
        UIControl* list = Control("LevelList");
        ASSERT_EQ(list->rowCount, 8);
        EXPECT_EQ(list->itemCount, c.rows);
        EXPECT_EQ(list->selection, c.selection);
        EXPECT_EQ(list->top, c.top);
        EXPECT_EQ(Shown("LevelUp"), c.up);
        EXPECT_EQ(Shown("LevelDown"), c.down);
        EXPECT_EQ(Caption("LevelHighScore"), c.highScore);
        EXPECT_EQ(Caption("GameScore"), "4321");
    }
    // Selecting a scored level shows its best score.
    fake.highest = 17;
    Open("LevelSelect");
    EXPECT_TRUE(ui->GetActiveDialog()->OnListSelect(Control("LevelList"), 17, 1));
    EXPECT_EQ(Caption("LevelHighScore"), "150");
    SetSettingInt("", "ShowAllLevels", 1);
    fake.highest = -1;
    Open("LevelSelect");
    // Rows show the missions' names; paging down and up.
    Frame();
    EXPECT_STREQ(Control("LevelList")->rows[1]->GetText(), "Level 2");
    Click("LevelDown");
    EXPECT_EQ(Control("LevelList")->top, 8);
    EXPECT_TRUE(Shown("LevelUp"));
    Click("LevelDown");
    Click("LevelDown");
    EXPECT_EQ(Control("LevelList")->top, 16);
    Click("LevelUp");
    EXPECT_EQ(Control("LevelList")->top, 8);
}

TEST_F(FrontEndTest, OkLaunchesTheSelectedLevelAndAnEmptyListDoesNothing) {
    Make(3);
    fake.highest = 0;
    g_campaignMissionPending = true;
    Open("LevelSelect");
    Click("OkButton");
    EXPECT_EQ(g_selectedMission, 1);
    EXPECT_FALSE(g_campaignMissionPending);
    EXPECT_TRUE(LoggedLine("UI LevelSelect: launching mission 1"));
    // Without a briefing the mission starts at once.
    EXPECT_EQ(missions->GetMissionIndex(), 1);
    EXPECT_EQ(ActiveDialog(), "");
}

TEST_F(FrontEndTest, AnEmptyLevelListHasNoRowsAndOkDoesNothing) {
    Make(0);
    Open("LevelSelect");
    EXPECT_EQ(Control("LevelList")->itemCount, 0);
    g_selectedMission = 5;
    Click("OkButton");
    EXPECT_EQ(ActiveDialog(), "LevelSelect");
    EXPECT_EQ(g_selectedMission, 5);
}

std::vector<FrontEndScoringGroup> Groups(int shown) {
    std::vector<FrontEndScoringGroup> groups = {{"None", "", 2, 10}, {"Empty", "ScoreEmpty", 0, 50}};
    for (int i = 0; i < shown; ++i)
        groups.push_back({"Group" + std::to_string(i), "HealthBonus", 1 + i, i % 2 ? 201 : 200});
    return groups;
}

TEST_F(FrontEndTest, TheScoreScreenCountsKillsAndTheHealthBonus) {
    Make(2);
    fake.groups = {
        {"None", "", 2, 10}, {"Fighters", "HealthBonus", 3, 200}, {"Bombers", "HealthBonus", 1, 201}};
    fake.health = 57.9f;
    fake.total = 1000;
    Open("Scoring");
    auto* scoring = dynamic_cast<ScoringDialog*>(ui->FindDialog("Scoring"));
    EXPECT_EQ(scoring->GetLevelScore(), 20 + 600 + 201 + 57);
    EXPECT_EQ(scoring->GetHealthBonus(), 57);
    EXPECT_EQ(Caption("LevelScore"), "878");
    EXPECT_EQ(Caption("GameScore"), "1057");
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"EnsureLevelCount -1", "AddPoints 57", "RecordLevelScore -1 878"}));
    EXPECT_EQ(scoring->GetBestLevelScore(), 878);
    EXPECT_EQ(Caption("ScoreIcon1Name"), "Fighters");
    EXPECT_EQ(Caption("ScoreIcon1Text"), "3 x 200");
    EXPECT_EQ(Caption("ScoreIcon2Text"), "1 x 201");
    EXPECT_EQ(Caption("ScoreIcon3Name"), "Health bonus");
    EXPECT_EQ(Caption("ScoreIcon3Text"), "57");
    EXPECT_TRUE(Shown("ScoreIcon3"));
    EXPECT_FALSE(Shown("ScoreIcon4"));
    EXPECT_FALSE(Shown("IconDown"));
    EXPECT_TRUE(Shown("OkButton"));
    // A lower score later keeps the best.
    fake.calls.clear();
    fake.groups = {};
    fake.health = 5;
    Open("Scoring");
    EXPECT_EQ(scoring->GetBestLevelScore(), 878);
    // Closing clears the statistics.
    fake.calls.clear();
    Click("OkButton");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"ClearPlayerStats", "ClearKills", "ClearScores"}));
}

TEST_F(FrontEndTest, TheBonusRowFollowsTheLastGroupOnItsPage) {
    Make(1);
    struct Case {
        int shown;
        int pages;
        int bonusRow;
    } cases[] = {{3, 1, 4}, {4, 2, 1}, {5, 2, 2}, {8, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        fake.groups = Groups(c.shown);
        Open("Scoring");
        auto* scoring = dynamic_cast<ScoringDialog*>(ui->FindDialog("Scoring"));
        EXPECT_EQ(scoring->GetShownGroupCount(), c.shown);
        for (int page = 1; page < c.pages; ++page) {
            EXPECT_TRUE(Shown("IconDown")) << page;
            EXPECT_TRUE(Shown("ScoreIcon4")) << page;
            EXPECT_NE(Caption("ScoreIcon4Name"), "Health bonus");
            Click("IconDown");
        }
        EXPECT_FALSE(Shown("IconDown"));
        EXPECT_EQ(Shown("IconUp"), c.pages > 1);
        std::string name = "ScoreIcon" + std::to_string(c.bonusRow) + "Name";
        EXPECT_EQ(Caption(name.c_str()), "Health bonus");
        for (int row = c.bonusRow + 1; row <= 4; ++row)
            EXPECT_FALSE(Shown(("ScoreIcon" + std::to_string(row)).c_str())) << row;
        // IconDown at the last page changes nothing; IconUp goes back to the first.
        Click("IconDown");
        EXPECT_EQ(scoring->GetPage(), (c.pages - 1) * 4);
        for (int page = 1; page < c.pages; ++page)
            Click("IconUp");
        EXPECT_EQ(scoring->GetPage(), 0);
        Click("IconUp");
        EXPECT_EQ(scoring->GetPage(), 0);
    }
}

TEST_F(FrontEndTest, TheScoreScreenOnAClient) {
    Join();
    Make(1);
    fake.groups = {{"Fighters", "HealthBonus", 2, 100}};
    fake.health = 10;
    fake.total = 5000;
    Open("Scoring");
    EXPECT_FALSE(Shown("OkButton"));
    EXPECT_EQ(Caption("GameScore"), "210");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"AddPoints 10"}));
}

TEST_F(FrontEndTest, SavedProfilesAreListedInByteOrderAndLongNamesLeftOut) {
    Make(1);
    for (const char* file : {"Saved/Zed.sps", "Saved/beta.sps", "Saved/.sps", "Saved/Alpha.sps",
                             "Saved/ABCDEFGHIJKLMNOPQRSTUVWXYZabcd.sps", "Saved/notes.txt"})
        WriteText(file, std::string(16, '\0'));
    Open("NameEntry");
    auto* entry = dynamic_cast<NameEntryDialog*>(ui->FindDialog("NameEntry"));
    EXPECT_EQ(entry->GetNames(), (std::vector<std::string>{"Alpha", "Zed", "beta"}));
    EXPECT_TRUE(LogContains("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd.sps has too long a name"));
    EXPECT_EQ(Control("savedGames")->itemCount, 3);
    Frame();
    EXPECT_STREQ(Control("savedGames")->rows[2]->GetText(), "beta");
    EXPECT_STREQ(Control("savedGames")->rows[3]->GetText(), "");
    Click("OkButton");
    EXPECT_STREQ(g_playerName, "Alpha");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetPlayer Alpha 1", "Load"}));
    EXPECT_TRUE(LoggedLine("UI NameEntry: current name=Alpha"));
    EXPECT_EQ(ActiveDialog(), "LevelSelect");
    // Delete: the question names the profile; OK removes its file.
    Open("NameEntry");
    Click("DeleteButton");
    EXPECT_EQ(ActiveDialog(), "DeleteChar");
    EXPECT_EQ(Caption("Line2"), "\"Alpha\"");
    Click("OkButton");
    EXPECT_FALSE(std::filesystem::exists("Saved/Alpha.sps"));
    EXPECT_EQ(ActiveDialog(), "NameEntry");
    EXPECT_EQ(dynamic_cast<NameEntryDialog*>(ui->FindDialog("NameEntry"))->GetNames().size(), 2u);
}

int s_failedSaveIntroCalls = 0;
bool ShowIntroForFailedSave() {
    ++s_failedSaveIntroCalls;
    return false;
}

TEST_F(FrontEndTest, ANewProfileNeedsANewValidName) {
    Make(1);
    WriteText("Saved/Alpha.sps", std::string(16, '\0'));
    Open("AddPlayer");
    auto* add = dynamic_cast<AddPlayerDialog*>(ui->FindDialog("AddPlayer"));
    EXPECT_TRUE(Control("mediumButton")->ticked);
    // The ticked button stays ticked when clicked again.
    Click("mediumButton");
    EXPECT_TRUE(Control("mediumButton")->ticked);
    Click("easyButton");
    EXPECT_TRUE(Control("easyButton")->ticked);
    EXPECT_FALSE(Control("mediumButton")->ticked);
    EXPECT_EQ(add->GetDifficulty(), 0);
    EXPECT_EQ(missions->GetDifficulty(), 0);
    for (const char* refused : {"", "Alpha", "aLPHA", "a?b"}) {
        SCOPED_TRACE(refused);
        Control("NameEdit")->text->SetText(refused);
        Click("OkButton");
        EXPECT_EQ(ActiveDialog(), "AddPlayer");
        EXPECT_TRUE(fake.calls.empty());
    }
    Control("NameEdit")->text->SetText("Coast1");
    Click("OkButton");
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"SetPlayer Coast1 0", "Load", "SetPlayer Coast1 0", "Save"}));
    EXPECT_STREQ(g_playerName, "Coast1");
    char stored[32] = "";
    GetSettingString("", "Username", sizeof stored, stored, "");
    EXPECT_STREQ(stored, "Coast1");
    EXPECT_EQ(ActiveDialog(), "LevelSelect");
}

// A new player whose file cannot be written: the screen says why and stays, nothing goes on to the level
// list or the introduction, and the name of before stays the current one.
TEST_F(FrontEndTest, ANewPlayerThatCannotBeSavedIsShownOnTheAddPlayerScreen) {
    Make(1);
    FrontEndLinks links = GetFrontEndLinks();
    links.showWarMapIntro = ShowIntroForFailedSave;
    SetFrontEndLinks(links);
    std::snprintf(g_playerName, sizeof g_playerName, "%s", "Alpha");
    SetSettingString("", "Username", "Alpha");
    fake.saveSucceeds = false;
    Open("AddPlayer");
    Control("NameEdit")->text->SetText("Coast1");
    Click("OkButton");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetPlayer Coast1 1", "Load", "SetPlayer Coast1 1",
                                                    "Save", "SetPlayer Alpha 1", "Load"}));
    EXPECT_EQ(ActiveDialog(), "ErrorMsg");
    EXPECT_EQ(Caption("ErrorMsg1"), "Player Coast1 could not be saved");
    EXPECT_EQ(Caption("ErrorMsg2"), "No space left on device");
    EXPECT_TRUE(LoggedLine("UI AddPlayer: player 'Coast1' could not be saved: No space left on device"));
    EXPECT_EQ(s_failedSaveIntroCalls, 0);
    EXPECT_STREQ(g_playerName, "Alpha");
    char stored[32] = "";
    GetSettingString("", "Username", sizeof stored, stored, "");
    EXPECT_STREQ(stored, "Alpha");
    // OK leads back to the screen the save was made from; a save that works then goes on.
    Click("OkButton");
    EXPECT_EQ(ActiveDialog(), "AddPlayer");
    fake.saveSucceeds = true;
    fake.calls.clear();
    Control("NameEdit")->text->SetText("Coast1");
    Click("OkButton");
    EXPECT_EQ(fake.calls.back(), "Save");
    EXPECT_EQ(s_failedSaveIntroCalls, 1);
    EXPECT_STREQ(g_playerName, "Coast1");
}

// The introduction the game shows instead of the level list; the level list when the game shows none.
int s_introCalls = 0;
bool s_introShown = false;
bool ShowIntroForTest() {
    ++s_introCalls;
    return s_introShown;
}

TEST_F(FrontEndTest, ANewProfileGoesThroughTheIntroductionWhenTheGameHasOne) {
    Make(1);
    FrontEndLinks links = GetFrontEndLinks();
    links.showWarMapIntro = ShowIntroForTest;
    SetFrontEndLinks(links);
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        s_introCalls = 0;
        s_introShown = shown;
        Open("AddPlayer");
        Control("NameEdit")->text->SetText(shown ? "Coast1" : "Coast2");
        Click("OkButton");
        EXPECT_EQ(s_introCalls, 1);
        // The profile is made first; then the menus give way to the introduction.
        EXPECT_EQ(fake.calls.back(), "Save");
        EXPECT_EQ(ActiveDialog(), shown ? "" : "LevelSelect");
        fake.calls.clear();
    }
}

TEST_F(FrontEndTest, TheInGameMenuIgnoresTheFirstFramesClickAndReturnsBySessionRole) {
    Make(2);
    missions->StartSinglePlayerMission(0, 1, 1);
    Open("IngameMenu");
    Click("ResumeButton");
    EXPECT_EQ(ActiveDialog(), "IngameMenu");
    Frame();
    Click("ResumeButton");
    EXPECT_EQ(ActiveDialog(), "");
    Open("IngameMenu");
    Frame();
    Click("AbortMissionButton");
    EXPECT_STREQ(missions->GetAbortScreen(), "LevelSelect");
    Open("IngameMenu");
    Frame();
    Click("OptionsButton");
    EXPECT_STREQ(g_optionsReturnDialog, "IngameMenu");
    Click("OkButton");
    EXPECT_EQ(ActiveDialog(), "IngameMenu");
}

TEST_F(FrontEndTest, TheBriefingShowsItsLinesQueuesItsVoiceAndStartsTheMission) {
    Make(3);
    WriteText("ObjectiveDialogue.ini",
              "[mission 1]\r\nLine = Dawn\r\nLine = One\r\nLine = Two\r\nDialogue = 2\r\n"
              "[mission 3]\r\nLine = Dusk\r\nDialogue = 0\r\n[Control]\r\n");
    g_selectedMission = 0;
    g_campaignMissionPending = false;
    Open("Objectives");
    auto* briefing = dynamic_cast<ObjectivesDialog*>(ui->FindDialog("Objectives"));
    EXPECT_EQ(Caption("Title"), "Dawn");
    EXPECT_EQ(Control("ObjectiveText")->itemCount, 2);
    ASSERT_NE(briefing->GetChannel(), nullptr);
    EXPECT_EQ(briefing->GetChannel()->GetQueueLength(), 1);
    // Dialogue 0 is a data error: that briefing has no voice.
    ASSERT_EQ(briefing->GetBriefings().size(), 2u);
    EXPECT_EQ(briefing->GetBriefings()[1].dialogue, 0);
    EXPECT_TRUE(IniErrorsLogged());
    Frame();
    EXPECT_STREQ(Control("ObjectiveText")->rows[1]->GetText(), "Two");
    Click("OkButton");
    EXPECT_EQ(ActiveDialog(), "");
    EXPECT_EQ(missions->GetMissionIndex(), 0);
    EXPECT_EQ(missions->GetState(), MissionState::LoadingText);
    EXPECT_FALSE(game->IsUIActive());
    // No briefing for mission 2: the screen closes itself at once and the mission starts.
    g_selectedMission = 1;
    Open("Objectives");
    EXPECT_EQ(ActiveDialog(), "");
    EXPECT_EQ(missions->GetMissionIndex(), 1);
    EXPECT_FALSE(game->IsUIActive());
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(FrontEndTest, TheTelegramIsDeafForFiveSecondsOfRealTime) {
    Make(2);
    missions->StartSinglePlayerMission(0, 1, 1);
    ASSERT_TRUE(ui->ActivateDialog("Telegram", true));
    auto* telegram = dynamic_cast<TelegramDialog*>(ui->FindDialog("Telegram"));
    RunFor(4.875f);
    EXPECT_GT(telegram->GetWait(), 0.0f);
    ui->OnKey(0x39, true);
    EXPECT_EQ(ActiveDialog(), "Telegram");
    RunFor(0.125f);
    EXPECT_EQ(telegram->GetWait(), 0.0f);
    ui->OnKey(0x39, true);
    EXPECT_EQ(ActiveDialog(), "LevelSelect");
    EXPECT_EQ(missions->GetState(), MissionState::Idle);
}

} // namespace
