// Cameras: projection and view, the frustum against what the projection shows, screen projection, the
// activation slot, the chase camera's orbit.
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/input/InputLayer.h"
#include "engine/math/MathUtil.h"
#include "engine/render/ChaseCam.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingDevice.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/math/VectorMath.h"

#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Vec3;

namespace {

struct CameraTest : ::testing::Test {
    void SetUp() override {
        g_screenWidth = 640;
        g_screenHeight = 480;
        g_engine = &engine;
    }
    void TearDown() override {
        g_engine->SetCamera(nullptr);
        g_engine = nullptr;
    }
    // The world point that the projection puts at clip (x, y, z).
    static Vec3 Unproject(const Camera& camera, float x, float y, float z) {
        platform::Matrix viewProjection = camera.GetView() * camera.GetProjection();
        platform::Matrix inverse;
        EXPECT_TRUE(platform::Invert(viewProjection, inverse));
        return platform::TransformPoint({x, y, z}, inverse);
    }
    WorkFolder home;
    Engine engine;
};

class ActivationCamera : public Camera {
public:
    void OnActivate(bool active) override { calls.push_back(active); }
    std::vector<bool> calls;
};

} // namespace

TEST_F(CameraTest, ApplySetsTheProjectionFor640By480) {
    ScopedRecordingDevice recording(640, 480);
    platform::headless::RecordingDevice& device = recording.Device();
    Camera camera;
    EXPECT_EQ(camera.GetNear(), 24.0f);
    EXPECT_EQ(camera.GetFar(), 40000.0f);
    camera.Apply();
    const platform::Matrix& p = device.GetTransform(platform::TransformKind::Projection);
    float c = 1.0f / std::tan(kPi / 8);
    EXPECT_NEAR(p.m[0][0], c / (640.0f / 480.0f), 1e-5f);
    EXPECT_NEAR(p.m[1][1], c, 1e-5f);
    EXPECT_NEAR(p.m[2][2], 40000.0f / (24.0f - 40000.0f), 1e-6f);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_NEAR(p.m[3][2], 24.0f * 40000.0f / (24.0f - 40000.0f), 1e-3f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // The default view looks along +Y with Z up: (0, 100, 0) is 100 in front.
    EXPECT_NEAR(camera.ViewDepth({0, 100, 0}), -100.0f, 1e-4f);
    const platform::Matrix& v = device.GetTransform(platform::TransformKind::View);
    EXPECT_NEAR(platform::TransformPoint({0, 100, 0}, v).z, -100.0f, 1e-4f);
    g_screenHeight = 0;
    EXPECT_EQ(Camera::ScreenAspect(), 1.0f);
}

TEST_F(CameraTest, WorldToScreenInFrontAndBehind) {
    Camera camera;
    camera.SetEye({0, 0, 0});
    camera.SetAt({0, 1, 0});
    camera.Apply();
    struct Case {
        Vec3 point;
        bool result;
        int x, y;
    } cases[] = {
        {{0, 1000, 0}, true, 320, 240},    {{0, -1000, 0}, false, 0, 0}, // behind
        {{0, 10, 0}, false, 0, 0},                                       // nearer than the near plane
        {{0, 50000, 0}, false, 0, 0},                                    // beyond the far plane
        {{-1e4f, 1000, 0}, false, -1, -1},                               // in front but far off to the left
    };
    for (const Case& c : cases) {
        int x = 7, y = 7;
        EXPECT_EQ(camera.WorldToScreen(c.point, x, y), c.result);
        if (c.x >= 0) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_LT(x, 0);
        }
    }
    // Right and up on the screen are +x and -y in pixels.
    int x, y;
    ASSERT_TRUE(camera.WorldToScreen({100, 1000, 100}, x, y));
    EXPECT_GT(x, 320);
    EXPECT_LT(y, 240);
}

TEST_F(CameraTest, SpheresAndBoxesAgainstTheFrustum) {
    Camera camera;
    camera.Apply();
    camera.UpdateFrustum();
    struct Case {
        Vec3 centre;
        float radius;
        bool visible;
        const char* what;
    } cases[] = {
        {{0, 1000, 0}, 0, true, "ahead"},
        {{0, -1000, 0}, 10, false, "behind"},
        {{0, 0, 0}, 30, true, "straddling the near plane"},
        {{0, 12, 0}, 5, false, "between the eye and the near plane"},
        {{0, 41000, 0}, 500, false, "beyond the far plane"},
        {{0, 41000, 0}, 1500, true, "straddling the far plane"},
        {{5000, 1000, 0}, 100, false, "far to the right"},
        {{5000, 1000, 0}, 5000, true, "large enough to reach in"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera.IsSphereVisible(c.centre, c.radius * c.radius), c.visible) << c.what;
    }
    EXPECT_TRUE(camera.IsBoxVisible(-10, 990, -10, 10, 1010, 10));
    EXPECT_FALSE(camera.IsBoxVisible(-10, -1010, -10, 10, -990, 10));
    // A box whose corners lie outside different planes, while the box crosses the view, is visible.
    EXPECT_TRUE(camera.IsBoxVisible(-5000, 1000, -5000, 5000, 1001, 5000));
}

