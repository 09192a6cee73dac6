// Every text of every screen of the sample data set, measured from the font tables the build writes (no
// pixel is drawn), at 640 x 480, 800 x 600 and 1024 x 768. A text lies inside its control's text box, no
// text or picture runs past the 640 x 480 layout, no text touches another control's picture unless that
// picture is a panel behind it holding the whole text, no two texts touch, and two pictures either keep
// apart or one is a panel holding the other. The texts are the dialog files' captions and what the screens
// write into them at their longest: typed text with its caret at the edit box's limit, list rows at their
// longest entry, the campaigns' mission names and briefings, the help lines, the error and status texts.
#include "battlefield/environment/Sky.h"
#include "engine/core/GameText.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIDialog.h"
#include "game/frontend/FrontEnd.h"
#include "tests/support/engine/TextBounds.h"
#include "tests/support/engine/UITestFixture.h"
#include "tests/support/game/FrontEndFixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct ScreenSize {
    int width;
    int height;
};

// What a player types or a list shows at its full length: words cut or repeated to that many characters.
std::string Sample(size_t length) {
    static const std::string kWords = "Wilhelmina Quartermaine reports bombers over the north-west shore ";
    std::string text;
    while (text.size() < length)
        text += kWords;
    text.resize(length);
    return text;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// For every category of a data file whose name starts with `category` (case-insensitive), the values of
// `key` in file order.
std::vector<std::vector<std::string>> CategoryValues(const std::string& path, const std::string& category,
                                                     const std::string& key) {
    std::vector<std::vector<std::string>> found;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        if (line[0] == '[') {
            std::string name = line.substr(1, line.find(']') - 1);
            inside = strncasecmp(name.c_str(), category.c_str(), category.size()) == 0;
            if (inside)
                found.emplace_back();
            continue;
        }
        size_t equals = line.find('=');
        if (inside && equals != std::string::npos &&
            strcasecmp(Trim(line.substr(0, equals)).c_str(), key.c_str()) == 0)
            found.back().push_back(Trim(line.substr(equals + 1)));
    }
    return found;
}

std::string GameFile(const std::string& name) {
    return std::string(KORVANE_GAME_DIR) + "/" + name;
}

std::vector<std::string> MissionNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GameFile("Missions")))
        for (const auto& mission : CategoryValues(entry.path().string(), "Mission", "name"))
            names.insert(names.end(), mission.begin(), mission.end());
    EXPECT_GE(names.size(), 18u);
    return names;
}

std::string Format(GameTextId format, const std::string& value) {
    char text[512];
    std::snprintf(text, sizeof text, GetGameText(format), value.c_str());
    return text;
}

std::vector<std::string> Texts(std::initializer_list<GameTextId> ids) {
    std::vector<std::string> texts;
    for (GameTextId id : ids)
        texts.push_back(GetGameText(id));
    return texts;
}

struct Shown {
    std::string dialog;
    std::string control;
    std::vector<std::string> texts;
};

