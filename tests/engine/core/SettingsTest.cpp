// Settings getters and setters, the table of values with its defaults, and the start-up clamps.
#include "engine/core/Settings.h"
#include "engine/core/Engine.h"
#include "engine/core/SettingsTable.h"
#include "platform/system/SettingsStore.h"

#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

TEST(Settings, MissingStoreGivesDefaultsAndCreatesNothing) {
    WorkFolder home;
    char buffer[16];
    EXPECT_EQ(GetSettingInt("", "MaxParticles", 256), 256);
    EXPECT_EQ(GetSettingString("", "HostIP", sizeof buffer, buffer, "127.0.0.1"), -1);
    EXPECT_STREQ(buffer, "127.0.0.1");
    EXPECT_EQ(home.ConfigListing(), "");
    EXPECT_FALSE(platform::SettingsKeyExists(GetSettingsStore()));

    EXPECT_EQ(SetSettingInt("", "MaxParticles", 128), 1);
    EXPECT_TRUE(platform::SettingsKeyExists(GetSettingsStore()));
    EXPECT_EQ(GetSettingInt("", "MaxParticles", 256), 128);
}

TEST(Settings, WrongTypeGivesDefault) {
    WorkFolder home;
    ASSERT_EQ(SetSettingString("", "Volume", "80"), 1);
    ASSERT_EQ(SetSettingInt("", "HostIP", 5), 1);
    EXPECT_EQ(GetSettingInt("", "Volume", 100), 100);
    char buffer[16] = "garbage";
    EXPECT_EQ(GetSettingString("", "HostIP", sizeof buffer, buffer, "127.0.0.1"), -1);
    EXPECT_STREQ(buffer, "127.0.0.1");
}

TEST(Settings, StringLengthsAgainstTheBuffer) {
    struct Case {
        const char* stored;
        int result;
        const char* expected;
    };
    const Case cases[] = {
        {"10.0.0.2", 1, "10.0.0.2"},
        {"123.123.123.123", 1, "123.123.123.123"}, // 15 characters and the terminator fill 16
        {"1234.123.123.123", -1, "127.0.0.1"},     // 16 characters do not fit: the default stays
        {"a very long host name indeed", -1, "127.0.0.1"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        WorkFolder home;
        ASSERT_EQ(SetSettingString("", "HostIP", c.stored), 1);
        char buffer[17];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetSettingString("", "HostIP", 16, buffer, "127.0.0.1"), c.result) << c.stored;
        EXPECT_STREQ(buffer, c.expected) << c.stored;
        EXPECT_EQ(buffer[16], 'x') << "wrote past the buffer for " << c.stored;
    }
}

TEST(Settings, DefaultLongerThanBufferIsCutAndTerminated) {
    WorkFolder home;
    char buffer[6];
    EXPECT_EQ(GetSettingString("", "HostIP", sizeof buffer, buffer, "127.0.0.1"), -1);
    EXPECT_STREQ(buffer, "127.0");
}

TEST(Settings, TextSurvivesSpecialCharacters) {
    WorkFolder home;
    const char* text = "back\\slash\nnew line = equals";
    ASSERT_EQ(SetSettingString("", "Username", text), 1);
    ASSERT_EQ(SetSettingInt("", "Gore", 0), 1);
    char buffer[64];
    EXPECT_EQ(GetSettingString("", "Username", sizeof buffer, buffer, ""), 1);
    EXPECT_STREQ(buffer, text);
    EXPECT_EQ(GetSettingInt("", "Gore", 1), 0);
}