// A camera whose up vector is the world's Z while it looks down steeply: the frustum must match the
// projection, so points just inside the image edges stay visible and points just outside do not.
TEST_F(CameraTest, PitchedChaseCamFrustumMatchesTheImage) {
    for (float pitch : {1.0f, -0.3f, -1.0f}) {
        ChaseCam camera;
        camera.SetCenter(100, 200, 0);
        camera.SetRadius(500, 2000);
        camera.SetPitchFactor(pitch);
        camera.SetYaw(30);
        camera.Update(0);
        camera.Apply();
        camera.UpdateFrustum();
        for (float depth : {0.5f, 0.9f, 0.999f}) {
            for (float edge : {-0.98f, 0.98f}) {
                for (float other : {-0.98f, 0.0f, 0.98f}) {
                    Vec3 insideX = Unproject(camera, edge, other, depth);
                    Vec3 insideY = Unproject(camera, other, edge, depth);
                    EXPECT_TRUE(camera.IsSphereVisible(insideX, 0)) << pitch << " " << edge << " " << other;
                    EXPECT_TRUE(camera.IsSphereVisible(insideY, 0)) << pitch << " " << other << " " << edge;
                    int x, y;
                    EXPECT_TRUE(camera.WorldToScreen(insideX, x, y));
                    Vec3 outsideX = Unproject(camera, edge * 1.04f, other, depth);
                    Vec3 outsideY = Unproject(camera, other, edge * 1.04f, depth);
                    EXPECT_FALSE(camera.IsSphereVisible(outsideX, 0)) << pitch << " " << edge << " " << other;
                    EXPECT_FALSE(camera.IsSphereVisible(outsideY, 0)) << pitch << " " << other << " " << edge;
                }
            }
        }
    }
}

TEST_F(CameraTest, LookingStraightDownKeepsAFrustum) {
    Camera camera;
    camera.SetEye({0, 0, 1000});
    camera.SetAt({0, 0, 0});
    camera.SetUp({0, 1, 0});
    camera.Apply();
    camera.UpdateFrustum();
    EXPECT_TRUE(camera.IsSphereVisible({0, 0, 0}, 0));
    EXPECT_TRUE(camera.IsSphereVisible({100, 100, 0}, 0));
    EXPECT_FALSE(camera.IsSphereVisible({0, 0, 2000}, 0));
    EXPECT_FALSE(camera.IsSphereVisible({5000, 0, 0}, 0));
}

TEST_F(CameraTest, MoveAndRotate) {
    Camera camera;
    camera.Move(10, 20, 30);
    EXPECT_EQ(camera.GetEye(), (Vec3{10, 20, 30}));
    EXPECT_EQ(camera.GetAt(), (Vec3{10, 21, 30}));
    camera.ResetView();
    // A quarter turn about Z takes the look-at point from +Y to -X; about X (turning by -a) from +Y to -Z.
    camera.Rotate(0, kPi / 2, 0);
    EXPECT_NEAR(camera.GetAt().x, -1.0f, 1e-6f);
    camera.ResetView();
    camera.Rotate(kPi / 2, 0, 0);
    EXPECT_NEAR(camera.GetAt().z, -1.0f, 1e-6f);
    EXPECT_NEAR(camera.GetUp().y, 1.0f, 1e-6f);
}

TEST_F(CameraTest, ActivationSlotAndDestruction) {
    ActivationCamera a, b;
    engine.SetCamera(&a);
    engine.SetCamera(&b);
    engine.SetCamera(&b);
    engine.SetCamera(nullptr);
    EXPECT_EQ(a.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.calls, (std::vector<bool>{true, false, true, false}));
    {
        Camera temporary;
        engine.SetCamera(&temporary);
    }
    EXPECT_EQ(engine.GetCamera(), nullptr);
}

TEST_F(CameraTest, ChaseCamOrbitsAndClampsItsPitch) {
    platform::headless::ScriptedInput input;
    platform::SetInputSystem(&input);
    InputLayer layer;
    ASSERT_FALSE(layer.Init(false).Failed());
    layer.Poll();
    g_inputLayer = &layer;

    ChaseCam camera;
    camera.SetCenter(10, 20, 30);
    camera.SetRadius(100, 50);
    camera.Update(0.1f);
    EXPECT_NEAR(camera.GetEye().x, 10.0f, 1e-4f);
    EXPECT_NEAR(camera.GetEye().y, 120.0f, 1e-4f);
    EXPECT_NEAR(camera.GetEye().z, 30.0f - 0.3f * 50.0f, 1e-4f);
    EXPECT_EQ(camera.GetAt(), (Vec3{10, 20, 30}));

    // 180 counts of x at the default mouse speed are 360 units: 90 degrees of yaw.
    input.MoveMouse(180, 0);
    layer.Poll();
    camera.Update(0.1f);
    EXPECT_NEAR(camera.GetYaw(), 90.0f, 1e-3f);
    EXPECT_NEAR(camera.GetEye().x, 110.0f, 1e-3f);
    for (int dy : {100000, -100000}) {
        input.MoveMouse(0, dy);
        layer.Poll();
        camera.Update(0.1f);
        EXPECT_EQ(camera.GetPitchFactor(), dy > 0 ? 1.0f : -1.0f);
    }
    // While a dialog has the input the camera does not turn.
    engine.SetUIActive(true);
    input.MoveMouse(180, 0);
    layer.Poll();
    camera.Update(0.1f);
    EXPECT_NEAR(camera.GetYaw(), 90.0f, 1e-3f);
    engine.SetUIActive(false);

    g_inputLayer = nullptr;
    platform::SetInputSystem(nullptr);
}
