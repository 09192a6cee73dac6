// The shell's device side: the device check, the frame render and present, the default light and
// material, and the screenshot writer.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProfileCounter.h"
#include "engine/core/Shell.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/Platform.h"
#include "platform/display/Window.h"
#include "platform/system/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <vector>

int g_screenshotState = 0;
MessageLineSetter g_setMessageLine = nullptr;

void SetupLightAndMaterial() {
    if (!g_device)
        return;
    platform::Material material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    g_device->SetMaterial(material);
    platform::Light light;
    light.type = platform::LightType::Directional;
    light.diffuse = {0.431f, 0.565f, 1.0f, 0};
    light.specular = {1, 1, 1, 0};
    float length = std::sqrt(1.0f + 1.0f + 25.0f);
    light.direction = {-1.0f / length, -1.0f / length, -5.0f / length};
    g_device->SetLight(0, light);
    g_device->LightEnable(0, true);
}

bool CheckDevice() {
    if (!g_device)
        return true;
    switch (g_device->TestCooperativeLevel()) {
    case platform::DeviceResult::DeviceLost:
        return false;
    case platform::DeviceResult::DeviceNotReset:
        // Render only on a device that was really reset.
        if (g_device->Reset(g_presentParams) != platform::DeviceResult::Ok)
            return false;
        SetupLightAndMaterial();
        return true;
    default:
        return true;
    }
}

void RenderFrame() {
    if (!g_device) {
        if (g_engine)
            g_polyCounter.Add(static_cast<float>(g_engine->RenderScene()));
        if (platform::Window* window = platform::GetWindow())
            window->ClearAndPresent(g_fogColor);
        return;
    }
    using platform::RenderState;
    if (g_renderStateCache)
        g_renderStateCache->Reset();
    g_device->SetRenderState(RenderState::FogTableMode, static_cast<uint32_t>(platform::FogMode::None));
    g_device->SetRenderState(RenderState::FogVertexMode, static_cast<uint32_t>(platform::FogMode::Linear));
    g_device->SetRenderState(RenderState::RangeFogEnable, 0);
    g_device->SetRenderState(RenderState::FogColor, g_fogColor);
    g_device->SetRenderState(RenderState::Ambient, g_ambientColor);
    g_device->SetRenderStateFloat(RenderState::FogStart, g_fogStart);
    g_device->SetRenderStateFloat(RenderState::FogEnd, g_fogEnd);
    g_device->Clear(platform::kClearTarget | platform::kClearZBuffer, g_fogColor, 1.0f, 0);
    if (g_device->BeginScene() != platform::DeviceResult::Ok)
        return;
    g_device->SetRenderState(RenderState::FillMode, static_cast<uint32_t>(platform::FillMode::Solid));
    if (g_engine)
        g_polyCounter.Add(static_cast<float>(g_engine->RenderScene()));
    g_device->EndScene();
    switch (g_device->Present()) {
    case platform::DeviceResult::DeviceNotReset:
        Log("Present: Not Reset");
        if (g_appActive && g_device->Reset(g_presentParams) == platform::DeviceResult::Ok)
            SetupLightAndMaterial();
        break;
    case platform::DeviceResult::DeviceLost:
        Log("Present: Device Lost");
        break;
    case platform::DeviceResult::InvalidCall:
        Log("Present: invalid call");
        break;
    default:
        break;
    }
}

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

bool Screenshot(platform::GraphicsDevice* device) {
    const char* prefix = "Function \"Screenshot\": ";
    if (!EnsureDirectory("screens"))
        return false;
    char path[64];
    for (int number = 1;; ++number) {
        std::snprintf(path, sizeof path, "screens\\shot%03d.tga", number);
        if (!FileExists(path))
            break;
    }
    platform::FrameImage image;
    if (!device || !device->GetFrontBufferData(image) || image.width <= 0 || image.height <= 0 ||
        image.pitch < image.width * 4 ||
        image.bytes.size() < static_cast<size_t>(image.pitch) * static_cast<size_t>(image.height)) {
        Log("%sIDirect3DDevice8::GetFrontBuffer failed.", prefix);
        return false;
    }
    // Rows of 3 bytes per pixel, padded to a multiple of 4 bytes as the bitmap format requires.
    uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    uint32_t imageBytes = rowBytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> file;
    file.reserve(54 + imageBytes);
    Put16(file, 0x4D42);
    Put32(file, 54 + imageBytes);
    Put16(file, 0);
    Put16(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<uint32_t>(image.width));
    Put32(file, static_cast<uint32_t>(image.height));
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0);
    Put32(file, imageBytes);
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = image.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(image.pitch);
        for (int x = 0; x < image.width; ++x) {
            file.push_back(row[x * 4]);
            file.push_back(row[x * 4 + 1]);
            file.push_back(row[x * 4 + 2]);
        }
        for (uint32_t pad = static_cast<uint32_t>(image.width) * 3; pad < rowBytes; ++pad)
            file.push_back(0);
    }
    FILE* out = platform::OpenFile(path, "wb");
    if (!out) {
        Log("%sThe file \"%s\" could not be created.", prefix, path);
        return false;
    }
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    written = std::fclose(out) == 0 && written;
    if (written && g_setMessageLine) {
        char text[96];
        std::snprintf(text, sizeof text, "'%s' written", path);
        g_setMessageLine(0, text, 4.0f);
    }
    return written;
}
