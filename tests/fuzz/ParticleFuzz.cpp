// Mutation fuzzing of particle.dat under the sanitizers: damaged files of both magics (with and without
// frame counts), written by the data set's own writer with every curve, frame grids, node names and
// additive systems, are read from memory; every fourth one is also loaded by a particle manager, which
// starts a system of each definition it kept and runs them, so that damaged curves, frame counts and
// timings drive emission, ageing and the frame rectangles. None may touch memory outside its arrays.
// Usage: particle_fuzz [iterations]
#include "engine/core/Engine.h"
#include "engine/core/SettingsTable.h"
#include "engine/particles/ParticleDefinitionFile.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/Camera.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ByteMutator.h"
#include "tools/make_particles/ParticleFileWriter.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace particles;

namespace {

// Definitions that use every field: all 26 curves with several keys, stepped and linear.
std::vector<DefinitionSpec> Definitions() {
    std::vector<DefinitionSpec> specs;
    const char* names[] = {"Smoke", "Spark", "MuzzleFlash"};
    const int frames[] = {1, 4, 64};
    for (int d = 0; d < 3; ++d) {
        DefinitionSpec spec;
        spec.name = names[d];
        spec.texture = d == 1 ? "Particles\\Spark.tga" : "";
        spec.node = d == 2 ? "muzzle" : "";
        spec.startDelay = 0.1f * static_cast<float>(d);
        spec.emitterLife = d == 0 ? 0.0f : 1.5f;
        spec.additive = d != 0;
        spec.frameCount = frames[d];
        for (int c = 0; c < kCurveCount; ++c)
            spec.Set(c, Ramp(static_cast<float>(c % 7), static_cast<float>(c % 5 + d), (c & 1) != 0));
        spec.Set(kLife, Constant(0.8f)).Set(kRate, Ramp(40, 5)).Set(kSize, Constant(3));
        spec.curves[kFrame].keys = {{0, 0}, {0.5f, static_cast<float>(frames[d] / 2)}, {1, 70}};
        specs.push_back(spec);
    }
    return specs;
}

std::vector<std::vector<uint8_t>> Fixtures() {
    const std::vector<DefinitionSpec> specs = Definitions();
    std::vector<std::vector<uint8_t>> fixtures = {WriteParticleFile(specs)};
    ParticleFileWriter plain;
    plain.PutHeader(ParticleFileWriter::kMagic, static_cast<uint32_t>(specs.size()));
    for (const DefinitionSpec& spec : specs)
        plain.PutDefinition(spec, false);
    fixtures.push_back(plain.Bytes());
    return fixtures;
}

// Starts a system of every definition at a few places around the camera and runs them for a while.
void Run(ParticleManager& manager) {
    int placed = 0;
    for (const auto& def : manager.GetDefinitions()) {
        if (ParticleSystem* system = manager.StartSystem(def.get())) {
            const float x = static_cast<float>(placed % 3) * 40.0f - 40.0f;
            system->matrix = platform::Translation(x, 50.0f + static_cast<float>(placed) * 300.0f, 0);
            ++placed;
        }
    }
    for (int step = 0; step < 40; ++step)
        manager.Update(step % 9 == 8 ? 0.3f : 0.05f);
    manager.EndAllSystems();
    manager.Update(0.05f);
}

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 5000;
    WorkFolder folder;
    g_screenWidth = 640;
    g_screenHeight = 480;
    g_maxParticles = 512;
    Engine engine;
    g_engine = &engine;
    Camera camera;
    engine.SetCamera(&camera);
    camera.Apply();
    camera.UpdateFrustum();
    platform::GameSeed(7);

    const std::vector<std::vector<uint8_t>> fixtures = Fixtures();
    for (const std::vector<uint8_t>& fixture : fixtures) {
        ParticleFileResult result = ReadParticleDefinitions(fixture.data(), fixture.size(), "particle.dat");
        if (!result.complete || result.definitions.size() != 3) {
            std::fprintf(stderr, "particle_fuzz: a fixture does not read: %s\n", result.error.c_str());
            return 1;
        }
    }

    std::mt19937 rng(20261216);
    int complete = 0, kept = 0;
    for (int i = 0; i < iterations; ++i) {
        const std::vector<uint8_t> bytes =
            fuzzing::Mutate(fixtures[static_cast<size_t>(i) % fixtures.size()], rng);
        ParticleFileResult result = ReadParticleDefinitions(bytes.data(), bytes.size(), "particle.dat");
        complete += result.complete;
        kept += static_cast<int>(result.definitions.size());
        if (i % 4 == 0) {
            WriteBytes("particle.dat", bytes);
            ParticleManager manager;
            manager.Init();
            manager.LoadDefinitions("particle.dat");
            Run(manager);
            manager.StopAll();
        }
    }

    engine.SetCamera(nullptr);
    g_engine = nullptr;
    std::printf("particle_fuzz: %d mutated files, %d read whole, %d definitions kept, none crashed\n",
                iterations, complete, kept);
    return 0;
}
