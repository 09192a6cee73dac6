// Model fixtures: zk3 files written by the writer library from its text descriptions, and the base of the
// model tests (a working folder, the log captured, fatal errors thrown).
#pragma once

#include "engine/model/Model.h"
#include "tests/support/engine/FatalThrow.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tools/zk3/Zk3Writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace modeltest {

// A small plane: a root, a 10 x 40 x 10 hull and a 4-unit tail node 30 units behind it, one animation key
// each (4 seconds of animation time).
inline const char* const kPlaneWithTail = R"(
time 0 4
material 1 diffuse 1 0 0
node plane
key 0 0 0 0 0 0 0 1 1
node hull parent plane mesh 1
box 0 0 0 10 40 10 0xFFFFFFFF
node tail parent hull mesh 1
key 0 0 -30 5 0 0 0 1 1
box 0 0 0 4 4 4 0xFFFFFFFF
)";

// The bytes of a zk3 file from a description (the writer's text form), at the description's version or the
// one given; fails the test on a bad description.
std::vector<uint8_t> Bytes(const std::string& description, int version = 0);
// Writes a description as a zk3 file, making its folders; fails the test on a bad description.
void WriteDescription(const std::string& path, const std::string& description, int version = 0);

// A temporary working folder for one test, with the log captured and fatal errors thrown.
class ModelTestBase : public ::testing::Test {
protected:
    static void WriteDescription(const std::string& path, const std::string& description, int version = 0) {
        modeltest::WriteDescription(path, description, version);
    }
    static std::vector<uint8_t> Bytes(const std::string& description, int version = 0) {
        return modeltest::Bytes(description, version);
    }
    WorkFolder folder;
    LogCapture logCapture;
    FatalThrow fatalThrow;
};

// ModelTestBase with normal welding off, so that meshes keep the normals their descriptions give.
class UnweldedModelTest : public ModelTestBase {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A root with one red box mesh and a child triangle mesh, a collision node and a plain attachment point.
extern const char* const kBoatDescription;

} // namespace modeltest
