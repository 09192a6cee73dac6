// What ShowCutscene makes of each way a playback can end, on the test backend's scripted player.
#include "engine/core/Log.h"
#include "engine/sound/Cutscene.h"
#include "platform/headless/NullVideoPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;
void KeepLine(const char* line) {
    g_lines.emplace_back(line);
}

TEST(CutsceneResult, EachEndHasItsResult) {
    struct Case {
        platform::VideoOutcome outcome;
        int result;
        const char* logged;
    } cases[] = {
        {{platform::VideoEnd::Finished, 0, ""}, 0, nullptr},
        {{platform::VideoEnd::Skipped, 0, ""}, 1, nullptr},
        {{platform::VideoEnd::Stopped, 0, ""}, 0, nullptr},
        {{platform::VideoEnd::Finished, 0, "the file could not be read to its end"}, 0, "ended early"},
        {{platform::VideoEnd::Failed, -1094995529, "bad"},
         -1094995529,
         "Failed(0xbebbb1b7) in RenderFile(Logo1.avi)"},
        {{platform::VideoEnd::NoWindow, 0, "no display"}, kCutsceneWindowFailed, "can't make the window"},
    };
    SetLogSink(KeepLine);
    for (const Case& c : cases) {
        g_lines.clear();
        auto player = std::make_unique<platform::headless::NullVideoPlayer>(c.outcome);
        auto* null = player.get();
        platform::InstallVideoPlayer(std::move(player));
        EXPECT_EQ(ShowCutscene("Logo1.avi"), c.result);
        ASSERT_EQ(null->Titles().size(), 1u);
        EXPECT_EQ(null->Titles()[0], "Cutscene Player Sample: Logo1.avi");
        if (c.logged) {
            ASSERT_FALSE(g_lines.empty());
            EXPECT_NE(g_lines.back().find(c.logged), std::string::npos) << g_lines.back();
        } else {
            EXPECT_TRUE(g_lines.empty());
        }
    }
    platform::InstallVideoPlayer(nullptr);
    EXPECT_EQ(ShowCutscene("Logo1.avi"), kCutsceneWindowFailed);
    SetLogSink(nullptr);
}

} // namespace
