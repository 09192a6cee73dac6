// Mutation fuzzing of the zk3 reader under the address sanitizer: damaged model and animation files, made
// from writer fixtures of every version by flipping bytes, overwriting words with edge values, cutting and
// splicing, must be read or refused without any access outside the reader's arrays.
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/model/Model.h"
#include "tests/support/Files.h"
#include "tests/support/WorkFolder.h"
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

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& good, std::mt19937& rng) {
    std::vector<uint8_t> b = good;
    const uint32_t edges[] = {0,          1,          2,          3, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF,
                              0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 5, 6,    65535,  65536,   0x40000000};
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps && !b.empty(); ++s) {
        switch (rng() % 5) {
        case 0:
            b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1: {
            size_t at = (rng() % b.size()) & ~size_t(3);
            uint32_t v = edges[rng() % (sizeof edges / sizeof edges[0])];
            for (int i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = static_cast<uint8_t>(v >> (8 * i));
            break;
        }
        case 2:
            b.resize(rng() % b.size());
            break;
        case 3: {
            size_t from = rng() % b.size(), length = rng() % 64, to = rng() % b.size();
            std::vector<uint8_t> piece(b.begin() + from, b.begin() + std::min(b.size(), from + length));
            b.insert(b.begin() + to, piece.begin(), piece.end());
            break;
        }
        default:
            b[rng() % b.size()] = static_cast<uint8_t>(rng());
            break;
        }
    }
    return b;
}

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
        const std::vector<uint8_t> bytes = Mutate(fixtures[i % fixtures.size()], rng);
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
