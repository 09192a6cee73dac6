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
#include "platform/VectorMath.h"
#include "platform/Window.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "tests/gl/GlTestDevice.h"
#include "tools/particles/ParticleFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace particles;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

// A white 64 x 64 texture with a round alpha spot, as a 32-bit TGA (rows bottom first).
std::vector<uint8_t> SpotTexture() {
    const int size = 64;
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = size;
    bytes[14] = size;
    bytes[16] = 32;
    bytes[17] = 8;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            bool inside = dx * dx + dy * dy < 0.8f;
            bytes.insert(bytes.end(), {255, 255, 255, static_cast<uint8_t>(inside ? 255 : 0)});
        }
    }
    return bytes;
}

class ParticleRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        char pattern[] = "/tmp/korvane-particlegl-XXXXXX";
        root = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        platform::PresentParams params;
        ASSERT_NO_FATAL_FAILURE(OpenGlTestDevice("particles", kWidth, kHeight, system, device, params));
        g_d3d = system.get();
        g_adapter = 0;
        g_device = device.get();
        g_presentParams = params;
        g_screenWidth = kWidth;
        g_screenHeight = kHeight;
        cache = std::make_unique<RenderStateCache>(device.get());
        g_renderStateCache = cache.get();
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
        g_renderStateCache = nullptr;
        cache.reset();
        g_device = nullptr;
        g_d3d = nullptr;
        device.reset();
        system.reset();
        platform::InstallWindow(nullptr);
        if (!root.empty()) {
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(root);
        }
    }
    // Pixels of the screenshot file whose red channel is strong and blue weak (the particles' orange).
    static int OrangePixels(const std::string& path, int& width, int& height) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (file.size() < 54 || file[0] != 'B' || file[1] != 'M')
            return -1;
        width = file[18] | file[19] << 8;
        height = file[22] | file[23] << 8;
        int rowBytes = (width * 3 + 3) & ~3;
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = file.data() + 54 + y * rowBytes + x * 3;
                if (p[2] > 150 && p[1] > 60 && p[0] < 60)
                    ++count;
            }
        }
        return count;
    }

    std::string root;
    std::filesystem::path previous;
    std::unique_ptr<platform::sdl::GlGraphicsSystem> system;
    std::unique_ptr<platform::GraphicsDevice> device;
    std::unique_ptr<RenderStateCache> cache;
    std::unique_ptr<Engine> engine;
};

} // namespace

TEST_F(ParticleRenderTest, ARunningSystemShowsInTheScreenshot) {
    // The engine's text manager needs its font.
    std::filesystem::copy_file(std::string(KORVANE_GAME_DIR) + "/DebugFont.tga", "DebugFont.tga");
    std::filesystem::create_directory("Particles");
    std::vector<uint8_t> texture = SpotTexture();
    std::ofstream("Particles/Spot.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(texture.data()), static_cast<std::streamsize>(texture.size()));
    DefinitionSpec fountain{"Fountain", "Particles\\Spot.tga", "", 0, 0, false, 1, {}};
    fountain.Set(kTiltX, Constant(40)).Set(kTiltY, Constant(40)).Set(kSpeed, Constant(60));
    fountain.Set(kLife, Constant(3)).Set(kRate, Constant(60)).Set(kGravity, Constant(20));
    fountain.Set(kSize, Constant(12)).Set(kAlpha, Constant(1)).Set(kRed, Constant(255));
    fountain.Set(kGreen, Constant(140)).Set(kBlue, Constant(0));
    std::vector<uint8_t> bytes = WriteParticleFile({fountain});
    std::ofstream("particle.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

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
    ParticleSystem* system = particles->StartSystem(def);
    ASSERT_NE(system, nullptr);
    system->matrix = platform::Translation(0, 0, 0);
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
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_GT(orange, 300) << "the particles show";
    EXPECT_LT(orange, kWidth * kHeight / 2) << "as sprites, not a filled screen";
}
