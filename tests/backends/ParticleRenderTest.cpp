// Particles on the real OpenGL device in a window (under Xvfb in the test run): a running system from a
// written particle.dat is drawn through the draw list and the sprite batcher, and the screenshot the
// shell takes shows it.
#include "engine/core/Engine.h"
#include "engine/core/Shell.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/VideoSetup.h"
#include "platform/Platform.h"
#include "platform/display/Window.h"
#include "platform/math/VectorMath.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "tests/support/engine/DeviceGlobals.h"
#include "tests/support/engine/GlTestDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/program/ScreenDriver.h"
#include "tests/support/writers/TgaBytes.h"
#include "tools/make_particles/ParticleFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace particles;

namespace {

constexpr int kParticleShotWidth = 256;
constexpr int kParticleShotHeight = 192;

// A white 64 x 64 texture with a round alpha spot, as a 32-bit TGA.
std::string SpotTexture() {
    const int size = 64;
    tga_bytes::Spec spec;
    spec.width = spec.height = size;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            pixels.push_back(dx * dx + dy * dy < 0.8f ? 0xFFFFFFFFu : 0x00FFFFFFu);
        }
    }
    return tga_bytes::Build(spec, pixels);
}

class ParticleRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        platform::PresentParams params;
        ASSERT_NO_FATAL_FAILURE(
            OpenGlTestDevice("particles", kParticleShotWidth, kParticleShotHeight, system, device, params));
        globals =
            std::make_unique<DeviceGlobals>(system.get(), device.get(), params, DeviceGlobals::Clock::Real);
        g_fogColor = 0xFF000000;
        g_fogStart = 1e6f;
        g_fogEnd = 2e6f;
        ASSERT_TRUE(SpriteInit());
    }
    void TearDown() override {
        if (engine) {
            engine->SetCamera(nullptr);
            engine->Shutdown();
            engine.reset();
        }
        g_engine = nullptr;
        SpriteDestroy();
        globals.reset();
        device.reset();
        system.reset();
        platform::InstallWindow(nullptr);
    }
    // Pixels of the screenshot file whose red channel is strong and blue weak (the particles' orange).
    static int OrangePixels(const std::string& path, int& width, int& height) {
        e2e::Picture picture;
        if (!e2e::ReadBitmap(path, picture))
            return -1;
        width = picture.width;
        height = picture.height;
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = picture.At(x, y);
                if (p[0] > 150 && p[1] > 60 && p[2] < 60)
                    ++count;
            }
        }
        return count;
    }

    WorkFolder folder;
    std::unique_ptr<platform::sdl::GlGraphicsSystem> system;
    std::unique_ptr<platform::GraphicsDevice> device;
    std::unique_ptr<DeviceGlobals> globals;
    std::unique_ptr<Engine> engine;
};

} // namespace

TEST_F(ParticleRenderTest, ARunningSystemShowsInTheScreenshot) {
    // The engine's text manager needs its font.
    folder.CopyFontTextures();
    WriteText("Particles/Spot.tga", SpotTexture());
    DefinitionSpec fountain{"Fountain", "Particles\\Spot.tga", "", 0, 0, false, 1, {}};
    fountain.Set(kTiltX, Constant(40)).Set(kTiltY, Constant(40)).Set(kSpeed, Constant(60));
    fountain.Set(kLife, Constant(3)).Set(kRate, Constant(60)).Set(kGravity, Constant(20));
    fountain.Set(kSize, Constant(12)).Set(kAlpha, Constant(1)).Set(kRed, Constant(255));
    fountain.Set(kGreen, Constant(140)).Set(kBlue, Constant(0));
    WriteBytes("particle.dat", WriteParticleFile({fountain}));

    engine = std::make_unique<Engine>();
    g_engine = engine.get();
    ASSERT_TRUE(engine->Init());
    ParticleManager* particles = engine->GetParticleManager();
    ASSERT_NE(particles, nullptr);
    ParticleSystemDef* def = particles->FindDefinition("fountain");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->texture, nullptr) << "the texture was bound after the complete read";
    Camera camera;
    camera.SetEye({0, -250, 40});
    camera.SetAt({0, 0, 40});
    engine->SetCamera(&camera);
    ParticleSystem* running = particles->StartSystem(def);
    ASSERT_NE(running, nullptr);
    running->matrix = platform::Translation(0, 0, 0);
    // The first frame shows nothing: no particle yet.
    RenderFrame();
    ASSERT_TRUE(Screenshot(device.get()));
    int width = 0, height = 0;
    EXPECT_EQ(OrangePixels("screens/shot001.tga", width, height), 0);
    for (int frame = 0; frame < 45; ++frame) {
        particles->Update(1.0f / 30);
        RenderFrame();
    }
    EXPECT_GT(particles->GetLiveCount(), 40);
    ASSERT_TRUE(Screenshot(device.get()));
    int orange = OrangePixels("screens/shot002.tga", width, height);
    EXPECT_EQ(width, kParticleShotWidth);
    EXPECT_EQ(height, kParticleShotHeight);
    EXPECT_GT(orange, 300) << "the particles show";
    EXPECT_LT(orange, kParticleShotWidth * kParticleShotHeight / 2) << "as sprites, not a filled screen";
}
