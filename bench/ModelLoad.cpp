// Loading a 100,000-triangle zk3 model (parse, checks, bounds, CPU copies), and the project's whole-file
// read, against the plainest read of the same bytes: the file's length first, one buffer of that size, one
// fread.
#include "RatioReporter.h"
#include "engine/model/Model.h"
#include "platform/system/FileSystem.h"
#include "tests/support/files/TempFolder.h"
#include "tools/zk3/Zk3Writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Eight separate meshes of 12,500 triangles each (their spheres apart, so welding only compares spheres),
// written once per run into a temporary folder.
const std::string& ModelPath() {
    static std::string path;
    if (!path.empty())
        return path;
    static TempFolder folder;
    path = folder / "big.zk3";
    zk3::File file;
    file.hasRoot = true;
    file.root.name = "root";
    file.materials.push_back(zk3::Material{});
    file.materials.back().id = 1;
    for (int m = 0; m < 8; ++m) {
        zk3::Node node;
        node.name = "mesh" + std::to_string(m);
        node.type = zk3::kMeshNodeType;
        node.material = 1;
        const int side = 80; // 80 x 80 cells minus a few: 12,500 triangles
        for (int y = 0; y <= side; ++y)
            for (int x = 0; x <= side; ++x) {
                zk3::Vertex v;
                v.position[0] = static_cast<float>(x + m * 200);
                v.position[1] = static_cast<float>(y);
                v.position[2] = std::sin(x * 0.1f) * 3;
                node.vertices.push_back(v);
            }
        for (int c = 0; c < 6250; ++c) {
            const uint32_t x = c % side, y = c / side, i = y * (side + 1) + x;
            node.faces.push_back({{i, i + 1, i + side + 1}, 0});
            node.faces.push_back({{i + 1, i + side + 2, i + side + 1}, 0});
        }
        file.root.children.push_back(node);
    }
    zk3::WriteFile(file, path);
    return path;
}

void SizedRead(benchmark::State& state) {
    const std::string& path = ModelPath();
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(SizedRead)->Unit(benchmark::kMillisecond);

void ReadModelBytes(benchmark::State& state) {
    const std::string& path = ModelPath();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        platform::ReadWholeFile(path, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(ReadModelBytes)->Unit(benchmark::kMillisecond);

void LoadModel(benchmark::State& state) {
    const std::string& path = ModelPath();
    g_weldNormals = true;
    for (auto _ : state) {
        Model model;
        model.SetPath(path.c_str());
        bool ok = model.ReadFile(path.c_str());
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(LoadModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"ReadModelBytes", "SizedRead"}, {"LoadModel", "SizedRead"}});
}
