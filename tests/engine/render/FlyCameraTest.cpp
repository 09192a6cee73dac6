// The fly camera's steering and the viewer's grid lines.
#include "engine/render/FlyCamera.h"

#include "engine/core/Engine.h"
#include "engine/input/InputLayer.h"
#include "engine/render/GridLines.h"
#include "engine/render/RenderItem.h"
#include "engine/render/SphereMarker.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingDevice.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/headless/TestClock.h"
#include "platform/math/VectorMath.h"

#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using platform::Vec3;

namespace {

class KeyRecorder : public SceneNode {
public:
    void OnKey(int, bool) override { ++keys; }
    int keys = 0;
};

struct FlyCameraTest : ::testing::Test {
    void SetUp() override {
        platform::headless::InstallTestClock(1000);
        platform::SetInputSystem(&input);
        ASSERT_FALSE(layer.Init(false).Failed());
        layer.Poll();
        g_inputLayer = &layer;
        g_engine = &engine;
        engine.ResetFrameClock();
        camera = new FlyCamera;
        engine.AddChild(camera);
    }
    void TearDown() override {
        engine.Shutdown();
        g_engine = nullptr;
        g_inputLayer = nullptr;
        platform::SetInputSystem(nullptr);
        platform::headless::RemoveTestClock();
    }
    // One frame of ms milliseconds with the keys given held.
    void Frame(uint32_t ms, std::initializer_list<uint8_t> keys = {}, int mouseX = 0, int mouseY = 0) {
        for (uint8_t key : keys) {
            input.PressKey(key);
        }
        if (mouseX || mouseY) {
            input.MoveMouse(mouseX, mouseY);
        }
        layer.Poll();
        platform::headless::AdvanceTestTime(ms);
        engine.Frame();
        for (uint8_t key : keys) {
            input.ReleaseKey(key);
        }
        layer.Poll();
    }
    static void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }

    WorkFolder home;
    platform::headless::ScriptedInput input;
    InputLayer layer;
    Engine engine;
    FlyCamera* camera = nullptr;
};

} // namespace

TEST_F(FlyCameraTest, StartsWithItsOwnNearPlaneAndAnInactiveMarker) {
    EXPECT_EQ(camera->GetNear(), 240.0f);
    EXPECT_EQ(camera->GetSpeed(), 200.0f);
    ASSERT_NE(camera->GetMarker(), nullptr);
    EXPECT_FALSE(camera->GetMarker()->IsActive());
    EXPECT_EQ(camera->GetMarker()->GetParent(), camera);
}

TEST_F(FlyCameraTest, KeysMoveByTheRealFrameTime) {
    struct Case {
        std::initializer_list<uint8_t> keys;
        Vec3 moved;
        const char* what;
    } cases[] = {
        {{FlyCamera::kKeyW}, {0, 20, 0}, "forward"},
        {{FlyCamera::kKeyS}, {0, -20, 0}, "back"},
        {{FlyCamera::kKeyA}, {-20, 0, 0}, "left"},
        {{FlyCamera::kKeyD}, {20, 0, 0}, "right"},
        {{FlyCamera::kKeyQ}, {0, 0, 20}, "up"},
        {{FlyCamera::kKeyZ}, {0, 0, -20}, "down"},
        {{FlyCamera::kKeyW, FlyCamera::kKeyLeftShift}, {0, 50, 0}, "shift: 2.5 times"},
        {{FlyCamera::kKeyW, FlyCamera::kKeyRightControl}, {0, 400, 0}, "control: 20 times"},
        {{FlyCamera::kKeyW, FlyCamera::kKeyRightShift, FlyCamera::kKeyLeftControl}, {0, 1000, 0}, "both: 50"},
        {{FlyCamera::kKeyW, FlyCamera::kKeyD}, {20, 20, 0}, "two keys"},
    };
    engine.SetTimeScale(0.25f); // movement follows the real time, not the game time
    for (const auto& c : cases) {
        camera->SetPose(0, 0, 0);
        camera->SetAt({0, 1, 0});
        Frame(100, c.keys);
        ExpectNear(camera->GetPosition(), c.moved);
        ExpectNear(camera->GetAt(), c.moved + Vec3{0, 1, 0});
    }
}

