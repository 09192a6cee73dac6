// Particle systems: loading definitions, emission by distance, ageing, recycling, ending, the frame
// rectangles, the draw items and the bounds on bad data.
#include "engine/particles/ParticleManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsTable.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"
#include "tools/make_particles/ParticleFileWriter.h"

#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace particles;
using platform::Vec3;

namespace {

// A long-lived particle at a fixed rate: nothing dies during a test.
DefinitionSpec Steady(const std::string& name, float rate, float emitterLife = 0) {
    DefinitionSpec d{name, "", "", 0, emitterLife, false, 1, {}};
    d.Set(kLife, Constant(1000)).Set(kRate, Constant(rate)).Set(kSize, Constant(10));
    return d;
}

class ParticleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_screenWidth = 640;
        g_screenHeight = 480;
        g_maxParticles = 512;
        g_engine = &engine;
        platform::GameSeed(7);
        manager.Init();
    }
    void TearDown() override {
        manager.StopAll();
        engine.SetCamera(nullptr);
        g_engine = nullptr;
        g_maxParticles = 256;
    }
    void UseCamera() {
        engine.SetCamera(&camera);
        camera.Apply();
        camera.UpdateFrustum();
    }
    // Runs the manager for seconds in steps of dt.
    void Run(float seconds, float dt = 0.01f) {
        int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) {
            manager.Update(dt);
        }
    }
    // A definition built in memory from the same description the file writer takes.
    ParticleSystemDef* Define(const DefinitionSpec& spec) {
        ParticleSystemDef* def = manager.NewDefinition();
        def->name = spec.name;
        def->startDelay = spec.startDelay;
        def->emitterLife = spec.emitterLife;
        def->additive = spec.additive;
        def->frameCount = spec.frameCount;
        for (size_t i = 0; i < spec.curves.size(); ++i) {
            std::vector<KeyframeCurve::Key> keys;
            for (const auto& [time, value] : spec.curves[i].keys) {
                keys.push_back({time, value});
            }
            def->curves[i].SetKeys(keys, spec.curves[i].linear);
        }
        return def;
    }
    // True when some live particle has an age within tolerance of age.
    bool HasAge(float age, float tolerance) const {
        for (int i = 0; i < manager.GetLiveCount(); ++i) {
            if (std::fabs(manager.GetParticle(i).age - age) <= tolerance) {
                return true;
            }
        }
        return false;
    }

    WorkFolder home;
    LogCapture logCapture;
    Engine engine;
    Camera camera; // at the origin, looking along +Y
    ParticleManager manager;
};

} // namespace

TEST_F(ParticleManagerTest, LoadsAWrittenFileAndFindsTheLastOfAName) {
    DefinitionSpec first = Steady("Smoke", 1), second = Steady("smoke", 2), fire = Steady("Fire", 3);
    WriteBytes("particle.dat", WriteParticleFile({first, fire, second}));
    ASSERT_TRUE(manager.LoadDefinitions("particle.dat"));
    ASSERT_EQ(manager.GetDefinitions().size(), 3u);
    ParticleSystemDef* smoke = manager.FindDefinition("SMOKE");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->curves[kCurveRate].Evaluate(0), 2.0f);
    EXPECT_NE(manager.FindDefinition("fire"), nullptr);
    EXPECT_EQ(manager.FindDefinition("Rain"), nullptr);
    EXPECT_EQ(manager.FindDefinition(nullptr), nullptr);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ParticleManagerTest, BadFilesLeaveWhatWasReadAndAMalformedOneLogsOneLine) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool exists;
        size_t definitions;
        std::string line;
    };
    ParticleFileWriter bad;
    bad.PutHeader(ParticleFileWriter::kMagicFrames, 2);
    bad.PutDefinition(Steady("Kept", 1), true);
    DefinitionSpec frames = Steady("Frames", 1);
    frames.frameCount = 5;
    bad.PutDefinition(frames, true);
    Case cases[] = {
        {{}, false, 0, ""},
        {{1, 2, 3, 4, 0, 0, 0, 0}, true, 0, ""},
        {bad.Bytes(), true, 1, "missing.dat: record 2 (\"Frames\"): frame count 5 is not 1, 4, 16 or 64"},
    };
    for (const Case& c : cases) {
        LogLines().clear();
        std::remove("missing.dat");
        if (c.exists) {
            WriteBytes("missing.dat", c.bytes);
        }
        ParticleManager m;
        m.Init();
        EXPECT_FALSE(m.LoadDefinitions("missing.dat"));
        EXPECT_EQ(m.GetDefinitions().size(), c.definitions);
        if (c.line.empty()) {
            EXPECT_TRUE(LogLines().empty()) << "a missing file or another kind of file is no error";
        } else {
            ASSERT_EQ(LogLines().size(), 1u);
            EXPECT_EQ(LogLines()[0], c.line);
        }
    }
}

