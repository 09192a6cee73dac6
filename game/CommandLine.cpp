// The command-line choice of the first screen.
#include "game/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

CommandLine Refuse(const std::string& text, bool byViewer = false) {
    CommandLine result;
    result.mode = StartMode::kRefused;
    result.refusal = text;
    result.viewerRefusal = byViewer;
    return result;
}

bool Fits(const char* text, int size) {
    return std::strlen(text) < static_cast<size_t>(size);
}

// A player name the session can show and send: one character at least, and no longer than its field.
bool IsPlayerName(const char* text) {
    return text[0] != 0 && Fits(text, kPlayerNameSize);
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, bool viewerIniExists) {
    CommandLine result;
    if (argc < 2) {
        result.mode = viewerIniExists ? StartMode::kViewerFromFile : StartMode::kMainMenu;
        return result;
    }
    const char* option = argv[1];
    if (strcasecmp(option, "-viewer") == 0) {
        if (argc <= 2)
            return Refuse("Correct Usage: -viewer <ZK3FILE.zk3> <anim1.zk3> ...", true);
        result.mode = StartMode::kViewer;
        result.model = argv[2];
        for (int i = 3; i < argc; ++i)
            result.animations.emplace_back(argv[i]);
        return result;
    }
    if (strcasecmp(option, "-Host") == 0) {
        if (argc != 3 || !IsPlayerName(argv[2]))
            return Refuse("Correct Usage: -Host <PlayerName>");
        result.mode = StartMode::kHost;
        result.playerName = argv[2];
        return result;
    }
    if (strcasecmp(option, "-Join") == 0) {
        if (argc != 4 || !IsPlayerName(argv[2]) || !Fits(argv[3], kJoinAddressSize))
            return Refuse("Correct Usage: -Join <PlayerName> <Address>");
        result.mode = StartMode::kJoin;
        result.playerName = argv[2];
        result.address = argv[3];
        return result;
    }
    std::string text;
    text.reserve(std::strlen(option) + 40);
    text.append("Invalid Command Line Argument '").append(option).append("'");
    return Refuse(text);
}
