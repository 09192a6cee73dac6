// Shared helpers of the model tests: a temporary working folder, zk3 files written by the writer library,
// captured log lines and a fatal hook that throws.
#pragma once

#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/model/Model.h"
#include "tools/zk3/Zk3Writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace modeltest {

inline std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLog(const char* line) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    LogLines().push_back(text);
}

struct FatalExit : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowOnFatal(const char* message) {
    throw FatalExit(message);
}

inline bool HasLine(const std::string& line) {
    for (const std::string& l : LogLines())
        if (l == line)
            return true;
    return false;
}

// A temporary working folder for one test, with the log captured and fatal errors thrown.
class ModelTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-model-XXXXXX";
        root = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        LogLines().clear();
        SetLogSink(CaptureLog);
        SetFatalHook(ThrowOnFatal);
    }
    void TearDown() override {
        SetLogSink(nullptr);
        SetFatalHook(nullptr);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    // Writes a description (the writer's text form) as a zk3 file; fails the test on a bad description.
    void WriteDescription(const std::string& path, const std::string& description, int version = 0) {
        zk3::File file;
        std::string error;
        ASSERT_TRUE(zk3::ParseDescription(description, file, error)) << error;
        if (version > 0)
            file.version = version;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                                ? std::filesystem::path(".")
                                                : std::filesystem::path(path).parent_path());
        ASSERT_TRUE(zk3::WriteFile(file, path));
    }
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::vector<uint8_t> Bytes(const std::string& description, int version = 0) {
        zk3::File file;
        std::string error;
        EXPECT_TRUE(zk3::ParseDescription(description, file, error)) << error;
        if (version > 0)
            file.version = version;
        return zk3::Write(file);
    }
    std::string root;
    std::filesystem::path previous;
};

// ModelTestBase with normal welding off, so that meshes keep the normals their descriptions give.
class UnweldedModelTest : public ModelTestBase {
protected:
    void SetUp() override {
        ModelTestBase::SetUp();
        g_weldNormals = false;
    }
    void TearDown() override {
        g_weldNormals = true;
        ModelTestBase::TearDown();
    }
};

// A root with one red box mesh and a child triangle mesh, a collision node and a plain attachment point.
inline const char* kBoatDescription = R"(
time 0 2
material 1 diffuse 1 0 0
material 2 diffuse 0 0 1 twosided
node root
key 0 0 0 0 0 0 0 1 1
node hull parent root mesh 1
box 0 0 0 2 2 2 0xFFFFFFFF
value Crew 3
node gun1 parent hull mesh 2
key 0 1 0 0 0 0 0 1 1
key 2 3 0 0 0 0 0 1 1
triangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF
node *hull parent root mesh 1
box 0 0 0 2 2 2 0xFFFFFFFF
node muzzle parent gun1
key 0 0.5 0 0 0 0 0 1 1
)";

} // namespace modeltest