TEST_F(ParticleManagerTest, EmissionRateFollowsDistanceAndView) {
    struct Case {
        bool camera;
        Vec3 emitter;
        float perSecond;
        const char* what;
    } cases[] = {
        {true, {0, 30, 0}, 10.0f, "next to the camera"}, {true, {0, 10000, 0}, 7.5f, "10000 units ahead"},
        {true, {0, 39990, 0}, 5.0f, "at the far plane"}, {true, {0, -100, 0}, 1.5f, "behind the camera"},
        {false, {0, 10000, 0}, 10.0f, "no camera"},
    };
    for (const Case& c : cases) {
        manager.StopAll();
        manager.Update(0); // frees the ended slots
        engine.SetCamera(nullptr);
        if (c.camera) {
            UseCamera();
        }
        ParticleSystemDef* def = Define(Steady("Steady", 10));
        ParticleSystem* system = manager.StartSystem(def);
        ASSERT_NE(system, nullptr);
        system->matrix = platform::Translation(c.emitter.x, c.emitter.y, c.emitter.z);
        Run(20.0f);
        EXPECT_NEAR(manager.GetLiveCount(), c.perSecond * 20.0f, 1.5f) << c.what;
    }
}

TEST_F(ParticleManagerTest, AHugeRateEmitsAtMostAPoolPerUpdate) {
    g_maxParticles = 64;
    ParticleSystemDef* def = Define(Steady("Flood", 1e12f));
    manager.StartSystem(def);
    manager.Update(10.0f);
    EXPECT_EQ(manager.GetLiveCount(), 64);
    manager.Update(10.0f);
    EXPECT_EQ(manager.GetLiveCount(), 64);
    EXPECT_GE(manager.GetSystem(0).emission, 0.0f) << "the rest of the debt is dropped";
}

TEST_F(ParticleManagerTest, AShortEmitterEmitsOnItsFirstStepAndEndsOnTheNext) {
    ParticleSystemDef* def = Define(Steady("Burst", 100, 0.01f));
    ParticleSystem* system = manager.StartSystem(def);
    manager.Update(0.1f);
    EXPECT_EQ(system->age, 1.0f);
    int emitted = manager.GetLiveCount();
    EXPECT_GT(emitted, 0);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetLiveCount(), emitted);
    EXPECT_TRUE(system->ending);
    // Ended in this frame: a new system does not get the slot.
    ParticleSystem* next = manager.StartSystem(def);
    EXPECT_NE(next, system);
    manager.Update(0.1f);
    EXPECT_FALSE(system->active);
}

TEST_F(ParticleManagerTest, EndlessEmitterKeepsItsCurvesAtTimeZero) {
    DefinitionSpec spec = Steady("Endless", 10);
    spec.Set(kRate, Ramp(10, 0));
    ParticleSystemDef* def = Define(spec);
    ParticleSystem* system = manager.StartSystem(def);
    system->matrix = platform::Translation(5, 0, 0);
    Run(10.0f);
    EXPECT_EQ(system->age, 0.0f);
    EXPECT_NEAR(manager.GetLiveCount(), 100, 1.5f);
    EXPECT_EQ(system->emitterVelocity, (Vec3{0, 0, 0})) << "no emitter velocity for an endless emitter";
    manager.EndSystem(system);
    int live = manager.GetLiveCount();
    Run(1.0f);
    EXPECT_EQ(manager.GetLiveCount(), live) << "ending a system keeps its particles";
}

TEST_F(ParticleManagerTest, FullPoolRecyclesAnUnseenParticleFirst) {
    g_maxParticles = 32;
    // One particle every 0.01 s living 1000 s: ages 1e-5 apart.
    ParticleSystemDef* def = Define(Steady("Fill", 100));
    ParticleSystem* system = manager.StartSystem(def);
    Run(0.32f);
    ASSERT_EQ(manager.GetLiveCount(), 32);
    manager.EndSystem(system);
    manager.Update(0.01f);
    // Every item was drawn in the last frame except record 20's.
    for (int i = 0; i < 32; ++i) {
        manager.GetParticle(i).item->visible = i != 20;
    }
    float unseen = manager.GetParticle(20).age;
    float oldest = 0;
    for (int i = 0; i < 32; ++i) {
        oldest = std::max(oldest, manager.GetParticle(i).age);
    }
    ASSERT_NE(unseen, oldest);
    ParticleSystem* again = manager.StartSystem(def);
    manager.Update(0.001f); // one emission
    EXPECT_EQ(manager.GetLiveCount(), 32);
    EXPECT_FALSE(HasAge(unseen + 1e-6f, 3e-6f)) << "the unseen particle was replaced";
    EXPECT_TRUE(HasAge(oldest + 1e-6f, 3e-6f)) << "the oldest one is still there";
    // With every item seen, the longest-lived particle goes.
    for (int i = 0; i < 32; ++i) {
        manager.GetParticle(i).item->visible = 1;
    }
    manager.EndSystem(again);
    ParticleSystem* third = manager.StartSystem(def);
    manager.Update(0.001f);
    EXPECT_EQ(manager.GetLiveCount(), 32);
    EXPECT_NE(third, nullptr);
    EXPECT_FALSE(HasAge(oldest + 2e-6f, 3e-6f)) << "the oldest particle was replaced";
}

