// A ModelInstance update (time, stale matrices, lazy recompute, draw-item refresh) of 1,000 animated nodes
// per frame, against the bare work it cannot avoid: sampling every node's keys and multiplying by the
// parent's matrix.
#include "RatioReporter.h"
#include "engine/core/Engine.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"
#include "tests/support/files/TempFolder.h"
#include "tools/zk3/Zk3Writer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kNodes = 1000;

// A root with 999 drawn children in chains of ten, each with eight keys over four seconds.
Model* SharedModel() {
    static std::unique_ptr<Model> model;
    if (model)
        return model.get();
    TempFolder folder;
    zk3::File file;
    file.end = 4;
    file.hasRoot = true;
    file.root.name = "root";
    int made = 1;
    for (int chain = 0; made < kNodes; ++chain) {
        zk3::Node* parent = &file.root;
        for (int link = 0; link < 10 && made < kNodes; ++link, ++made) {
            zk3::Node node;
            node.name = std::to_string(made);
            node.name.insert(node.name.begin(), 'n');
            float centre[3] = {0, 0, 0}, size[3] = {1, 1, 1};
            zk3::AddBox(node, centre, size, 0xFFFFFFFF);
            for (int k = 0; k < 8; ++k) {
                zk3::Key key;
                key.time = k * 0.5f;
                key.position[0] = static_cast<float>(chain);
                key.position[1] = static_cast<float>(k);
                zk3::AxisAngle(0, 0, 1, k * 0.3f, key.rotation);
                node.keys.push_back(key);
            }
            parent->children.push_back(node);
            parent = &parent->children.back();
        }
    }
    const std::string path = folder / "inst.zk3";
    zk3::WriteFile(file, path);
    g_loadModelTextures = false;
    model = std::make_unique<Model>();
    model->SetPath(path.c_str());
    model->ReadFile(path.c_str());
    return model.get();
}

void InstanceUpdate(benchmark::State& state) {
    Model* model = SharedModel();
    Engine engine;
    g_engine = &engine;
    {
        ModelInstance instance(model, false);
        instance.SetSpeed(1);
        instance.SetLoop(true);
        for (auto _ : state)
            instance.Update(0.016f);
        benchmark::DoNotOptimize(instance.GetNodeState(kNodes - 1)->world.m[3][0]);
    }
    g_engine = nullptr;
}
BENCHMARK(InstanceUpdate);

// The same frames done by hand: sample every node at the time and chain it to its parent's world matrix.
void BareSampling(benchmark::State& state) {
    Model* model = SharedModel();
    std::vector<platform::Matrix> world(kNodes);
    float time = 0;
    for (auto _ : state) {
        time += 0.016f;
        if (time > 4)
            time = 0;
        for (int i = 0; i < kNodes; ++i) {
            float scale;
            model->GetNodeLocalMatrix(i, world[i], scale, time, 0);
            const int parent = model->GetNodeParent(i);
            if (parent >= 0)
                world[i] = world[i] * world[parent];
        }
        benchmark::DoNotOptimize(world[kNodes - 1].m[3][0]);
    }
}
BENCHMARK(BareSampling);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"InstanceUpdate", "BareSampling"}});
}