// What the screens write into their captions and list rows, at its longest. Every edit box is measured
// besides with its limit of typed characters and the caret.
std::vector<Shown> ShownTexts() {
    const std::string name = Sample(kFrontEndNameSize - 1);
    const std::string score = "9999999";
    const std::string address = "255.255.255.255";
    std::vector<Shown> shown = {
        {"Options", "Particles", {"1", "2", "3"}},
        {"Options", "Volume", {"100%", "0%"}},
        {"Options", "MouseSpeed", {"100%", "10%"}},
        {"NameEntry", "savedGames", {name}},
        {"LevelSelect", "LevelList", MissionNames()},
        {"LevelSelect", "LevelHighScore", {score}},
        {"LevelSelect", "GameScore", {score}},
        {"HelpScreen", "HelpText1", Texts({GameTextId::kHelpActions})},
        {"HelpScreen", "HelpText2", Texts({GameTextId::kHelpKeys})},
        {"DeleteChar", "Line1", Texts({GameTextId::kDeleteQuestion})},
        {"DeleteChar", "Line2", {Format(GameTextId::kDeleteName, name)}},
        {"ErrorMsg", "ErrorMsg1",
         Texts({GameTextId::kIpxSearchFailedCaption, GameTextId::kIpxJoinFailedCaption,
                GameTextId::kIpxHostFailedCaption, GameTextId::kTcpipHostFailedCaption,
                GameTextId::kTcpipJoinFailedCaption, GameTextId::kKickCaption,
                GameTextId::kSessionEndedCaption})},
        // The removals' texts and the network session's failure texts.
        {"ErrorMsg",
         "ErrorMsg2",
         {GetGameText(GameTextId::kKickText), GetGameText(GameTextId::kChecksumKickText),
          "Host Rejected the Connection", "Couldn't Create DPLay Peer", "Couldn't Set Host Port",
          "Invalid IP Address", "Player Not Reachable", "Can't EnumHosts"}},
        {"Scoring", "LevelScore", {score}},
        {"Scoring", "GameScore", {score}},
        {"ConnectionType", "HelpText",
         Texts({GameTextId::kConnectionHelp, GameTextId::kConnectionTcpipHelp,
                GameTextId::kConnectionIpxHelp})},
        {"Ipx", "HostList", {name}},
        {"Tcpip", "HelpText", Texts({GameTextId::kTcpipHelp})},
        {"Tcpip", "UserIP", {address}},
        {"Tcpip", "HostIP", {address + "_"}},
        {"Connecting",
         "ErrorMsg1",
         {"Connection Failed", "Session is Full", "Host Rejected the Connection", "Player Not Reachable"}},
        {"Staging", "HostIP", {Format(GameTextId::kHostAddressFormat, address)}},
        {"Staging", "PlayersList", {name}},
        {"Staging", "Month", MissionNames()},
        {"Staging", "Difficulty",
         Texts({GameTextId::kDifficultyEasy, GameTextId::kDifficultyNormal, GameTextId::kDifficultyHard})},
        {"Staging", "ChatText", {Sample(63), name + ":"}},
    };
    std::vector<std::string> skies;
    for (int i = 0; i < Sky::Count(); ++i)
        skies.push_back(Sky::Name(i));
    shown.push_back({"Staging", "Time of Day", skies});
    // The score screen's rows: a scoring group or the health bonus, kills times points or the bonus.
    std::vector<std::string> groups = {GetGameText(GameTextId::kBonusLabel)};
    for (const auto& category : CategoryValues(GameFile("Scoring.ini"), "ScoringGroup", "name"))
        for (const std::string& group : category)
            if (strcasecmp(group.c_str(), "None") != 0)
                groups.push_back(group);
    for (int row = 1; row <= 4; ++row) {
        shown.push_back({"Scoring", "ScoreIcon" + std::to_string(row) + "Name", groups});
        shown.push_back({"Scoring", "ScoreIcon" + std::to_string(row) + "Text", {"99 x 1000", "9999"}});
    }
    // The briefings: the first line is the title, the others the rows of the objective list.
    std::vector<std::string> titles, lines;
    for (const auto& briefing : CategoryValues(GameFile("ObjectiveDialogue.ini"), "mission", "Line")) {
        for (size_t i = 0; i < briefing.size(); ++i)
            (i == 0 ? titles : lines).push_back(briefing[i]);
    }
    EXPECT_GE(titles.size(), 18u);
    shown.push_back({"Objectives", "Title", titles});
    shown.push_back({"Objectives", "ObjectiveText", lines});
    return shown;
}

// One control as the screen shows it: its picture's rectangle and every text it can show, placed.
struct DrawnText {
    std::string text;
    PixelBox box;
};
struct Drawn {
    const UIControl* control = nullptr;
    PixelBox picture;
    std::vector<DrawnText> texts;
    PixelBox allTexts;
};

PixelBox Rect(int x, int y, int w, int h) {
    PixelBox box;
    if (w > 0 && h > 0)
        box.Add(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                static_cast<float>(y + h));
    return box;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
    return quoted + "\"";
}

