// The game's command line: which first screen the arguments ask for, or the fatal text that refuses them.
// A pure function of the arguments and of whether "Viewer.ini" is in the working folder, so the whole table
// of choices can be checked without starting the game.
#pragma once

#include <string>
#include <vector>

enum class StartMode {
    kMainMenu,       // no argument and no "Viewer.ini"
    kViewer,         // -viewer <model> <animation>...
    kViewerFromFile, // no argument and "Viewer.ini" present
    kHost,           // -Host <PlayerName>
    kJoin,           // -Join <PlayerName> <Address>
    kRefused,        // the program stops with refusal
};

// Longest player name and join address the game keeps, terminator included: the session's player-name
// field and g_joinAddress.
constexpr int kPlayerNameSize = 260;
constexpr int kJoinAddressSize = 260;

struct CommandLine {
    StartMode mode = StartMode::kMainMenu;
    // kRefused: the fatal text. viewerRefusal tells the viewer's own refusal (raised where the viewer is set
    // up) from the others (raised after the managers are made).
    std::string refusal;
    bool viewerRefusal = false;
    std::string model;
    std::vector<std::string> animations;
    std::string playerName;
    std::string address;
};

// argv[0] is the program. Option names are compared without regard to case. An empty player name, and a
// player name or an address longer than its field holds (kPlayerNameSize - 1, kJoinAddressSize - 1
// characters), are refused with the option's usage text, as a wrong number of arguments is.
CommandLine ParseCommandLine(int argc, const char* const* argv, bool viewerIniExists);
