// Rendering costs on the recording device: Engine::RenderScene over 10,000 draw items (cull, key, shuffle,
// sort, walk) against sorting as many pointers; device calls per frame of a typical scene with and without
// the render-state cache; a 1024 x 1024 32-bit TGA loaded with its mip chain against reading its bytes.
#include "RatioReporter.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingDevice.h"
#include "platform/image/TextureLoader.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Random.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/writers/TgaBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace {

struct CheapOwner : SceneNode {
    int Render(RenderItem*) override { return 1; }
};

void RenderSceneItems(benchmark::State& state) {
    ScopedRecordingDevice device(640, 480);
    device->SetRecording(false);
    auto engine = std::make_unique<Engine>();
    g_engine = engine.get();
    Camera camera;
    camera.SetEye({0, 0, 10});
    camera.SetAt({0, 1, 10});
    camera.SetUp({0, 0, 1});
    engine->SetCamera(&camera);
    std::vector<std::unique_ptr<CheapOwner>> owners;
    platform::GameSeed(7);
    int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        owners.push_back(std::make_unique<CheapOwner>());
        RenderItem* item = engine->AddRenderItem(owners.back().get());
        static const int modes[] = {2, 2, 2, 3, 4, 4, 6};
        item->mode = modes[i % 7];
        float r = static_cast<float>(platform::GameRand()) / 32767.0f;
        float s = static_cast<float>(platform::GameRand()) / 32767.0f;
        item->position = {(r - 0.5f) * 20000, (s - 0.3f) * 30000, 0};
        item->cullType = kCullSphere;
        item->radius = 50;
        item->texture = reinterpret_cast<Texture*>(static_cast<uintptr_t>(64 * (1 + i % 40)));
    }
    int drawn = 0;
    for (auto _ : state)
        drawn = engine->RenderScene();
    state.counters["drawn"] = drawn;
    for (int i = engine->GetDrawList().Count() - 1; i >= 0; --i)
        engine->RemoveRenderItem(engine->GetDrawList()[i]);
    engine->SetCamera(nullptr);
    engine.reset();
    g_engine = nullptr;
}
BENCHMARK(RenderSceneItems)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Reference: sorting as many pointers by a float key.
void SortPointers(benchmark::State& state) {
    std::vector<float> keys(static_cast<size_t>(state.range(0)));
    std::vector<float*> order;
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i] = static_cast<float>((i * 7919) % 10007);
        order.push_back(&keys[i]);
    }
    for (auto _ : state) {
        std::shuffle(order.begin(), order.end(), std::default_random_engine(3));
        std::sort(order.begin(), order.end(), [](const float* a, const float* b) { return *a < *b; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(SortPointers)->Arg(10000)->Unit(benchmark::kMicrosecond);

const std::string& BenchFolder() {
    static TempFolder folder;
    return folder.Path();
}

// Twenty small textures, loaded once for the whole run.
std::vector<Texture*>& SceneTextures() {
    static platform::headless::RecordingDevice device(BackBufferParams(640, 480));
    static TextureManager manager(&device);
    static std::vector<Texture*> textures;
    if (textures.empty())
        for (int i = 0; i < 20; ++i) {
            std::string name = BenchFolder() + "/t" + std::to_string(i) + ".tga";
            tga_bytes::Spec spec;
            spec.alphaBits = 0;
            WriteText(name, tga_bytes::Build(
                                spec, std::vector<uint32_t>(4, 0x01010101u * static_cast<uint32_t>(i))));
            textures.push_back(manager.LoadTexture(name.c_str(), true));
        }
    return textures;
}

// A typical frame as the sorted draw list presents it to the cache: 300 model nodes over 20 textures
// (grouped by texture), each asking for its material's states as model drawing does, then 200 sprites in
// four batches and 40 text overlays.
size_t FrameCalls(bool cached) {
    platform::headless::RecordingDevice device(BackBufferParams(640, 480));
    device.SetRecording(false);
    RenderStateCache cache(&device);
    size_t resets = 0;
    auto forget = [&] {
        if (!cached) {
            cache.Reset();
            ++resets;
        }
    };
    device.ClearCalls();
    cache.Reset();
    for (int node = 0; node < 300; ++node) {
        forget();
        cache.SetTextureStage(0, SceneTextures()[static_cast<size_t>(node * 20 / 300)], 1, 0);
        cache.SetStates(-1, node < 250 ? 0 : 1, 1, 0, 1, -1, node % 3 == 0 ? 0 : 1);
        cache.SetStates(0, -1, -1, 0, 1, -1, -1);
        device.SetTransform(platform::TransformKind::World, platform::Matrix{});
        device.DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 100, 0, 60);
    }
    for (int batch = 0; batch < 4; ++batch) {
        forget();
        cache.SetTextureStage(0, SceneTextures()[static_cast<size_t>(batch)], 1, 1);
        cache.SetTextureStage(1, nullptr, -1, -1);
        cache.SetStates(1, batch % 2 ? 2 : 1, 1, 1, 1, -1, 0);
        device.DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 200, 0, 100);
    }
    for (int text = 0; text < 40; ++text) {
        forget();
        cache.SetTextureStage(0, SceneTextures()[19], 0, 1);
        cache.SetTextureStage(1, nullptr, -1, -1);
        cache.SetStates(1, 1, 1, 1, 1, -1, 0);
        device.DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 4, 0, 2);
    }
    // Each Reset of the uncached run itself sends 8 stages x 3 calls: they are not the scene's requests.
    return device.CallCount() - resets * 24;
}

