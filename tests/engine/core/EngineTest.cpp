// Engine: the frame clock with the 0.2 s clamp, pause and time scale, mouse scaling and camera tracking.
#include "engine/core/Engine.h"
#include "platform/headless/TestClock.h"

#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingEngine : public Engine {
public:
    // The managers Init makes are children, which go with the engine here as they do at shutdown.
    ~RecordingEngine() override { DeleteChildren(); }
    void Update(float dt) override {
        updates.push_back(dt);
        Engine::Update(dt);
    }
    std::vector<float> updates;
};

struct EngineTest : ::testing::Test {
    void SetUp() override {
        platform::headless::InstallTestClock(1000);
        home.CopyFontTextures();
    }
    void TearDown() override { platform::headless::RemoveTestClock(); }
    WorkFolder home;
};

TEST_F(EngineTest, FrameClampsRealTimeAndScalesGameTime) {
    struct Step {
        uint32_t advanceMs;
        bool paused;
        float scale;
        float realDt;
        float gameDt;
    };
    const Step steps[] = {
        {100, false, 1.0f, 0.1f, 0.1f}, {5000, false, 1.0f, 0.2f, 0.2f}, // after a long load only 0.2 s pass
        {200, false, 1.0f, 0.2f, 0.2f}, {199, false, 1.0f, 0.199f, 0.199f}, {100, false, 0.5f, 0.1f, 0.05f},
        {100, true, 0.5f, 0.1f, 0.0f},  {0, false, 1.0f, 0.0f, 0.0f},       {300, false, 2.0f, 0.2f, 0.4f},
    };
    RecordingEngine engine;
    ASSERT_TRUE(engine.Init());
    float realTime = 0, gameTime = 0;
    for (const Step& s : steps) {
        engine.SetPaused(s.paused);
        engine.SetTimeScale(s.scale);
        platform::headless::AdvanceTestTime(s.advanceMs);
        engine.Frame();
        realTime += s.realDt;
        gameTime += s.gameDt;
        EXPECT_NEAR(engine.GetRealDt(), s.realDt, 1e-6) << s.advanceMs;
        EXPECT_NEAR(engine.GetGameDt(), s.gameDt, 1e-6) << s.advanceMs;
        ASSERT_FALSE(engine.updates.empty());
        EXPECT_NEAR(engine.updates.back(), s.gameDt, 1e-6);
        EXPECT_NEAR(engine.GetRealTime(), realTime, 1e-5);
        EXPECT_NEAR(engine.GetGameTime(), gameTime, 1e-5);
    }
    EXPECT_EQ(engine.updates.size(), std::size(steps));
}

TEST_F(EngineTest, InitResetsClocksPauseScaleAndCamera) {
    RecordingEngine engine;
    engine.Init();
    engine.SetPaused(true);
    engine.SetTimeScale(3);
    platform::headless::AdvanceTestTime(50);
    engine.Frame();
    platform::headless::AdvanceTestTime(10000);
    engine.Init();
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_EQ(engine.GetTimeScale(), 1.0f);
    EXPECT_EQ(engine.GetGameTime(), 0);
    EXPECT_EQ(engine.GetRealTime(), 0);
    EXPECT_EQ(engine.GetCamera(), nullptr);
    platform::headless::AdvanceTestTime(40);
    engine.Frame();
    EXPECT_NEAR(engine.GetRealDt(), 0.04f, 1e-6); // measured from Init, not from the earlier frame
}

TEST_F(EngineTest, ResetFrameClockDropsTheLoadingTime) {
    RecordingEngine engine;
    engine.Init();
    platform::headless::AdvanceTestTime(150);
    engine.ResetFrameClock();
    platform::headless::AdvanceTestTime(20);
    engine.Frame();
    EXPECT_NEAR(engine.GetRealDt(), 0.02f, 1e-6);
}

TEST_F(EngineTest, MouseAxesFollowTimeScaleAndMouseSpeed) {
    RecordingEngine engine;
    engine.Init();
    EXPECT_FLOAT_EQ(engine.ScaleMouseAxis(1), 2.0f);
    EXPECT_FLOAT_EQ(engine.ScaleMouseAxis(-3), -6.0f);
    engine.SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(engine.ScaleMouseAxis(1), 1.0f);
    g_mouseSpeed = 10;
    EXPECT_FLOAT_EQ(engine.ScaleMouseAxis(10), 1.0f);
    g_mouseSpeed = 100;
}

TEST_F(EngineTest, CameraVelocity) {
    RecordingEngine engine;
    engine.Init();
    platform::headless::AdvanceTestTime(100);
    engine.Frame();
    engine.TrackCameraEye({1, 2, 3}); // first frame after a change only records the eye
    EXPECT_EQ(engine.GetCameraVelocity(), (platform::Vec3{0, 0, 0}));
    platform::headless::AdvanceTestTime(100);
    engine.Frame();
    engine.TrackCameraEye({2, 4, 3});
    platform::Vec3 v = engine.GetCameraVelocity();
    EXPECT_NEAR(v.x, 10, 1e-4);
    EXPECT_NEAR(v.y, 20, 1e-4);
    EXPECT_NEAR(v.z, 0, 1e-4);

    // While paused no game time passes: the velocity is the plain eye difference.
    engine.SetPaused(true);
    platform::headless::AdvanceTestTime(100);
    engine.Frame();
    engine.TrackCameraEye({5, 4, 3});
    EXPECT_EQ(engine.GetCameraVelocity(), (platform::Vec3{3, 0, 0}));

    // A camera change forgets the velocity and the previous eye.
    engine.SetCamera(nullptr);
    EXPECT_EQ(engine.GetCameraVelocity(), (platform::Vec3{0, 0, 0}));
    engine.TrackCameraEye({100, 100, 100});
    EXPECT_EQ(engine.GetCameraVelocity(), (platform::Vec3{0, 0, 0}));
}

TEST_F(EngineTest, ShutdownDeletesEveryChild) {
    static int destroyed = 0;
    struct Child : SceneNode {
        ~Child() override { ++destroyed; }
    };
    destroyed = 0;
    RecordingEngine engine;
    engine.Init();
    engine.AddChild(new Child);
    SceneNode* second = new Child;
    engine.AddChild(second);
    second->AddChild(new Child);
    engine.Shutdown();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(engine.GetFirstChild(), nullptr);
}

} // namespace