TEST_F(FlyCameraTest, MouseTurnsAndPitchCanBeInverted) {
    camera->SetAt({0, 1, 0});
    // 90 counts at the default mouse speed are 180 units: -90 degrees about Z turns +Y to +X.
    Frame(16, {}, 90, 0);
    ExpectNear(camera->GetAt(), {1, 0, 0});
    ExpectNear(camera->GetUp(), {0, 0, 1});
    // Mouse down (positive y) looks down; with the pitch inverted the same movement looks up.
    Frame(16, {}, 0, 10);
    EXPECT_LT(camera->GetAt().z, 0.0f);
    camera->OnKey(FlyCamera::kKeyI, true);
    EXPECT_TRUE(camera->IsPitchInverted());
    camera->SetAt({1, 0, 0});
    Frame(16, {}, 0, 10);
    EXPECT_GT(camera->GetAt().z, 0.0f);
    // The up vector stays square to the view.
    EXPECT_NEAR(platform::Dot(camera->GetUp(), camera->GetAt() - camera->GetEye()), 0.0f, 1e-5f);
    // Mouse look does not slow down with the time scale.
    camera->SetAt({0, 1, 0});
    engine.SetTimeScale(0.5f);
    Frame(16, {}, 90, 0);
    ExpectNear(camera->GetAt(), {1, 0, 0});
}

TEST_F(FlyCameraTest, StraightUpOrDownBecomesLevel) {
    for (float z : {1.0f, -1.0f}) {
        camera->SetPose(5, 5, 5);
        camera->SetAt({5, 5, 5 + z});
        Frame(16);
        ExpectNear(camera->GetAt(), {5, 6, 5});
    }
    // The look-at point on the eye itself has no direction either.
    camera->SetPose(1, 1, 1);
    camera->SetAt({1, 1, 1});
    Frame(16);
    ExpectNear(camera->GetAt(), {1, 2, 1});
}

TEST_F(FlyCameraTest, ADialogStopsMovementButTheEyeFollows) {
    camera->SetAt({0, 1, 0});
    engine.SetUIActive(true);
    camera->SetPose(7, 8, 9);
    Frame(100, {FlyCamera::kKeyW}, 50, 50);
    EXPECT_EQ(camera->GetPosition(), (Vec3{7, 8, 9}));
    EXPECT_EQ(camera->GetEye(), (Vec3{7, 8, 9}));
    camera->OnKey(FlyCamera::kKeyI, true);
    EXPECT_FALSE(camera->IsPitchInverted());
    engine.SetUIActive(false);
}

TEST_F(FlyCameraTest, KeysAreNotPassedOn) {
    auto* child = new KeyRecorder;
    camera->AddChild(child);
    camera->OnKey(FlyCamera::kKeyI, true);
    camera->OnKey(FlyCamera::kKeyI, false);
    camera->OnKey(FlyCamera::kKeyW, true);
    EXPECT_EQ(child->keys, 0);
    EXPECT_TRUE(camera->IsPitchInverted());
}

namespace {

struct GridLinesTest : ::testing::Test {
    void SetUp() override { g_engine = &engine; }
    void TearDown() override {
        grid.reset();
        engine.Shutdown();
        g_engine = nullptr;
    }
    Vec3 VertexOf(int i) const {
        auto* buffer = static_cast<platform::headless::RecordingBuffer*>(grid->GetVertexBuffer());
        Vec3 v;
        std::memcpy(&v.x, buffer->Bytes().data() + i * 16, 12);
        return v;
    }
    uint16_t IndexOf(int i) const {
        auto* buffer = static_cast<platform::headless::RecordingIndexBuffer*>(grid->GetIndexBuffer());
        uint16_t v;
        std::memcpy(&v, buffer->Bytes().data() + i * 2, 2);
        return v;
    }
    WorkFolder home;
    ScopedRecordingDevice recording{64, 48};
    platform::headless::RecordingDevice& device = recording.Device();
    Engine engine;
    std::unique_ptr<GridLines> grid = std::make_unique<GridLines>();
};

} // namespace