void DeviceCallsWithCache(benchmark::State& state) {
    size_t calls = 0;
    for (auto _ : state)
        calls = FrameCalls(true);
    state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(DeviceCallsWithCache);

void DeviceCallsWithoutCache(benchmark::State& state) {
    size_t calls = 0;
    for (auto _ : state)
        calls = FrameCalls(false);
    state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(DeviceCallsWithoutCache);

std::string TgaPath() {
    static std::string path;
    if (!path.empty())
        return path;
    path = BenchFolder() + "/big.tga";
    // 1024 x 1024 pixels of noise.
    tga_bytes::Spec spec;
    spec.width = spec.height = 1024;
    std::vector<uint32_t> pixels(1024 * 1024);
    uint32_t x = 12345;
    for (uint32_t& pixel : pixels) {
        pixel = 0;
        for (int byte = 0; byte < 4; ++byte) {
            x = x * 1103515245 + 12345;
            pixel |= ((x >> 16) & 0xFF) << (8 * byte);
        }
    }
    WriteText(path, tga_bytes::Build(spec, pixels));
    return path;
}

void LoadTgaWithMips(benchmark::State& state) {
    std::string path = TgaPath();
    platform::headless::RecordingDevice device(BackBufferParams(640, 480));
    device.SetRecording(false);
    for (auto _ : state) {
        platform::TextureFromFile texture;
        std::string error;
        if (!platform::CreateTextureFromFile(device, path.c_str(), 1024, 1024,
                                             platform::PixelFormat::A8R8G8B8, texture, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(texture.texture.get());
    }
}
BENCHMARK(LoadTgaWithMips)->Unit(benchmark::kMillisecond);

void ReadTgaBytes(benchmark::State& state) {
    std::string path = TgaPath();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        platform::ReadWholeFile(path, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(ReadTgaBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    int result = RunWithRatios(
        argc, argv, {{"RenderSceneItems/10000", "SortPointers/10000"}, {"LoadTgaWithMips", "ReadTgaBytes"}});
    size_t with = FrameCalls(true), without = FrameCalls(false);
    std::printf(
        "  device calls per frame: %zu with the render-state cache, %zu without: without / with = %.2f\n",
        with, without, with ? static_cast<double>(without) / static_cast<double>(with) : 0.0);
    return result;
}
