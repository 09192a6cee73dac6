// File names as the game writes them, resolved without regard to case in a temporary folder.
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-fs-XXXXXX";
        root = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        std::filesystem::create_directories("Models/Sub");
        std::ofstream("Models/Boat.zk3") << "x";
        std::ofstream("Models/Sub/Wood.TGA") << "y";
        std::ofstream("b.ini") << "";
        std::ofstream("A.ini") << "";
        std::ofstream("error.ini") << "";
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    std::string root;
    std::filesystem::path previous;
};

TEST_F(FileSystemTest, ResolvesBackslashesAndCase) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Models\\Boat.zk3", "Models/Boat.zk3"},        {"models\\BOAT.ZK3", "Models/Boat.zk3"},
        {"MODELS/sub/wood.tga", "Models/Sub/Wood.TGA"}, {".\\models\\boat.zk3", "./Models/Boat.zk3"},
        {"Models\\New.txt", "Models/New.txt"},          {"Missing\\Deeper\\file", "Missing/Deeper/file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ResolvePath(c.name), c.expected) << c.name;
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

TEST(WildcardMatch, Patterns) {
    EXPECT_TRUE(platform::WildcardMatch("*.ini", "Boats.INI"));
    EXPECT_TRUE(platform::WildcardMatch("shot???.tga", "shot001.tga"));
    EXPECT_FALSE(platform::WildcardMatch("shot???.tga", "shot01.tga"));
    EXPECT_TRUE(platform::WildcardMatch("*", ""));
    EXPECT_FALSE(platform::WildcardMatch("a*b", "acd"));
}

} // namespace
