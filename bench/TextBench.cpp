// Drawing 2,000 characters of text per frame (glyph quads through the shared buffer, with the states),
// against the same number of bare indexed draws from a prefilled buffer on the same device.
#include "RatioReporter.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/FontTables.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/writers/TgaBytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 2000;
constexpr int kLineLength = 80;

// A blank 256 x 256 font texture in a folder.
std::string WriteBlankFontTexture(const TempFolder& folder) {
    tga_bytes::Spec spec;
    spec.width = spec.height = 256;
    std::string path = folder / "DebugFont.tga";
    WriteText(path, tga_bytes::Build(spec, std::vector<uint32_t>(256 * 256, 0xFFFFFFFF)));
    return path;
}

// A recording device that keeps no calls and no geometry, as the engine's device.
struct QuietDevice : ScopedRecordingDevice {
    QuietDevice() : ScopedRecordingDevice(640, 480) {
        Device().SetRecording(false);
        Device().SetCaptureGeometry(false);
    }
};

void DrawText2000(benchmark::State& state) {
    QuietDevice device;
    TempFolder folder;
    std::string path = WriteBlankFontTexture(folder);
    RenderStateCache& cache = device.Cache();
    {
        Engine engine;
        g_engine = &engine;
        auto* textures = new TextureManager(device.get());
        engine.AddChild(textures);
        auto* text = new TextManager(textures, device.get());
        engine.AddChild(text);
        text->AddFont(path.c_str(), g_smallDebugFontGlyphs, g_smallDebugFontKerning);
        std::string line;
        for (int i = 0; i < kLineLength; ++i)
            line += static_cast<char>('A' + (i * 7) % 58);
        std::vector<TextObject*> objects;
        for (int i = 0; i < kCharacters / kLineLength; ++i) {
            TextObject* object = text->CreateText(0, kLineLength + 1);
            object->SetText(line.c_str());
            object->y = static_cast<float>(i * 16);
            objects.push_back(object);
        }
        int triangles = 0;
        for (auto _ : state) {
            cache.Reset();
            for (TextObject* object : objects)
                triangles += text->Render(object->GetRenderItem());
        }
        benchmark::DoNotOptimize(triangles);
        engine.DeleteChildren();
        g_engine = nullptr;
    }
}
BENCHMARK(DrawText2000);

// Reference: 2,000 indexed draws of two triangles from buffers filled once.
void BareIndexedDraws2000(benchmark::State& state) {
    QuietDevice device;
    platform::VertexFormat format;
    format.position = platform::VertexPosition::XyzRhw;
    format.diffuse = true;
    format.texCoordSets = 1;
    auto vertices =
        device->CreateVertexBuffer(112, platform::kUsageWriteOnly, format, platform::MemoryPool::Managed);
    auto indices = device->CreateIndexBuffer(12, platform::kUsageWriteOnly, platform::MemoryPool::Managed);
    const uint16_t quad[6] = {0, 1, 2, 3, 2, 1};
    std::memcpy(indices->Lock(0, 12, 0), quad, sizeof quad);
    indices->Unlock();
    std::memset(vertices->Lock(0, 112, 0), 0, 112);
    vertices->Unlock();
    device->SetVertexFormat(format);
    device->SetStreamSource(vertices.get(), 28);
    device->SetIndices(indices.get(), 0);
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i)
            device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 4, 0, 2);
    }
}
BENCHMARK(BareIndexedDraws2000);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"DrawText2000", "BareIndexedDraws2000"}});
}