TEST_F(ParticleManagerTest, ParticlesMoveAgeAndFillTheirItems) {
    DefinitionSpec spec{"Ball", "", "", 0, 0, true, 4, {}};
    spec.Set(kSpeed, Constant(100))
        .Set(kLife, Constant(2))
        .Set(kRate, Constant(1))
        .Set(kGravity, Constant(10));
    spec.Set(kSize, Constant(8))
        .Set(kAlpha, Constant(0.5f))
        .Set(kRed, Constant(300))
        .Set(kGreen, Constant(20));
    spec.Set(kBlue, Constant(30)).Set(kFrame, Constant(3)).Set(kSpin, Constant(90));
    ParticleSystemDef* def = Define(spec);
    ParticleSystem* system = manager.StartSystem(def);
    system->matrix = platform::Translation(1, 2, 3);
    manager.Update(0.5f);
    ASSERT_EQ(manager.GetLiveCount(), 1);
    manager.EndSystem(system);
    const Particle& p = manager.GetParticle(0);
    // Emitted this step and moved by it: straight up at 100, less gravity.
    EXPECT_NEAR(p.velocity.z, 100 - 5, 1e-3f);
    EXPECT_NEAR(p.position.z, 3 + 0.5f * 95, 1e-3f);
    EXPECT_NEAR(p.age, 0.25f, 1e-5f);
    const RenderItem* item = p.item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mode, kRenderSprite);
    EXPECT_EQ(item->size, 8.0f);
    EXPECT_NEAR(item->radius, 8 * 1.4142f, 1e-4f);
    EXPECT_EQ(item->colour, 0x7F2C141Eu) << "alpha 127, red 300 keeps its low 8 bits";
    EXPECT_EQ(item->additive, 1);
    EXPECT_NEAR(item->rotation, 45 * 0.017453292f, 1e-4f);
    // Frame 3 of 4 is the bottom-right cell: texels 129..255.
    EXPECT_EQ(item->u0, 129.0f / 256);
    EXPECT_EQ(item->v0, 129.0f / 256);
    EXPECT_EQ(item->u1, 255.0f / 256);
    EXPECT_EQ(item->v1, 255.0f / 256);
    Run(2.0f, 0.5f);
    EXPECT_EQ(manager.GetLiveCount(), 0) << "aged out after its life";
}

TEST_F(ParticleManagerTest, FrameRectangles) {
    struct Case {
        int frames;
        float frame;
        float u0, v0, u1, v1;
    } cases[] = {
        {1, 0, 1, 1, 255, 255},      {4, 0, 1, 1, 127, 127},       {4, 1, 129, 1, 255, 127},
        {16, 5, 65, 65, 127, 127},   {64, 63, 225, 225, 255, 255}, {64, 9.9f, 33, 33, 63, 63},
        {4, 99, 129, 129, 255, 255}, {4, -3, 1, 1, 127, 127},
    };
    for (const Case& c : cases) {
        float u0, v0, u1, v1;
        ParticleManager::FrameRectangle(c.frames, c.frame, u0, v0, u1, v1);
        EXPECT_EQ(u0 * 256, c.u0) << c.frames << " " << c.frame;
        EXPECT_EQ(v0 * 256, c.v0) << c.frames << " " << c.frame;
        EXPECT_EQ(u1 * 256, c.u1) << c.frames << " " << c.frame;
        EXPECT_EQ(v1 * 256, c.v1) << c.frames << " " << c.frame;
    }
}

TEST_F(ParticleManagerTest, SlotsRunOutAndStopAllClearsEverything) {
    ParticleSystemDef* def = Define(Steady("Many", 5));
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < ParticleManager::kMaxSystems; ++i) {
        systems.push_back(manager.StartSystem(def));
        ASSERT_NE(systems.back(), nullptr);
    }
    EXPECT_EQ(manager.StartSystem(def), nullptr);
    EXPECT_EQ(manager.StartSystem(nullptr), nullptr);
    manager.Update(0.1f);
    EXPECT_GT(manager.GetLiveCount(), 0);
    size_t items = engine.GetDrawList().Count();
    EXPECT_EQ(items, static_cast<size_t>(manager.GetLiveCount()));
    manager.StopAll();
    EXPECT_EQ(manager.GetLiveCount(), 0);
    EXPECT_EQ(engine.GetDrawList().Count(), 0u);
    manager.Update(0.1f);
    EXPECT_NE(manager.StartSystem(def), nullptr);
}

TEST_F(ParticleManagerTest, StartDelayHoldsTheSystemBack) {
    DefinitionSpec spec = Steady("Late", 10);
    spec.startDelay = 1.0f;
    ParticleSystemDef* def = Define(spec);
    manager.StartSystem(def);
    Run(0.9f);
    EXPECT_EQ(manager.GetLiveCount(), 0);
    Run(1.0f);
    EXPECT_NEAR(manager.GetLiveCount(), 10, 1.5f);
}