TEST_F(GridLinesTest, LinePatternAndCounts) {
    ASSERT_TRUE(grid->Build(-5000, 5000, -5000, 5000, 50, 0xFF808080));
    EXPECT_EQ(grid->GetLinesX(), 201);
    EXPECT_EQ(grid->GetLinesY(), 201);
    // Family one: (min x + i spacing, max y) to (min x + i spacing, min y).
    EXPECT_EQ(VertexOf(0), (Vec3{-5000, 5000, 0}));
    EXPECT_EQ(VertexOf(200), (Vec3{5000, 5000, 0}));
    EXPECT_EQ(VertexOf(201), (Vec3{-5000, -5000, 0}));
    // Family two: (max x, min y + i spacing) to (min x, min y + i spacing).
    EXPECT_EQ(VertexOf(402 + 3), (Vec3{5000, -4850, 0}));
    EXPECT_EQ(VertexOf(402 + 201 + 3), (Vec3{-5000, -4850, 0}));
    EXPECT_EQ(IndexOf(2 * 7), 7);
    EXPECT_EQ(IndexOf(2 * 7 + 1), 201 + 7);
    EXPECT_EQ(IndexOf(2 * (201 + 5)), 402 + 5);
    EXPECT_EQ(IndexOf(2 * (201 + 5) + 1), 402 + 201 + 5);
    ASSERT_EQ(engine.GetDrawList().Count(), 1u);
    EXPECT_EQ(engine.GetDrawList()[0]->mode, kRenderOpaque);
    device.ClearCalls();
    EXPECT_EQ(grid->Render(nullptr), 402);
    auto draws = device.CallTexts(platform::headless::CallKind::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive LineList 0 804 0 402");
}

TEST_F(GridLinesTest, EdgeCasesOfBuild) {
    struct Case {
        float minX, maxX, minY, maxY, spacing;
        bool ok;
        int linesX, linesY;
        const char* what;
    } cases[] = {
        {-100, 100, -50, 50, 0, true, 1, 1, "spacing 0: one line of each"},
        {0, 0, 0, 0, 10, true, 1, 1, "a point"},
        {0, 95, 0, 10, 10, true, 10, 2, "a partial last step is left out"},
        {100, -100, 0, 10, 10, false, 0, 0, "max x below min x"},
        {0, 10, 10, 0, 10, false, 0, 0, "max y below min y"},
        {0, 10, 0, 10, -1, false, 0, 0, "negative spacing"},
        {-5000, 5000, -5000, 5000, 0.25f, false, 0, 0, "more lines than 16-bit indices reach"},
        {0, 1e30f, 0, 1, 1, false, 0, 0, "a count beyond an int"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid->Build(c.minX, c.maxX, c.minY, c.maxY, c.spacing, 0xFFFFFFFF), c.ok) << c.what;
        EXPECT_EQ(grid->GetLinesX(), c.linesX) << c.what;
        EXPECT_EQ(grid->GetLinesY(), c.linesY) << c.what;
        EXPECT_EQ(engine.GetDrawList().Count(), c.ok ? 1u : 0u) << c.what;
    }
    // The largest grid that fits: 32768 lines, vertices 0..65535.
    EXPECT_TRUE(grid->Build(0, 16383, 0, 16383, 1, 0xFFFFFFFF));
    EXPECT_EQ(grid->GetLinesX() + grid->GetLinesY(), 32768);
}
