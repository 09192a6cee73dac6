// autorun under Xvfb: the splash picture fills the display's width, the game program beside the launcher
// starts with no arguments in the launcher's current folder, and a missing game program is reported.
#include "tests/support/program/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A folder holding a copy of autorun, and a data folder to start it from.
struct LauncherFolders {
    TempFolder install;
    TempFolder data;
    std::string autorun;
    LauncherFolders() {
        autorun = install / "autorun";
        std::filesystem::copy_file(std::string(KORVANE_GAME_DIR) + "/autorun", autorun);
    }
};

TEST(Launcher, ShowsTheSplashAndStartsTheGameBesideIt) {
    LauncherFolders folders;
    std::string record = folders.data / "record.txt";
    std::string game = folders.install / "korvane";
    {
        std::ofstream script(game);
        script << "#!/bin/sh\n{ echo \"args=$#\"; echo \"cwd=$(pwd)\"; echo \"marker=$KORVANE_E2E_MARKER\"; "
                  "} > '"
               << record << ".part' && mv '" << record << ".part' '" << record << "'\n";
    }
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);

    e2e::ChildProcess autorun(folders.autorun, {}, folders.data.Path(), {"KORVANE_E2E_MARKER=from-launcher"});
    ASSERT_TRUE(autorun.Started());
    ASSERT_FALSE(e2e::FindWindow("Autorun", 10000).empty());

    // On a 1024 x 768 display the 800 x 600 picture is drawn 1024 x 768: the sun (at 560, 360 in the
    // picture) is bright and warm, the sky's top left corner is dark blue, the cliff bottom left is dark.
    // The window may show before its first paint on a busy machine: the screen is taken until it is painted.
    e2e::Picture screen;
    const int sunX = 560 * 1024 / 800, sunY = 355 * 768 / 600;
    e2e::WaitUntil(3000, [&] {
        return e2e::CaptureScreen(screen) && screen.width == 1024 && screen.height == 768 &&
               screen.At(sunX, sunY)[0] > 200;
    });
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    const uint8_t* sun = screen.At(sunX, sunY);
    EXPECT_GT(sun[0], 200);
    EXPECT_GT(sun[1], 150);
    const uint8_t* sky = screen.At(10, 10);
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_LT(sky[0], 80);
    const uint8_t* cliff = screen.At(20, 740);
    EXPECT_LT(cliff[0] + cliff[1] + cliff[2], 150);

    int exitCode = -1;
    ASSERT_TRUE(autorun.WaitForExit(15000, exitCode));
    EXPECT_EQ(exitCode, 0);
    // The stand-in writes its record whole (a rename), so it is complete once it exists.
    ASSERT_TRUE(e2e::WaitUntil(20000, [&] { return std::filesystem::exists(record); }));
    std::string text = ReadText(record);
    EXPECT_NE(text.find("args=0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cwd=" + folders.data.Path() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("marker=from-launcher\n"), std::string::npos) << text;
}

TEST(Launcher, AMissingGameProgramIsReportedAndTheExitCodeIsNotZero) {
    LauncherFolders folders;
    TempFolder logs;
    std::string output = logs / "autorun.txt";
    e2e::ChildProcess autorun(folders.autorun, {}, folders.data.Path(), {}, output);
    ASSERT_TRUE(autorun.Started());
    // The error box comes after the first second; dismiss it with Enter until the launcher ends.
    int exitCode = -1;
    bool ended = e2e::WaitUntil(20000, [&] {
        e2e::PressEnterInWindows("Autorun");
        return autorun.WaitForExit(300, exitCode);
    });
    ASSERT_TRUE(ended);
    EXPECT_NE(exitCode, 0);
    std::string text = ReadText(output);
    EXPECT_NE(text.find("could not be started"), std::string::npos) << text;
    EXPECT_NE(text.find(folders.install / "korvane"), std::string::npos) << text;
}

} // namespace
