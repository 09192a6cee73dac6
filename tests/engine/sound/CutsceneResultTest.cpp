// What ShowCutscene makes of each way a playback can end, on the test backend's scripted player.
#include "engine/core/Log.h"
#include "engine/sound/Cutscene.h"
#include "platform/headless/NullVideoPlayer.h"
#include "tests/support/engine/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    LogCapture logCapture;
    for (const Case& c : cases) {
        LogLines().clear();
        auto player = std::make_unique<platform::headless::NullVideoPlayer>(c.outcome);
        auto* null = player.get();
        platform::InstallVideoPlayer(std::move(player));
        EXPECT_EQ(ShowCutscene("Logo1.avi"), c.result);
        ASSERT_EQ(null->Titles().size(), 1u);
        EXPECT_EQ(null->Titles()[0], "Cutscene Player Sample: Logo1.avi");
        if (c.logged) {
            ASSERT_FALSE(LogLines().empty());
            EXPECT_NE(LogLines().back().find(c.logged), std::string::npos) << LogLines().back();
        } else {
            EXPECT_TRUE(LogLines().empty());
        }
    }
    platform::InstallVideoPlayer(nullptr);
    EXPECT_EQ(ShowCutscene("Logo1.avi"), kCutsceneWindowFailed);
}

} // namespace
