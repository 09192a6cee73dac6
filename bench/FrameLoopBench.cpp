// The frame loop's own cost per frame (clock, tree walk, present on the scripted window, frame statistics)
// with an empty tree and with 10,000 nodes, against a plain loop of virtual calls over the same nodes.
#include "RatioReporter.h"

#include "engine/core/Engine.h"
#include "engine/core/Shell.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/TestClock.h"
#include "tests/support/files/WorkFolder.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace {

class CountingNode : public SceneNode {
public:
    void Update(float dt) override {
        m_time += dt;
        SceneNode::Update(dt);
    }
    float m_time = 0;
};

// Builds the tree: a hundred managers under the engine, each with its share of the nodes.
void BuildTree(Engine& engine, int nodes) {
    std::vector<SceneNode*> managers;
    for (int i = 0; i < 100 && i < nodes; ++i) {
        managers.push_back(new CountingNode);
        engine.AddChild(managers.back());
    }
    for (int i = static_cast<int>(managers.size()); i < nodes; ++i)
        managers[static_cast<size_t>(i) % managers.size()]->AddChild(new CountingNode);
}

void RunFrames(benchmark::State& state) {
    platform::headless::InstallTestClock(1000);
    platform::headless::InstallHeadlessWindow().Create("Korvane", 0, 0, 640, 480);
    ResetShellState();
    // Engine::Init loads the font textures from the working folder.
    WorkFolder folder;
    folder.CopyFontTextures();
    Engine engine;
    engine.Init();
    BuildTree(engine, static_cast<int>(state.range(0)));
    g_engine = &engine;
    g_frameNumber = 2; // past the first frames: every frame updates the tree
    for (auto _ : state) {
        platform::headless::AdvanceTestTime(16);
        RunFrame();
    }
    g_engine = nullptr;
    engine.Shutdown();
    platform::InstallWindow(nullptr);
    platform::headless::RemoveTestClock();
}
BENCHMARK(RunFrames)->Arg(0)->Arg(10000);

// Reference: the same number of virtual Update calls over a flat array of nodes.
void VirtualCallLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<SceneNode>> nodes;
    for (int i = 0; i < state.range(0); ++i)
        nodes.push_back(std::make_unique<CountingNode>());
    for (auto _ : state)
        for (auto& node : nodes)
            node->Update(0.016f);
    benchmark::ClobberMemory();
}
BENCHMARK(VirtualCallLoop)->Arg(10000);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"RunFrames/10000", "RunFrames/0"}, {"RunFrames/10000", "VirtualCallLoop/10000"}});
}
