// zk3 fixtures through the writer library.
#include "tests/support/writers/ModelFixtures.h"

namespace modeltest {

std::vector<uint8_t> Bytes(const std::string& description, int version) {
    zk3::File file;
    std::string error;
    EXPECT_TRUE(zk3::ParseDescription(description, file, error)) << error;
    if (version > 0)
        file.version = version;
    return zk3::Write(file);
}

void WriteDescription(const std::string& path, const std::string& description, int version) {
    zk3::File file;
    std::string error;
    ASSERT_TRUE(zk3::ParseDescription(description, file, error)) << error;
    if (version > 0)
        file.version = version;
    ASSERT_TRUE(WriteBytes(path, zk3::Write(file))) << path;
}

void UnweldedModelTest::SetUp() {
    g_weldNormals = false;
}

void UnweldedModelTest::TearDown() {
    g_weldNormals = true;
}

const char* const kBoatDescription = R"(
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
