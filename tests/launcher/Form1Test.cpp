// The launcher's form: the picture's rectangle, the splash sequence, and the start of the game program.
#include "launcher/Form1.h"
#include "platform/system/Process.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(SplashRect, FillsTheScreenWidthKeepingTheAspectRatio) {
    struct Case {
        int screenWidth, screenHeight, width, height;
    } cases[] = {
        {1024, 768, 1024, 768},   {1280, 1024, 1280, 960}, // a 64-pixel black band below
        {1920, 1080, 1920, 1440},                          // its bottom 360 rows off the screen
        {800, 600, 800, 600},     {1366, 768, 1366, 1024},
    };
    for (const Case& c : cases) {
        SplashRect rect = ComputeSplashRect(c.screenWidth, c.screenHeight, 800, 600);
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(rect.width, c.width) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(rect.height, c.height) << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(SplashPicture, TheBuiltInPictureIs800By600) {
    const platform::RgbImage& picture = GetSplashPicture();
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    EXPECT_EQ(picture.pixels.size(), 800u * 600u * 3u);
}

// Records what the form does with its window.
class RecordingWindow : public platform::SplashWindow {
public:
    bool Open(const char*) override { return true; }
    void GetScreenSize(int& width, int& height) override {
        width = 1280;
        height = 1024;
    }
    void RaiseToTop() override { calls << "raise;"; }
    void ShowPicture(const platform::RgbImage&, int x, int y, int w, int h) override {
        calls << "picture " << x << "," << y << " " << w << "x" << h << ";";
    }
    void Wait(unsigned ms) override { calls << "wait " << ms << ";"; }
    void Close() override { calls << "close;"; }
    void ShowError(const char* caption, const char* text) override {
        calls << "error;";
        errorCaption = caption;
        errorText = text;
    }
    std::ostringstream calls;
    std::string errorCaption, errorText;
};

std::ostringstream* g_startLog = nullptr;
bool g_startResult = true;

bool RecordStart(const std::string& path, std::string& error) {
    *g_startLog << "start " << path << ";";
    if (!g_startResult)
        error = "No such file or directory";
    return g_startResult;
}

struct FormCase {
    const char* programPath;
    const char* folder;
};

TEST(TForm1, FolderOfTheProgramFileEndsWithASeparator) {
    FormCase cases[] = {{"/opt/korvane/autorun", "/opt/korvane/"}, {"/autorun", "/"}, {"autorun", "/"}};
    for (const FormCase& c : cases) {
        RecordingWindow window;
        LauncherServices services{&window, c.programPath, &RecordStart};
        TForm1 form(services, GetSplashPicture());
        form.FormCreate();
        EXPECT_EQ(form.GetFolder(), c.folder) << c.programPath;
    }
}

TEST(TForm1, SplashSequenceShowsWaitsStartsWaitsCloses) {
    RecordingWindow window;
    std::ostringstream startLog;
    g_startLog = &window.calls;
    g_startResult = true;
    LauncherServices services{&window, "/games/korvane/autorun", &RecordStart};
    TForm1 form(services, GetSplashPicture());
    form.FormCreate();
    form.FormActivate();
    EXPECT_EQ(window.calls.str(),
              "raise;picture 0,0 1280x960;wait 1000;start /games/korvane/korvane;wait 1000;close;");
    EXPECT_FALSE(form.StartFailed());
}

TEST(TForm1, AFailedStartIsReported) {
    RecordingWindow window;
    g_startLog = &window.calls;
    g_startResult = false;
    LauncherServices services{&window, "/games/korvane/autorun", &RecordStart};
    TForm1 form(services, GetSplashPicture());
    form.FormCreate();
    form.FormActivate();
    g_startResult = true;
    EXPECT_TRUE(form.StartFailed());
    EXPECT_EQ(window.calls.str(),
              "raise;picture 0,0 1280x960;wait 1000;start /games/korvane/korvane;error;wait 1000;close;");
    EXPECT_EQ(window.errorCaption, "Autorun");
    EXPECT_NE(window.errorText.find("/games/korvane/korvane"), std::string::npos);
    EXPECT_NE(window.errorText.find("No such file or directory"), std::string::npos);
}

class StartProgramTest : public ::testing::Test {
protected:
    TempFolder temp;
    const std::string& folder = temp.Path();
};

TEST_F(StartProgramTest, StartsWithNoArgumentsTheCallersFolderAndEnvironmentAndNoExtraDescriptors) {
    std::string program = folder + "/korvane";
    std::string record = folder + "/record.txt";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\n"
               << "{ echo \"args=$#\"; echo \"cwd=$(pwd)\"; echo \"marker=$KORVANE_LAUNCH_MARKER\";"
               << " ls /proc/$$/fd | sort -n | tr '\\n' ' '; echo; } > '" << record << ".part'"
               << " && mv '" << record << ".part' '" << record << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // A descriptor the launcher holds without close-on-exec must not reach the game. It is numbered far
    // above the ones the stand-in's shell opens for itself (its pipeline, its script), so only a leak shows.
    int opened = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    int leaked = ::fcntl(opened, F_DUPFD, 100);
    ::close(opened);
    ASSERT_GE(leaked, 100);
    ::setenv("KORVANE_LAUNCH_MARKER", "inherited", 1);
    std::string error;
    ASSERT_TRUE(platform::StartProgramDetached(program, error)) << error;
    ::close(leaked);
    // The stand-in writes its record whole (a rename), so it is complete once it exists.
    for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    std::string expectedCwd = "cwd=" + std::filesystem::current_path().string() + "\n";
    EXPECT_NE(text.str().find("args=0\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(expectedCwd), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("marker=inherited\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(" " + std::to_string(leaked) + " "), std::string::npos) << text.str();
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

TEST_F(StartProgramTest, AMissingOrNonExecutableProgramFails) {
    std::string error;
    EXPECT_FALSE(platform::StartProgramDetached(folder + "/korvane", error));
    EXPECT_FALSE(error.empty());
    std::ofstream(folder + "/plain") << "not a program";
    error.clear();
    EXPECT_FALSE(platform::StartProgramDetached(folder + "/plain", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
