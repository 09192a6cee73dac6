// Log lines and the log file, the time stamp and the file helpers.
#include "engine/core/Log.h"

#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

struct LogFixture : ::testing::Test {
    WorkFolder home;
    LogCapture logCapture;
    void TearDown() override { CloseLogFile(); }
};

TEST_F(LogFixture, FileStartsWithDashesAndHoldsStampedLines) {
    ASSERT_TRUE(EnsureDirectory("Logs"));
    SetLogFile("Logs\\Korvane Log 0001.log");
    Log("first %d", 1);
    Log("second '%s'", "two");
    std::string text = ReadText("Logs/Korvane Log 0001.log");
    std::regex expected(
        "-{50}\n"
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}"
        "\\|first 1\n"
        "[A-Za-z]{3} [A-Za-z]{3} [ 0-9][0-9] [0-9:]{8} [0-9]{4}\\|second 'two'\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(LogFixture, LongMessageIsCutAt510Characters) {
    SetLogFile("long.log");
    std::string message(600, 'a');
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<char>('a' + i % 26);
    Log("%s", message.c_str());
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0], message.substr(0, 510));
    std::string text = ReadText("long.log");
    size_t bar = text.find('|');
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(text.substr(bar + 1), message.substr(0, 510) + "\n");
}

TEST_F(LogFixture, WithoutAFileOnlyTheDebugOutputSeesLines) {
    Log("nobody writes this to a file");
    EXPECT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(home.ConfigListing(), "");
    EXPECT_FALSE(FileExists("*.log"));
}

TEST_F(LogFixture, SameNameKeepsTheOpenFileAndNewNameSwitches) {
    SetLogFile("a.log");
    Log("one");
    SetLogFile("a.log");
    Log("two");
    SetLogFile("b.log");
    Log("three");
    std::string a = ReadText("a.log");
    std::string b = ReadText("b.log");
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 3) << a; // dashes, one, two
    EXPECT_NE(a.find("|two\n"), std::string::npos);
    EXPECT_EQ(b.find("|three\n"), 51u + 24u) << b; // dashes and their line feed, then the stamp
}

TEST_F(LogFixture, UnwritableLogFileIsSkippedAndRetried) {
    SetLogFile("missing\\folder\\x.log");
    Log("lost");
    ASSERT_TRUE(EnsureDirectory("missing"));
    ASSERT_TRUE(EnsureDirectory("missing\\folder"));
    Log("kept");
    std::string text = ReadText("missing/folder/x.log");
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("|kept\n"), std::string::npos);
}

TEST(TimeStamp, IsTwentyFourCharacters) {
    char buffer[25];
    TimeStamp(buffer);
    EXPECT_EQ(std::string(buffer).size(), 24u);
    EXPECT_TRUE(std::regex_match(buffer, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] "
                                                    "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
        << buffer;
}

TEST(FileHelpers, EnsureDirectoryAndFileExists) {
    WorkFolder home;
    ReadText("x");
    WriteText("plain.txt", "x");
    EXPECT_FALSE(EnsureDirectory("plain.txt"));
    EXPECT_FALSE(EnsureDirectory("PLAIN.TXT"));
    EXPECT_TRUE(EnsureDirectory("Folder"));
    EXPECT_TRUE(EnsureDirectory("folder"));
    EXPECT_TRUE(FileExists("Plain.Txt"));
    EXPECT_TRUE(FileExists("*.txt"));
    EXPECT_FALSE(FileExists("*.log"));
    EXPECT_TRUE(FileReadable("plain.txt"));
    EXPECT_FALSE(FileReadable("nothing.txt"));
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator("."))
        entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Folder", "config", "plain.txt"}));
}

} // namespace
