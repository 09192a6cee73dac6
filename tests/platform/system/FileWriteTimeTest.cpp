// The modification time of a file, which the derived-data cache stamps next to the creation time.
#include "platform/system/FileSystem.h"

#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

TEST(FileWriteTime, FollowsTheModificationTimeAndFindsNamesWithoutCase) {
    TempFolder folder;
    const std::string& root = folder.Path();
    std::string file = root + "/Model.zk3";
    WriteText(file, "x");
    struct timespec times[2] = {{1500000000, 0}, {1500000000, 5000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    uint64_t t = 0;
    ASSERT_TRUE(platform::GetFileWriteTime(root + "/MODEL.zk3", t));
    EXPECT_EQ(t, 1500000000ull * 10000000ull + 50000ull);
    EXPECT_FALSE(platform::GetFileWriteTime(root + "/missing.zk3", t));
}
