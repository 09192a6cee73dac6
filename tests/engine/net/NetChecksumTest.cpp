// The multiplayer data-file checksum over the game folder's ini and model files and the program file.
#include "engine/core/Log.h"
#include "engine/core/MemoryManager.h"
#include "engine/net/NetSession.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int files = 0;
    uint32_t checksum = 0;
    int bytes = 0;
    bool operator==(const Result&) const = default;
};

class NetChecksumTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        LogLines().clear();
    }
    void TearDown() override { _MemShutdown(); }
    // A fresh session's checksum of the current folder.
    static Result Compute() {
        NetSession session;
        Result r;
        session.ComputeFileChecksum(&r.files, &r.checksum, &r.bytes);
        return r;
    }
    void WriteSet() {
        WriteText("Boats.ini", "[Boat]\r\nSpeed=3\r\n");
        WriteText("airplanes.INI", "[Plane]\r\n");
        WriteText("Gun.zk3", std::string(3000, 'g'));
        WriteText("notes.txt", "not counted");
        WriteText("Models/Deep.zk3", "deep model");
        WriteText("Models/boat.zk3", "b");
        WriteText("Models/Apple.zk3", "apple");
        WriteText("Models/Parts.ini", "only models count there");
        WriteText("Models/Old/Hull.zk3", "nor are its sub folders scanned");
        WriteText("Missions/M1.ini", "other sub folders are not scanned");
    }
    WorkFolder home;
    LogCapture logCapture;
};

TEST_F(NetChecksumTest, CoversTheRootIniAndModelFilesAndTheProgram) {
    WriteSet();
    Result r = Compute();
    EXPECT_EQ(r.files, 7);
    EXPECT_EQ(r.bytes, 17 + 9 + 3000 + 5 + 10 + 1);
    ASSERT_GE(LogLines().size(), 9u);
    EXPECT_EQ(LogLines()[0], "Checking file checksums for multiplayer...");
    // The root's files in case-insensitive name order, the models with their folder in byte-wise order,
    // then the program file.
    const char* const order[] = {": airplanes.INI",     ": Boats.ini",        ": Gun.zk3",
                                 ": Models\\Apple.zk3", ": Models\\Deep.zk3", ": Models\\boat.zk3"};
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_TRUE(LogLines()[i + 1].ends_with(order[i])) << LogLines()[i + 1];
    EXPECT_TRUE(LogLines()[7].ends_with(std::filesystem::read_symlink("/proc/self/exe").string()))
        << LogLines()[7];
    char summary[128];
    std::snprintf(summary, sizeof summary, "CHECKSUM: 7 files, %d bytes, 0x%08x is the checksum", r.bytes,
                  r.checksum);
    EXPECT_EQ(LogLines()[8], summary);
}

TEST_F(NetChecksumTest, DirectoryOrderDoesNotMatterAndEveryByteDoes) {
    WriteSet();
    Result first = Compute();
    std::filesystem::remove("Boats.ini");
    std::filesystem::remove("airplanes.INI");
    std::filesystem::remove("Models/Deep.zk3");
    std::filesystem::remove("Models/Apple.zk3");
    WriteText("airplanes.INI", "[Plane]\r\n");
    WriteText("Boats.ini", "[Boat]\r\nSpeed=3\r\n");
    WriteText("Models/Deep.zk3", "deep model");
    WriteText("Models/Apple.zk3", "apple");
    EXPECT_EQ(Compute(), first);

    struct Case {
        const char* file;
        std::string content;
    } changes[] = {
        {"Boats.ini", "[Boat]\r\nSpeed=4\r\n"}, {"Gun.zk3", std::string(2999, 'g') + "h"},
        {"airplanes.INI", "[Plane]\r\r"},       {"Models/Deep.zk3", "deep modem"},
        {"Models/Apple.zk3", "Apple"},          {"Models/boat.zk3", "c"},
    };
    for (const Case& c : changes) {
        std::string before = ReadText(c.file);
        WriteText(c.file, c.content);
        Result changed = Compute();
        EXPECT_NE(changed.checksum, first.checksum) << c.file;
        EXPECT_EQ(changed.bytes, first.bytes) << c.file;
        WriteText(c.file, before);
    }
    EXPECT_EQ(Compute(), first);
}

TEST_F(NetChecksumTest, ARenameCountsOnlyWhenItChangesTheOrder) {
    WriteText("a.ini", "first");
    WriteText("m.ini", "second");
    Result original = Compute();
    std::filesystem::rename("m.ini", "z.ini");
    EXPECT_EQ(Compute(), original);
    std::filesystem::rename("a.ini", "zz.ini");
    Result reordered = Compute();
    EXPECT_NE(reordered.checksum, original.checksum);
    EXPECT_EQ(reordered.bytes, original.bytes);
}

TEST_F(NetChecksumTest, AFileThatCannotBeOpenedChangesTheChecksumWithoutLosingTheOthers) {
    WriteText("a.ini", "first");
    WriteText("c.ini", "third");
    Result without = Compute();
    std::filesystem::create_symlink("missing-target", "b.ini");
    Result with = Compute();
    EXPECT_EQ(with.files, without.files + 1);
    EXPECT_NE(with.checksum, without.checksum);
    EXPECT_NE(with.checksum, 0u);
    bool logged = false;
    for (auto& line : LogLines())
        logged |= line == "CHECKSUM: cannot open b.ini";
    EXPECT_TRUE(logged);
    // The files before the unreadable one still count.
    WriteText("a.ini", "First");
    EXPECT_NE(Compute().checksum, with.checksum);
}

TEST_F(NetChecksumTest, TheSecondCallReusesTheFirstResult) {
    WriteSet();
    NetSession session;
    Result first, second;
    session.ComputeFileChecksum(&first.files, &first.checksum, &first.bytes);
    WriteText("Boats.ini", "changed after the first call");
    LogLines().clear();
    session.ComputeFileChecksum(&second.files, &second.checksum, &second.bytes);
    EXPECT_EQ(second, first);
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_TRUE(LogLines()[0].starts_with("CHECKSUM: 7 files, ")) << LogLines()[0];
    EXPECT_EQ(g_checksumFiles.size(), 7u);
}

TEST_F(NetChecksumTest, ModelsOfOneNameInTheRootAndUnderModelsAreTwoEntries) {
    WriteText("Tank.zk3", "root tank");
    Result rootOnly = Compute();
    WriteText("Models/Tank.zk3", "root tank");
    Result both = Compute();
    EXPECT_EQ(both.files, rootOnly.files + 1);
    EXPECT_EQ(both.bytes, rootOnly.bytes + 9);
    EXPECT_NE(both.checksum, rootOnly.checksum);
    EXPECT_STREQ(g_checksumFiles[0].name, "Tank.zk3");
    EXPECT_STREQ(g_checksumFiles[1].name, "Models\\Tank.zk3");
}

TEST_F(NetChecksumTest, WithNoDataFilesOnlyTheProgramIsCounted) {
    Result r = Compute();
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(r.bytes, 0);
    EXPECT_NE(r.checksum, 0xFFFFFFFFu);
}

} // namespace
