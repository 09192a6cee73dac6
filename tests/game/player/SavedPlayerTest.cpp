// Saved player files byte for byte: a new profile, scored levels, best scores, refused names, damaged files
// and a write that fails midway.
#include "game/missions/MissionManager.h"
#include "tests/support/files/SmallFileSystem.h"
#include "tests/support/game/PlayerFixtures.h"

#include "platform/system/FileSystem.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

std::string Le(std::initializer_list<int32_t> values) {
    std::string bytes;
    for (int32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
    return bytes;
}

constexpr int32_t kVersion = 0x12340001;

class SavedPlayerTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Start();
    }
    const SavedPlayer& Saved() const { return players->GetSavedPlayer(); }
};

TEST_F(SavedPlayerTest, ANewProfileIs16BytesAndGrowsWithTheScoredLevels) {
    ASSERT_TRUE(players->SetPlayer("Ada", 2));
    ASSERT_TRUE(players->SaveSavedGame());
    EXPECT_EQ(ReadText("Saved/Ada.sps"), Le({kVersion, -1, 2, 0}));
    players->EnsureLevelCount(0);
    EXPECT_EQ(ReadText("Saved/Ada.sps"), Le({kVersion, 0, 2, 0, 0}));
    EXPECT_EQ(players->RecordLevelScore(0, 1500), 1500);
    EXPECT_EQ(ReadText("Saved/Ada.sps"), Le({kVersion, 0, 2, 0, 1500}));
    // Level 3 straight away: levels 1 and 2 get zero scores.
    players->EnsureLevelCount(3);
    EXPECT_EQ(players->RecordLevelScore(3, 700), 700);
    EXPECT_EQ(ReadText("Saved/Ada.sps"), Le({kVersion, 3, 2, 0, 1500, 0, 0, 700}));
    EXPECT_EQ(players->TotalScore(), 2200);
    // A lower score keeps the best and does not rewrite the file.
    std::filesystem::remove("Saved/Ada.sps");
    EXPECT_EQ(players->RecordLevelScore(0, 900), 1500);
    EXPECT_FALSE(std::filesystem::exists("Saved/Ada.sps"));
    // Beyond the listed levels nothing changes.
    EXPECT_EQ(players->RecordLevelScore(4, 100), 0);
    EXPECT_EQ(players->RecordLevelScore(-1, 100), 0);
    EXPECT_EQ(Saved().highestLevel, 3);
}

TEST_F(SavedPlayerTest, AProfileLoadsBackWithItsLevelsDifficultyAndDeaths) {
    WriteText("Saved/Bea.sps", Le({kVersion, 1, 0, 4, 300, 450}));
    ASSERT_TRUE(players->SetPlayer("Bea", 2));
    ASSERT_TRUE(players->LoadSavedGame());
    EXPECT_EQ(Saved().highestLevel, 1);
    EXPECT_EQ(Saved().difficulty, 0);
    EXPECT_EQ(Saved().deaths, 4);
    EXPECT_EQ(Saved().bestScores, (std::vector<int>{300, 450}));
    EXPECT_EQ(players->TotalScore(), 750);
}