class ScreenLayoutTest : public UITestFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        UITestFixture::SetUp();
        frontendtest::LinkSampleDialogFiles();
        SetScreen(GetParam().width, GetParam().height);
        manager = new UIManager(nullptr, CreateFrontEndDialog);
        engine->AddChild(manager);
    }
    void TearDown() override {
        SetScreen(640, 480);
        UITestFixture::TearDown();
    }

    // The control's texts: its caption as the file gives it, what the screen writes, and an edit box's
    // typed text at its limit; placed as the UI manager places captions and list rows.
    Drawn Measure(const UIControl& control, const std::vector<std::string>& written) {
        Drawn drawn;
        drawn.control = &control;
        if (control.sprite)
            drawn.picture = Rect(control.x, control.y, control.w, control.h);
        std::vector<std::string> candidates = written;
        if (control.type == UI_EDITBOX)
            candidates.push_back(Sample(static_cast<size_t>(control.maxChars)) + "_");
        if (control.text) {
            candidates.push_back(control.text->GetText());
            TextPlacement placement;
            placement.centred = control.textCentred;
            placement.x =
                static_cast<float>(control.textCentred ? control.textX + control.textW / 2 : control.textX);
            placement.y =
                static_cast<float>(control.textCentred ? control.textY + control.textH / 2 : control.textY);
            placement.shadow = control.text->shadow;
            for (const std::string& text : candidates)
                drawn.texts.push_back({text, DrawnTextBox(*texts, control.text->GetFont(), text, placement)});
        }
        if (control.type == UI_LISTBOX) {
            const int step = UIManager::RowStep(texts->GetFontHeight(control.font));
            for (int row = 0; row < control.rowCount; ++row) {
                // A selected row has a shadow.
                TextPlacement placement;
                placement.x = static_cast<float>(control.textX);
                placement.y = static_cast<float>(control.textY + row * step);
                placement.shadow = true;
                for (const std::string& text : candidates)
                    drawn.texts.push_back(
                        {"row " + std::to_string(row + 1) + " " + Quoted(text),
                         DrawnTextBox(*texts, texts->GetFont(control.font), text, placement)});
            }
        }
        for (DrawnText& text : drawn.texts) {
            if (text.text.rfind("row ", 0) != 0)
                text.text = Quoted(text.text);
            if (!text.box.empty)
                drawn.allTexts.Add(text.box.left, text.box.top, text.box.right, text.box.bottom);
        }
        return drawn;
    }

    // The faults of one screen, one line each, naming the screen and the controls.
    std::vector<std::string> Faults(UIDialog& dialog, const std::vector<Shown>& shown) {
        std::vector<std::string> faults;
        std::set<std::string> reported;
        auto report = [&](const std::string& key, const std::string& line) {
            if (reported.insert(key).second)
                faults.push_back(std::string(dialog.GetName()) + ": " + line);
        };
        std::vector<Drawn> controls;
        for (int i = 0; i < dialog.GetControlCount(); ++i) {
            const UIControl* control = dialog.GetControl(i);
            if (strcasecmp(control->name, "cursor") == 0)
                continue;
            std::vector<std::string> written;
            for (const Shown& s : shown)
                if (strcasecmp(s.dialog.c_str(), dialog.GetName()) == 0 &&
                    strcasecmp(s.control.c_str(), control->name) == 0)
                    written.insert(written.end(), s.texts.begin(), s.texts.end());
            controls.push_back(Measure(*control, written));
        }
        const float ox = static_cast<float>((g_screenWidth - 640) / 2);
        const float oy = static_cast<float>((g_screenHeight - 480) / 2);
        const PixelBox layout = Rect(static_cast<int>(ox), static_cast<int>(oy), 640, 480);
        auto isPanel = [](const UIControl* control) { return control->type == UI_STATIC && control->sprite; };

        for (const Drawn& a : controls) {
            const std::string name = a.control->name;
            const PixelBox textBox =
                Rect(a.control->textX, a.control->textY, a.control->textW, a.control->textH);
            if (!a.picture.Inside(layout))
                report(name + " layout",
                       name + "'s picture " + a.picture.Describe() + " runs past the 640 x 480 layout");
            for (const DrawnText& t : a.texts) {
                if (!t.box.Inside(textBox))
                    report(name + " box", name + "'s text " + t.text + " " + t.box.Describe() +
                                              " leaves its text box " + textBox.Describe());
                if (!t.box.Inside(layout))
                    report(name + " layout text", name + "'s text " + t.text + " " + t.box.Describe() +
                                                      " runs past the 640 x 480 layout");
            }
            for (const Drawn& b : controls) {
                if (&a == &b)
                    continue;
                const std::string other = b.control->name;
                for (const DrawnText& t : a.texts) {
                    if (!t.box.Intersects(b.picture))
                        continue;
                    bool behind =
                        isPanel(b.control) && b.control->z < a.control->textZ && t.box.Inside(b.picture);
                    if (!behind)
                        report(name + " over " + other,
                               name + "'s text " + t.text + " " + t.box.Describe() +
                                   (isPanel(b.control) ? " leaves the panel " : " overlaps ") + other + " " +
                                   b.picture.Describe());
                }
                if (&a < &b && a.allTexts.Intersects(b.allTexts)) {
                    for (const DrawnText& t : a.texts)
                        for (const DrawnText& u : b.texts)
                            if (t.box.Intersects(u.box))
                                report(name + " text " + other,
                                       name + "'s text " + t.text + " " + t.box.Describe() + " overlaps " +
                                           other + "'s text " + u.text + " " + u.box.Describe());
                }
                if (&a < &b && a.picture.Intersects(b.picture)) {
                    bool held = (isPanel(b.control) && a.picture.Inside(b.picture)) ||
                                (isPanel(a.control) && b.picture.Inside(a.picture));
                    if (!held)
                        report(name + " picture " + other, name + " " + a.picture.Describe() + " overlaps " +
                                                               other + " " + b.picture.Describe());
                }
            }
        }
        return faults;
    }

    UIManager* manager = nullptr;
};

