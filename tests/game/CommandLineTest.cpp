// The command line as a table: arguments and the presence of "Viewer.ini" against the first screen chosen
// or the text that refuses them.
#include "game/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandLineCase {
    std::vector<std::string> args; // without the program
    bool viewerIni;
    StartMode mode;
    std::string refusal;
    bool viewerRefusal;
};

CommandLine Parse(const std::vector<std::string>& args, bool viewerIni) {
    std::vector<const char*> argv{"korvane"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), viewerIni);
}

const std::string kHostUsage = "Correct Usage: -Host <PlayerName>";
const std::string kJoinUsage = "Correct Usage: -Join <PlayerName> <Address>";
const std::string kViewerUsage = "Correct Usage: -viewer <ZK3FILE.zk3> <anim1.zk3> ...";

TEST(CommandLine, ChoosesTheFirstScreenOrRefuses) {
    const std::string longest(kPlayerNameSize - 1, 'n');
    const std::string tooLong(kPlayerNameSize, 'n');
    const std::string longestAddress(kJoinAddressSize - 1, '1');
    const std::string tooLongAddress(kJoinAddressSize, '1');
    const std::vector<CommandLineCase> cases = {
        {{}, false, StartMode::kMainMenu, "", false},
        {{}, true, StartMode::kViewerFromFile, "", false},
        {{"-host", "Bob"}, false, StartMode::kHost, "", false},
        {{"-HOST", "Bob"}, true, StartMode::kHost, "", false},
        {{"-Host"}, false, StartMode::kRefused, kHostUsage, false},
        {{"-Host", "Bob", "extra"}, false, StartMode::kRefused, kHostUsage, false},
        {{"-Host", longest}, false, StartMode::kHost, "", false},
        {{"-Host", tooLong}, false, StartMode::kRefused, kHostUsage, false},
        {{"-Host", ""}, false, StartMode::kRefused, kHostUsage, false},
        {{"-Host", " "}, false, StartMode::kHost, "", false},
        {{"-join", "Ann", "10.0.0.2"}, true, StartMode::kJoin, "", false},
        {{"-Join", "Ann"}, false, StartMode::kRefused, kJoinUsage, false},
        {{"-Join", "Ann", "10.0.0.2", "x"}, false, StartMode::kRefused, kJoinUsage, false},
        {{"-Join", tooLong, "10.0.0.2"}, false, StartMode::kRefused, kJoinUsage, false},
        {{"-Join", "", "10.0.0.2"}, false, StartMode::kRefused, kJoinUsage, false},
        {{"-Join", "Ann", longestAddress}, false, StartMode::kJoin, "", false},
        {{"-Join", "Ann", tooLongAddress}, false, StartMode::kRefused, kJoinUsage, false},
        {{"-viewer"}, false, StartMode::kRefused, kViewerUsage, true},
        {{"-viewer"}, true, StartMode::kRefused, kViewerUsage, true},
        {{"-VIEWER", "Models/Fighter.zk3"}, true, StartMode::kViewer, "", false},
        {{"-SkipVideoMode"},
         false,
         StartMode::kRefused,
         "Invalid Command Line Argument '-SkipVideoMode'",
         false},
        {{"-SkipVideoMode"},
         true,
         StartMode::kRefused,
         "Invalid Command Line Argument '-SkipVideoMode'",
         false},
        {{"-RunMission", "3"},
         false,
         StartMode::kRefused,
         "Invalid Command Line Argument '-RunMission'",
         false},
        {{"-Takeback"}, true, StartMode::kRefused, "Invalid Command Line Argument '-Takeback'", false},
        {{"Viewer.ini"}, true, StartMode::kRefused, "Invalid Command Line Argument 'Viewer.ini'", false},
        {{""}, true, StartMode::kRefused, "Invalid Command Line Argument ''", false},
    };
    for (const CommandLineCase& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label.append("[").append(a, 0, 20).append("]");
        label += c.viewerIni ? " with Viewer.ini" : " without Viewer.ini";
        CommandLine result = Parse(c.args, c.viewerIni);
        EXPECT_EQ(result.mode, c.mode) << label;
        EXPECT_EQ(result.refusal, c.refusal) << label;
        EXPECT_EQ(result.viewerRefusal, c.viewerRefusal) << label;
    }
}

TEST(CommandLine, KeepsTheArgumentsOfTheChosenMode) {
    CommandLine viewer = Parse({"-viewer", "Models/Fighter.zk3", "a.zk3", "b.zk3"}, true);
    EXPECT_EQ(viewer.model, "Models/Fighter.zk3");
    EXPECT_EQ(viewer.animations, (std::vector<std::string>{"a.zk3", "b.zk3"}));

    CommandLine host = Parse({"-Host", "Bob"}, false);
    EXPECT_EQ(host.playerName, "Bob");

    CommandLine join = Parse({"-Join", "Ann", "game.example.org"}, false);
    EXPECT_EQ(join.playerName, "Ann");
    EXPECT_EQ(join.address, "game.example.org");
}

} // namespace