TEST_F(SavedPlayerTest, DamagedFilesLeaveTheProfileResetAndReturnFalse) {
    const std::string eighteenLargest = [] {
        std::string bytes = Le({kVersion, 17, 1, 0});
        for (int level = 0; level < 18; ++level)
            bytes += Le({0x7FFFFFFF});
        return bytes;
    }();
    struct Case {
        const char* what;
        std::string bytes;
        const char* log;
    };
    const Case cases[] = {
        {"another version", Le({0x12340002, -1, 1, 0}), "Bad saved game version 0x12340002, need 0x12340001"},
        {"empty", "", "Damaged saved game file Saved\\Cy.sps"},
        {"header cut", Le({kVersion, -1, 1}), "Damaged saved game file Saved\\Cy.sps"},
        {"scores cut", Le({kVersion, 2, 1, 0, 10, 20}), "Damaged saved game file Saved\\Cy.sps"},
        {"huge level", Le({kVersion, 0x7FFFFFFF, 1, 0}), "Damaged saved game file Saved\\Cy.sps"},
        {"level below -1", Le({kVersion, -2, 1, 0}), "Damaged saved game file Saved\\Cy.sps"},
        {"difficulty 3", Le({kVersion, -1, 3, 0}), "Damaged saved game file Saved\\Cy.sps"},
        {"difficulty -1", Le({kVersion, -1, -1, 0}), "Damaged saved game file Saved\\Cy.sps"},
        {"negative deaths", Le({kVersion, 0, 1, -1, 10}), "Damaged saved game file Saved\\Cy.sps"},
        {"a negative best score", Le({kVersion, 1, 1, 0, 10, -5}), "Damaged saved game file Saved\\Cy.sps"},
        {"best scores summing past the largest game score", Le({kVersion, 1, 1, 0, 0x7FFFFFFF, 1}),
         "Damaged saved game file Saved\\Cy.sps"},
        {"18 largest best scores", eighteenLargest, "Damaged saved game file Saved\\Cy.sps"},
    };
    ASSERT_TRUE(players->SetPlayer("Cy", 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("Saved/Cy.sps", c.bytes);
        LogLines().clear();
        EXPECT_FALSE(players->LoadSavedGame());
        EXPECT_TRUE(LoggedLine(c.log));
        EXPECT_EQ(Saved().highestLevel, -1);
        EXPECT_EQ(Saved().difficulty, 1);
        EXPECT_EQ(Saved().deaths, 0);
        EXPECT_TRUE(Saved().bestScores.empty());
    }
    // The largest values a profile holds load, and the game score and death count stop at them.
    WriteText("Saved/Cy.sps", Le({kVersion, 1, 1, 0x7FFFFFFF, 0x7FFFFFFE, 1}));
    ASSERT_TRUE(players->LoadSavedGame());
    EXPECT_EQ(players->TotalScore(), 0x7FFFFFFF);
    players->GetSavedPlayer().bestScores[0] = 0x7FFFFFFF;
    EXPECT_EQ(players->TotalScore(), 0x7FFFFFFF);
    players->StartSinglePlayer();
    players->SetLocalHealth(10);
    players->Damage(25);
    EXPECT_EQ(Saved().deaths, 0x7FFFFFFF);
    std::filesystem::remove("Saved/Cy.sps");
    EXPECT_FALSE(players->LoadSavedGame());
    EXPECT_TRUE(LoggedLine("Unable to open saved game file Saved\\Cy.sps"));
}

TEST_F(SavedPlayerTest, NamesThatCannotNameAFileAreRefused) {
    ASSERT_TRUE(players->SetPlayer("Dee", 0));
    for (const char* name : {"", "../Dee", "a/b", "a\\b", "c:", "why?", "st*r", "<x>", "pi|pe", "tab\there",
                             "123456789012345678901234"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(players->SetPlayer(name, 2));
        EXPECT_STREQ(Saved().name, "Dee") << "the profile stays";
        EXPECT_EQ(Saved().difficulty, 0);
    }
    EXPECT_TRUE(PlayerManager::IsValidPlayerName("12345678901234567890123"));
    EXPECT_TRUE(PlayerManager::IsValidPlayerName("Sgt. O'Neil"));
    EXPECT_FALSE(std::filesystem::exists("Saved"));
}

TEST_F(SavedPlayerTest, AWriteFailingMidwayKeepsTheOldFile) {
    ASSERT_TRUE(players->SetPlayer("Eve", 1));
    players->EnsureLevelCount(0);
    const std::string before = ReadText("Saved/Eve.sps");
    ASSERT_EQ(before.size(), 20u);
    players->GetSavedPlayer().bestScores.assign(10, 5);
    players->GetSavedPlayer().highestLevel = 9;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 24;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = players->SaveSavedGame();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(LoggedLine("Unable to create saved game file Saved\\Eve.sps: File too large"));
    EXPECT_EQ(players->SaveError(), "File too large");
    EXPECT_EQ(ReadText("Saved/Eve.sps"), before);
    EXPECT_TRUE(players->SaveSavedGame());
    EXPECT_EQ(players->SaveError(), "");
    EXPECT_EQ(ReadText("Saved/Eve.sps").size(), 56u);
}

// A folder that cannot hold the file: the save says so with the system's reason and leaves nothing.
TEST_F(SavedPlayerTest, ASaveIntoAFolderThatCannotBeWrittenGivesTheReason) {
    ASSERT_TRUE(WriteText("Saved", "a file where the folder should be"));
    ASSERT_TRUE(players->SetPlayer("Gus", 1));
    EXPECT_FALSE(players->SaveSavedGame());
    EXPECT_EQ(players->SaveError(), "Not a directory");
    EXPECT_TRUE(LoggedLine("Unable to create saved game file Saved\\Gus.sps: Not a directory"));
    EXPECT_EQ(ReadText("Saved"), "a file where the folder should be");
}

// A full disk refuses the first byte of the temporary file: the save gives the system's reason, the
// profile saved before stays whole, a new profile is not made, and no temporary file is left.
TEST_F(SavedPlayerTest, ASaveOntoAFullDiskGivesTheReasonAndKeepsTheOldFile) {
    SmallFileSystem disk(std::filesystem::absolute("Saved").string(), 64);
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system of the test's own could be mounted: " << disk.Error();
    ASSERT_TRUE(players->SetPlayer("Ann", 1));
    players->EnsureLevelCount(0);
    const std::string before = ReadText("Saved/Ann.sps");
    ASSERT_EQ(before.size(), 20u);
    ASSERT_TRUE(disk.Fill());
    players->GetSavedPlayer().bestScores.assign(4, 7);
    players->GetSavedPlayer().highestLevel = 3;
    EXPECT_FALSE(players->SaveSavedGame());
    EXPECT_EQ(players->SaveError(), "No space left on device");
    EXPECT_TRUE(LoggedLine("Unable to create saved game file Saved\\Ann.sps: No space left on device"));
    EXPECT_EQ(ReadText("Saved/Ann.sps"), before);
    ASSERT_TRUE(players->SetPlayer("Bo", 2));
    EXPECT_FALSE(players->SaveSavedGame());
    EXPECT_EQ(players->SaveError(), "No space left on device");
    EXPECT_FALSE(std::filesystem::exists("Saved/Bo.sps"));
    for (const auto& entry : std::filesystem::directory_iterator("Saved"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    // With room again the same save is made.
    std::filesystem::remove("Saved/filler");
    EXPECT_TRUE(players->SaveSavedGame());
    EXPECT_EQ(ReadText("Saved/Bo.sps"), Le({kVersion, -1, 2, 0}));
}

// The temporary file of a save killed midway is removed at the next start; one of a process that still
// runs (another game in the same folder) and files that only look alike stay.
TEST_F(SavedPlayerTest, TemporaryFilesOfKilledSavesAreRemoved) {
    std::filesystem::create_directories("Saved");
    // A process that has ended: a child that exits at once, reaped.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(gone, &status, 0), gone);
    const std::string dead = "Saved/Hal.sps.tmp." + std::to_string(gone);
    const std::string live = "Saved/Ida.sps.tmp." + std::to_string(getppid());
    for (const std::string& name :
         {dead, live, std::string("Saved/Jo.sps.tmp.x1"), std::string("Saved/Kim.sps")})
        ASSERT_TRUE(WriteText(name, "part"));
    EXPECT_EQ(platform::RemoveStaleTemporaryFiles(platform::ResolvePath("Saved")), 1);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists("Saved/Jo.sps.tmp.x1"));
    EXPECT_TRUE(std::filesystem::exists("Saved/Kim.sps"));
}

TEST_F(SavedPlayerTest, ADeathCountsInTheProfileOfASinglePlayerGame) {
    ASSERT_TRUE(players->SetPlayer("Fay", 1));
    players->StartSinglePlayer();
    players->SetLocalHealth(10);
    players->Damage(25);
    EXPECT_EQ(Saved().deaths, 1);
    EXPECT_TRUE(players->IsOutOfAction());
    players->SaveSavedGame();
    EXPECT_EQ(ReadText("Saved/Fay.sps"), Le({kVersion, -1, 1, 1}));
}

} // namespace