TEST_P(ScreenLayoutTest, EveryTextFitsItsControlAndPanelAndTouchesNoOtherControl) {
    const std::vector<Shown> shown = ShownTexts();
    // The table names controls that hold a text: a renamed control would otherwise go unmeasured.
    for (const Shown& s : shown) {
        UIDialog* dialog = manager->FindDialog(s.dialog.c_str());
        ASSERT_NE(dialog, nullptr) << s.dialog;
        const UIControl* control = dialog->FindControl(s.control.c_str());
        ASSERT_NE(control, nullptr) << s.dialog << ": " << s.control;
        EXPECT_TRUE(control->text || control->rowCount > 0) << s.dialog << ": " << s.control;
    }
    ASSERT_EQ(manager->GetDialogs().Count(), UIManager::kDialogCount);
    for (int i = 0; i < manager->GetDialogs().Count(); ++i)
        for (const std::string& fault : Faults(*manager->GetDialogs()[i], shown))
            ADD_FAILURE() << GetParam().width << " x " << GetParam().height << " " << fault;
}

// The measure itself: a text that fits and one that does not, over a panel and beside it.
TEST_P(ScreenLayoutTest, TheMeasureSeesATextLeaveItsBoxAndItsPanel) {
    WriteIni("UI_Probe.ini",
             "[Control]\nName = Panel\nType = STATIC\nImage = Panel\nPos = 100,100\nSize = 200,100\n"
             "[Control]\nName = Fits\nType = STATIC\nPos = 110,110\nSize = 180,24\nZ = 1\nTextZ = 2\n"
             "Text = OK\n"
             "[Control]\nName = TooLong\nType = STATIC\nPos = 110,150\nSize = 60,24\nZ = 1\nTextZ = 2\n"
             "Text = A caption far too long for its box\n");
    UIDialog probe(manager, "Probe");
    std::vector<std::string> faults = Faults(probe, {});
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_EQ(all.find("Fits"), std::string::npos) << all;
    EXPECT_NE(all.find("Probe: TooLong's text \"A caption far too long for its box\""), std::string::npos)
        << all;
    EXPECT_NE(all.find("leaves its text box"), std::string::npos) << all;
    EXPECT_NE(all.find("leaves the panel Panel"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, ScreenLayoutTest,
                         ::testing::Values(ScreenSize{640, 480}, ScreenSize{800, 600}, ScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" +
                                    std::to_string(size.param.height);
                         });

} // namespace
