// Models drawn on the real OpenGL device in a window (under Xvfb in the test run): a model written by the
// writer shows on the screen, its animation changes the picture, and one-sided faces show their front.
#include "engine/core/Log.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/Platform.h"
#include "platform/display/Window.h"
#include "platform/math/VectorMath.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "tests/support/engine/DeviceGlobals.h"
#include "tests/support/engine/GlTestDevice.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/writers/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kModelShotWidth = 256;
constexpr int kModelShotHeight = 192;
constexpr platform::Argb kBackground = 0xFF000000;

class ModelRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        platform::PresentParams params;
        ASSERT_NO_FATAL_FAILURE(
            OpenGlTestDevice("models", kModelShotWidth, kModelShotHeight, system, device, params));
        globals =
            std::make_unique<DeviceGlobals>(system.get(), device.get(), params, DeviceGlobals::Clock::Real);
        g_loadModelTextures = false;
    }
    void TearDown() override {
        model.reset();
        globals.reset();
        device.reset();
        system.reset();
        platform::InstallWindow(nullptr);
    }
    void Load(const std::string& description) {
        const std::string path = folder / "m.zk3";
        ASSERT_NO_FATAL_FAILURE(modeltest::WriteDescription(path, description));
        model = std::make_unique<Model>();
        model->SetPath(path.c_str());
        ASSERT_TRUE(model->ReadFile(path.c_str()));
    }
    // Draws every node of the model at a time, seen from eye, and reads the frame back.
    platform::FrameImage Draw(float time, const platform::Vec3& eye) {
        device->BeginScene();
        device->Clear(platform::kClearTarget | platform::kClearZBuffer, kBackground, 1, 0);
        globals->Cache().Reset();
        device->SetTransform(platform::TransformKind::View, platform::LookAtRH(eye, {0, 0, 0}, {0, 0, 1}));
        device->SetTransform(
            platform::TransformKind::Projection,
            platform::PerspectiveFovRH(0.8f, float(kModelShotWidth) / kModelShotHeight, 10, 10000));
        platform::Light light;
        light.type = platform::LightType::Directional;
        light.diffuse = {1, 1, 1, 1};
        light.ambient = {0.4f, 0.4f, 0.4f, 1};
        light.direction = {-0.3f, 0.5f, -0.8f};
        device->SetLight(0, light);
        device->LightEnable(0, true);
        device->SetRenderState(platform::RenderState::Ambient, 0xFF606060);
        device->SetRenderState(platform::RenderState::ZEnable, 1);
        for (int i = 0; i < model->GetNodeCount(); ++i) {
            NodeState state;
            float scale;
            model->GetNodeWorldMatrixAt(i, state.world, scale, time, 0);
            state.sphereCentre = platform::TransformPoint(
                model->GetNode(i) ? model->GetNode(i)->sphereCentre : platform::Vec3{}, state.world);
            model->RenderNode(i, &state, false);
        }
        device->EndScene();
        device->Present();
        platform::FrameImage image;
        EXPECT_TRUE(device->GetFrontBufferData(image));
        return image;
    }
    static int LitPixels(const platform::FrameImage& image) {
        int lit = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                lit += (image.Pixel(x, y) & 0xFFFFFF) != 0;
        return lit;
    }
    static int DifferentPixels(const platform::FrameImage& a, const platform::FrameImage& b) {
        int n = 0;
        for (int y = 0; y < a.height && y < b.height; ++y)
            for (int x = 0; x < a.width && x < b.width; ++x)
                n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
        return n;
    }

    TempFolder folder;
    std::unique_ptr<platform::sdl::GlGraphicsSystem> system;
    std::unique_ptr<platform::GraphicsDevice> device;
    std::unique_ptr<DeviceGlobals> globals;
    std::unique_ptr<Model> model;
};

TEST_F(ModelRenderTest, AWrittenModelShowsAndItsAnimationMovesIt) {
    Load(R"(
time 0 4
material 1 diffuse 1 1 1
node root
key 0 0 0 0 0 0 0 1 1
node body parent root mesh 1
box 0 0 0 600 300 200 0xFF3CB44B
node flap parent root mesh 1
turn 0 0 150 100 1 0 0 0 1
turn 4 0 150 100 1 0 0 -90 1
box 0 0 150 500 20 300 0xFFFF8C00
)");
    const platform::FrameImage start = Draw(0, {1500, -2500, 1200});
    const platform::FrameImage end = Draw(4, {1500, -2500, 1200});
    const int lit = LitPixels(start);
    EXPECT_GT(lit, kModelShotWidth * kModelShotHeight / 50) << "the model covers part of the frame";
    EXPECT_LT(lit, kModelShotWidth * kModelShotHeight) << "and not all of it";
    EXPECT_GT(DifferentPixels(start, end), 200) << "the flap moved";
    const platform::FrameImage again = Draw(0, {1500, -2500, 1200});
    EXPECT_EQ(DifferentPixels(start, again), 0);
}

TEST_F(ModelRenderTest, OneSidedFacesShowOnlyTheirFront) {
    // A single triangle, counter-clockwise seen from -y (the file's convention for a front face).
    Load(R"(
material 1 diffuse 1 1 1 emissive
node tri mesh 1
triangle -300 0 -200 300 0 -200 0 0 300 0xFFFFFFFF
)");
    EXPECT_GT(LitPixels(Draw(0, {0, -2000, 0})), kModelShotWidth * kModelShotHeight / 40)
        << "seen from the front";
    EXPECT_EQ(LitPixels(Draw(0, {0, 2000, 0})), 0) << "seen from behind";
}

} // namespace
