// Mutation fuzzing of the zk3 reader under the address sanitizer: damaged model and animation files, made
// from writer fixtures of every version by flipping bytes, overwriting words with edge values, cutting and
// splicing, must be read or refused without any access outside the reader's arrays.
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/model/Model.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ByteMutator.h"
#include "tools/zk3/Zk3Writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kDescription = R"(
time 0 2
material 1 diffuse 1 0 0 texture wood.tga
material 2 diffuse 0 0 1 twosided
node root
key 0 0 0 0 0 0 0 1 1
key 2 0 0 5 0 0 0.7 0.7 1
node hull parent root mesh 1
box 0 0 0 2 2 2 0xFFFFFFFF
value Crew 3
node gun1 parent hull mesh 2
key 0 1 0 0 0 0 0 1 1
triangle 0 0 0 1 0 0 0 1 0 0x80FF00FF
node *hull parent root mesh 1
box 0 0 0 2 2 2 0xFFFFFFFF
node muzzle parent gun1
value Slot 1
)";

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 6000;
    WorkFolder folder(WorkFolder::Settings::Kept);
    g_loadModelTextures = false;

    zk3::File base;
    std::string error;
    if (!zk3::ParseDescription(kDescription, base, error)) {
        std::fprintf(stderr, "fixture: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::vector<uint8_t>> fixtures;
    for (int version = 1; version <= 5; ++version) {
        zk3::File f = base;
        f.version = version;
        fixtures.push_back(zk3::Write(f));
    }
    if (!WriteBytes("model.zk3", fixtures.back()))
        return 1;

    std::mt19937 rng(20261216);
    int accepted = 0;
    for (int i = 0; i < iterations; ++i) {
        const std::vector<uint8_t> bytes = fuzzing::Mutate(fixtures[i % fixtures.size()], rng);
        if (!WriteBytes("bad.zk3", bytes))
            return 1;
        g_weldNormals = (i & 1) != 0;
        Model model;
        model.SetPath("bad.zk3");
        if (model.ReadFile("bad.zk3")) {
            ++accepted;
            float b[6];
            model.GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
            for (int n = -1; n <= model.GetNodeCount(); ++n) {
                platform::Matrix m;
                float scale;
                model.GetNodeWorldMatrixAt(n, m, scale, 1, 0);
                model.FindNode("gun", n, (i & 2) != 0);
            }
        }
        // The same bytes as an animation of a good model.
        Model host;
        host.SetPath("model.zk3");
        if (!host.ReadFile("model.zk3"))
            return 1;
        host.ReadFile("bad.zk3");
    }
    std::printf("%d mutated files, %d read, none crashed\n", iterations, accepted);
    return 0;
}
