// File names as the game writes them, resolved without regard to case in a temporary folder.
#include "platform/system/FileSystem.h"

#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteText("Models/Boat.zk3", "x");
        WriteText("Models/Sub/Wood.TGA", "y");
        WriteText("b.ini", "");
        WriteText("A.ini", "");
        WriteText("error.ini", "");
    }
    WorkFolder folder{WorkFolder::Settings::Kept};
};

TEST_F(FileSystemTest, ResolvesBackslashesAndCase) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Models\\Boat.zk3", "Models/Boat.zk3"},
        {"models\\BOAT.ZK3", "Models/Boat.zk3"},
        {"MODELS/sub/wood.tga", "Models/Sub/Wood.TGA"},
        {".\\models\\boat.zk3", "./Models/Boat.zk3"},
        {"Models\\New.txt", "Models/New.txt"},
        {"Missing\\Deeper\\file", "Missing/Deeper/file"},
        {"Models\\\\Boat.zk3", "Models/Boat.zk3"},
        {"Models\\Sub\\..\\Boat.zk3", "Models/Sub/../Boat.zk3"},
        {"models\\sub\\..\\boat.zk3", "Models/Sub/../Boat.zk3"},
        {"Models\\", "Models/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ResolvePath(c.name), c.expected) << c.name;
    // A name from the root, as it is and in another case.
    const std::string root = std::filesystem::current_path().string();
    EXPECT_EQ(platform::ResolvePath(root + "\\Models\\Boat.zk3"), root + "/Models/Boat.zk3");
    EXPECT_EQ(platform::ResolvePath(root + "/MODELS/boat.ZK3"), root + "/Models/Boat.zk3");
    struct Existing {
        const char* name;
        bool exists;
    } existing[] = {
        {"Models\\Boat.zk3", true},     {"MODELS\\BOAT.zk3", true},  {"Models\\Sub", true},
        {"Models\\Boat.zk3\\x", false}, {"Models\\Gone.zk3", false}, {"models\\sub\\*.tga", true},
    };
    for (const Existing& e : existing)
        EXPECT_EQ(platform::PathExists(e.name), e.exists) << e.name;
}

TEST_F(FileSystemTest, WildcardListingIsSortedBytewise) {
    auto names = platform::FindFiles("*.ini");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "A.ini");
    EXPECT_EQ(names[1], "b.ini");
    EXPECT_EQ(names[2], "error.ini");
    EXPECT_TRUE(platform::PathExists("models\\*.ZK3"));
    EXPECT_FALSE(platform::PathExists("models\\*.wav"));
}

TEST_F(FileSystemTest, ReadsWholeFilesOfEverySize) {
    struct Case {
        const char* what;
        size_t size;
    } cases[] = {{"empty", 0}, {"one byte", 1}, {"one block", 65536}, {"3.5 MB", 3500000}};
    for (const Case& c : cases) {
        std::string bytes(c.size, '\0');
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>(i * 31 + i / 251);
        std::ofstream("Models/Sub/Data.bin", std::ios::binary) << bytes;
        std::vector<uint8_t> read = {9, 9, 9};
        ASSERT_TRUE(platform::ReadWholeFile("models\\sub\\data.bin", read)) << c.what;
        EXPECT_EQ(std::string(read.begin(), read.end()), bytes) << c.what;
        platform::MappedFile mapped;
        ASSERT_TRUE(mapped.Open("models\\sub\\data.bin")) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.Data()), mapped.Size()), bytes) << c.what;
        mapped.ReleasePages();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.Data()), mapped.Size()), bytes)
            << c.what << ", read again after its pages were let go";
    }
    std::vector<uint8_t> read;
    EXPECT_FALSE(platform::ReadWholeFile("Models\\Missing.bin", read));
    EXPECT_FALSE(platform::ReadWholeFile("Models", read)) << "a folder is no file";
    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.Open("models\\sub\\data.bin"));
    EXPECT_FALSE(mapped.Open("Models\\Missing.bin"));
    EXPECT_EQ(mapped.Size(), 0u) << "a failed open lets the earlier file go";
    EXPECT_FALSE(mapped.Open("Models")) << "a folder is no file";
}

TEST_F(FileSystemTest, ReadsFilesWhoseLengthIsNotTheirSize) {
    // Files whose stated length says nothing of what a read gives: a kernel file (length 0) and a pipe
    // that a writer fills while it is read.
    std::vector<uint8_t> read;
    ASSERT_TRUE(platform::ReadWholeFile("/proc/self/status", read));
    EXPECT_NE(std::string(read.begin(), read.end()).find("VmSize:"), std::string::npos);
    platform::MappedFile status;
    ASSERT_TRUE(status.Open("/proc/self/status")) << "read, as it cannot be mapped";
    EXPECT_NE(std::string(reinterpret_cast<const char*>(status.Data()), status.Size()).find("VmSize:"),
              std::string::npos);
    status.ReleasePages();
    EXPECT_NE(std::string(reinterpret_cast<const char*>(status.Data()), status.Size()).find("VmSize:"),
              std::string::npos)
        << "a read copy is kept";

    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    std::string sent(300000, 'p');
    std::thread writer([&] { std::ofstream("pipe", std::ios::binary) << sent; });
    ASSERT_TRUE(platform::ReadWholeFile("pipe", read));
    writer.join();
    EXPECT_EQ(read.size(), sent.size());
}

TEST(WildcardMatch, Patterns) {
    EXPECT_TRUE(platform::WildcardMatch("*.ini", "Boats.INI"));
    EXPECT_TRUE(platform::WildcardMatch("shot???.tga", "shot001.tga"));
    EXPECT_FALSE(platform::WildcardMatch("shot???.tga", "shot01.tga"));
    EXPECT_TRUE(platform::WildcardMatch("*", ""));
    EXPECT_FALSE(platform::WildcardMatch("a*b", "acd"));
}

} // namespace