TEST(Settings, AValueWrittenAgainUnchangedLeavesTheFile) {
    WorkFolder home;
    ASSERT_EQ(SetSettingInt("", "ScreenWidth", 640), 1);
    ASSERT_EQ(SetSettingString("", "Username", "Coast"), 1);
    const std::string file = platform::SettingsFilePath(GetSettingsStore());
    struct Case {
        const char* what;
        std::function<int()> write;
        bool replaced;
    } cases[] = {
        {"the same number", [] { return SetSettingInt("", "ScreenWidth", 640); }, false},
        {"the same text", [] { return SetSettingString("", "Username", "Coast"); }, false},
        {"another number", [] { return SetSettingInt("", "ScreenWidth", 800); }, true},
        {"the number as text", [] { return SetSettingString("", "ScreenWidth", "800"); }, true},
        {"another text", [] { return SetSettingString("", "Username", "Coast2"); }, true},
        {"a new value", [] { return SetSettingInt("", "ScreenDepth", 16); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct stat before {
        }, after{};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        EXPECT_EQ(c.write(), 1);
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        // The store replaces its file through a rename: a new file is a new inode.
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
    }
    char buffer[16];
    EXPECT_EQ(GetSettingString("", "ScreenWidth", sizeof buffer, buffer, ""), 1);
    EXPECT_STREQ(buffer, "800");
    EXPECT_EQ(GetSettingInt("", "ScreenDepth", 0), 16);
}

TEST(Settings, NegativeIntegersRoundTrip) {
    WorkFolder home;
    ASSERT_EQ(SetSettingInt("", "MultiplayerSky", -3), 1);
    EXPECT_EQ(GetSettingInt("", "MultiplayerSky", 0), -3);
}

// The store keeps what it parsed; whatever another program does to the file between two reads (the
// settings tool, the launcher, a player's editor), the second read sees the file as it is then.
TEST(Settings, AFileChangedBetweenReadsIsReadAgain) {
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> change;
        int gore, volume;
    } cases[] = {
        // The same size, the same inode and, within the clock's step, the same times: only the bytes differ.
        {"rewritten in place", [](const std::string& f) { WriteText(f, "Gore=i:0\nVolume=i:80\n"); }, 0, 80},
        {"replaced by another file",
         [](const std::string& f) {
             WriteText(f + ".new", "Gore=i:1\nVolume=i:55\n");
             std::rename((f + ".new").c_str(), f.c_str());
         },
         1, 55},
        {"a line added", [](const std::string& f) { WriteText(f, "Gore=i:0\nVolume=i:80\nDoppler=i:0\n"); },
         0, 80},
        {"emptied", [](const std::string& f) { WriteText(f, ""); }, 7, 7},
        {"removed", [](const std::string& f) { std::remove(f.c_str()); }, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder home;
        ASSERT_EQ(SetSettingInt("", "Gore", 1), 1);
        ASSERT_EQ(SetSettingInt("", "Volume", 90), 1);
        EXPECT_EQ(GetSettingInt("", "Gore", 7), 1);
        EXPECT_EQ(GetSettingInt("", "Volume", 7), 90);
        c.change(platform::SettingsFilePath(GetSettingsStore()));
        EXPECT_EQ(GetSettingInt("", "Gore", 7), c.gore);
        EXPECT_EQ(GetSettingInt("", "Volume", 7), c.volume);
        // A value written after the change keeps the others the file holds then.
        ASSERT_EQ(SetSettingInt("", "MouseSpeed", 40), 1);
        EXPECT_EQ(GetSettingInt("", "MouseSpeed", 7), 40);
        EXPECT_EQ(GetSettingInt("", "Volume", 7), c.volume);
    }
}

TEST(SettingsTable, DefaultsOfTheValues) {
    struct Case {
        const char* name;
        int defaultValue;
    };
    const Case cases[] = {
        {"LoadEverythingAtStart", 0},
        {"RelLog", 0},
        {"MaxParticles", 256},
        {"AnimatedOcean", 1},
        {"ShowCursor", 0},
        {"ScreenWidth", 640},
        {"ScreenHeight", 480},
        {"ScreenDepth", 16},
        {"FullScreen", 1},
        {"WaitForVSync", 1},
        {"ZBufferToggle", 1},
        {"MouseSpeed", 100},
        {"Volume", 100},
        {"Doppler", 1},
        {"ShowCrosshair", 1},
        {"Gore", 1},
        {"WriteMissionStats", 0},
        {"LoadSky", 1},
        {"WeldNormals", 1},
        {"MultiplayerMission", 0},
    };
    for (const Case& c : cases) {
        const SettingInfo* info = FindSettingInfo(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_FALSE(info->isText) << c.name;
        EXPECT_EQ(SettingDefault(c.name), c.defaultValue) << c.name;
    }
    const SettingInfo* host = FindSettingInfo("HostIP");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->isText);
    EXPECT_STREQ(host->defaultText, "127.0.0.1");
    EXPECT_EQ(host->textSize, 16);
    EXPECT_EQ(FindSettingInfo("Username")->textSize, 24);
    EXPECT_EQ(FindSettingInfo("NoSuchValue"), nullptr);
}

TEST(SettingsTable, MaxParticlesIsClampedAtStartUp) {
    struct Case {
        int stored;
        int used;
    };
    const Case cases[] = {{1000, 512}, {10, 32}, {511, 511}, {512, 512},
                          {513, 512},  {32, 32}, {31, 32},   {-5, 32}};
    for (const Case& c : cases) {
        WorkFolder home;
        ASSERT_EQ(SetSettingInt("", "MaxParticles", c.stored), 1);
        ReadDisplayAndGameplaySettings();
        EXPECT_EQ(g_maxParticles, c.used) << c.stored;
    }
    WorkFolder home;
    ReadDisplayAndGameplaySettings();
    EXPECT_EQ(g_maxParticles, 256);
}

TEST(SettingsTable, StartUpReadsBooleansAndShowCursor) {
    WorkFolder home;
    ASSERT_EQ(SetSettingInt("", "AnimatedOcean", 0), 1);
    ASSERT_EQ(SetSettingInt("", "InvertMouse", 7), 1);
    ASSERT_EQ(SetSettingInt("", "TextureScaledown", 2), 1);
    ASSERT_EQ(SetSettingInt("", "ShowCursor", 1), 1);
    EXPECT_EQ(ReadDisplayAndGameplaySettings(), 1);
    EXPECT_FALSE(g_animatedOcean);
    EXPECT_TRUE(g_invertMouse);
    EXPECT_EQ(g_textureScaledown, 2);
}

TEST(SettingsTable, MouseSpeedIsClampedByTheEngine) {
    struct Case {
        int stored;
        int used;
    };
    const Case cases[] = {{5, 10}, {150, 100}, {10, 10}, {11, 11}, {99, 99}, {100, 100}, {50, 50}};
    for (const Case& c : cases) {
        WorkFolder home;
        ASSERT_EQ(SetSettingInt("", "MouseSpeed", c.stored), 1);
        Engine engine;
        EXPECT_EQ(g_mouseSpeed, c.used) << c.stored;
    }
    WorkFolder home;
    Engine engine;
    EXPECT_EQ(g_mouseSpeed, 100);
}

} // namespace
