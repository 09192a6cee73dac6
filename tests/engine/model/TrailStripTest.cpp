// Trail strips: sizes, the history and its samples, quads as the head moves, fading, restarts, degenerate
// lengths, and the draw calls on the recording device.
#include "engine/model/TrailStrip.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingDevice.h"
#include "tests/support/engine/ScopedRecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using platform::Vec3;
using platform::headless::RecordingBuffer;
using platform::headless::RecordingDevice;

namespace {

class TrailStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_engine = &engine;
        camera.SetEye({0, -100, 50});
        engine.SetCamera(&camera);
    }
    void TearDown() override {
        engine.SetCamera(nullptr);
        g_engine = nullptr;
    }
    struct Vertex {
        Vec3 position;
        uint32_t colour;
        float u, v;
    };
    static Vertex VertexAt(const TrailStrip& strip, int index) {
        const auto* buffer = static_cast<const RecordingBuffer*>(strip.GetVertexBuffer());
        Vertex v;
        const uint8_t* p = buffer->Bytes().data() + index * TrailStrip::kVertexBytes;
        std::memcpy(&v.position, p, 12);
        std::memcpy(&v.colour, p + 12, 4);
        std::memcpy(&v.u, p + 16, 4);
        std::memcpy(&v.v, p + 20, 4);
        return v;
    }
    // Moves the head along +x by speed units a second for the given number of frames.
    static void Run(TrailStrip& strip, int frames, float dt, float speed, float& x) {
        for (int i = 0; i < frames; ++i) {
            x += speed * dt;
            strip.SetHead({x, 0, 0});
            strip.Update(dt);
        }
    }

    ScopedRecordingDevice device{64, 48};
    Engine engine;
    Camera camera;
};

TEST_F(TrailStripTest, SizesFollowLengthAndSegment) {
    struct Case {
        float length, segment;
        int items, capacity;
    } cases[] = {
        {2, 0.5f, 6, 17},
        {2.2f, 0.5f, 6, 18},
        {1, 0.25f, 6, 17},
        {2, 0, 3, 2},
        {2, -1, 3, 2}, // no segment: the sizes for 0
        {0, 0.5f, 2, 1},
        {-3, 0.5f, 2, 1},             // a negative length counts as 0
        {1000, 0.001f, 16383, 65536}, // capped: 4 x items + 2 vertices fit 16-bit indices
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.segment);
        const int before = engine.GetDrawList().Count();
        {
            TrailStrip strip(nullptr, 255, 255, 255, c.length, c.segment, 4, 8, false, false, 0);
            EXPECT_EQ(strip.GetItemCount(), c.items);
            EXPECT_EQ(strip.GetHistoryCapacity(), c.capacity);
            EXPECT_EQ(engine.GetDrawList().Count(), before + c.items);
            EXPECT_EQ(strip.GetVertexBuffer()->SizeBytes(), static_cast<uint32_t>((4 * c.items + 2) * 24));
            EXPECT_EQ(strip.GetItem(0)->mode, kRenderFlat);
            EXPECT_EQ(strip.GetItem(c.items - 1)->ownerValue, c.items - 1);
        }
        EXPECT_EQ(engine.GetDrawList().Count(), before);
    }
    TrailStrip facing(nullptr, 1, 2, 3, 2, 0.5f, 4, 8, true, false, 0);
    EXPECT_EQ(facing.GetItem(0)->mode, kRenderTranslucent);
}

TEST_F(TrailStripTest, TheFirstUpdateBuildsOneQuadAtTheHead) {
    TrailStrip strip(nullptr, 255, 255, 255, 2, 0.5f, 4, 8, false, false, 0);
    strip.SetHead({10, 20, 30});
    strip.Update(0.1f);
    EXPECT_EQ(strip.GetHistoryCount(), 1);
    EXPECT_EQ(strip.GetDrawnQuads(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(VertexAt(strip, i).position, (Vec3{10, 20, 30})) << i;
}

TEST_F(TrailStripTest, QuadsGrowToTheLength) {
    struct Case {
        float length;
        int quads;
    } cases[] = {{2, 4}, {2.2f, 5}};
    for (const Case& c : cases) {
        TrailStrip strip(nullptr, 255, 255, 255, c.length, 0.5f, 4, 8, false, true, 0);
        float x = 0;
        Run(strip, 100, 0.05f, 10, x);
        EXPECT_FLOAT_EQ(strip.GetElapsed(), c.length);
        EXPECT_EQ(strip.GetDrawnQuads(), c.quads) << c.length;
        // Flat: the ribbon lies in the plane z = 0, across the motion, as wide as the widths say.
        const Vertex head0 = VertexAt(strip, 0), head1 = VertexAt(strip, 1);
        EXPECT_NEAR(head0.position.x, x, 1e-3);
        EXPECT_NEAR(std::fabs(head0.position.y - head1.position.y), 4.0f, 1e-3); // the head width
        EXPECT_EQ(head0.position.z, 0.0f);
        const Vertex tail = VertexAt(strip, 2 * c.quads);
        EXPECT_NEAR(tail.position.x, x - 10 * c.length, 0.3);
        EXPECT_EQ(tail.colour >> 24, 0u); // faded out at the full length
        EXPECT_EQ(head0.colour, 0xFFFFFFFFu);
        EXPECT_EQ(head0.u, 0.0f);
        EXPECT_EQ(head1.u, 1.0f);
        EXPECT_FLOAT_EQ(tail.v, 1.0f);
    }
}

TEST_F(TrailStripTest, WithoutFadeEveryVertexIsOpaque) {
    TrailStrip strip(nullptr, 0x112, 0x34, 0x56, 2, 0.5f, 4, 8, false, false, 0);
    float x = 0;
    Run(strip, 60, 0.05f, 10, x);
    for (int i = 0; i < 2 * (strip.GetDrawnQuads() + 1); ++i)
        EXPECT_EQ(VertexAt(strip, i).colour, 0xFF123456u) << i; // only the low 8 bits of each channel
}

TEST_F(TrailStripTest, PausedFramesChangeNothingAndRestartsBeginAgain) {
    TrailStrip strip(nullptr, 255, 255, 255, 2, 0.5f, 4, 8, false, false, 0);
    float x = 0;
    Run(strip, 30, 0.05f, 10, x);
    const int quads = strip.GetDrawnQuads();
    const std::vector<uint8_t> before = static_cast<const RecordingBuffer*>(strip.GetVertexBuffer())->Bytes();
    strip.SetHead({500, 0, 0});
    strip.Update(0);
    strip.Update(0.000005f);
    EXPECT_EQ(strip.GetDrawnQuads(), quads);
    EXPECT_EQ(static_cast<const RecordingBuffer*>(strip.GetVertexBuffer())->Bytes(), before);

    strip.SetHead({x, 0, 0});
    strip.SetElapsed(0);
    strip.Update(0.05f);
    EXPECT_EQ(strip.GetDrawnQuads(), 1);
    EXPECT_FLOAT_EQ(strip.GetElapsed(), 0.05f);

    engine.SetCamera(nullptr); // without a camera nothing happens either
    strip.Update(0.05f);
    EXPECT_FLOAT_EQ(strip.GetElapsed(), 0.05f);
}

TEST_F(TrailStripTest, DegenerateSegmentsStayInsideTheBuffer) {
    for (float segment : {0.0f, -0.5f}) {
        TrailStrip strip(nullptr, 255, 255, 255, 2, segment, 4, 8, true, true, 0);
        float x = 0;
        Run(strip, 50, 0.05f, 10, x);
        EXPECT_EQ(strip.GetDrawnQuads(), 1) << segment; // the ages 0 and elapsed only
        EXPECT_LE(strip.GetHistoryCount(), 2);
    }
    TrailStrip none(nullptr, 255, 255, 255, 0, 0.5f, 4, 8, false, false, 0);
    float x = 0;
    Run(none, 10, 0.05f, 10, x);
    EXPECT_EQ(none.GetDrawnQuads(), 0);
}

TEST_F(TrailStripTest, SampleInterpolatesAndExtrapolatesByAge) {
    TrailStrip strip(nullptr, 255, 255, 255, 10, 1, 4, 8, false, false, 0);
    float x = 0;
    Run(strip, 4, 0.3f, 10, x); // points every 0.25 s: the head and older ones
    Vec3 p;
    strip.Sample(0, p);
    EXPECT_NEAR(p.x, x, 1e-4);
    strip.Sample(0.3f, p);
    EXPECT_NEAR(p.x, x - 3, 1e-3);
    strip.Sample(0.15f, p);
    EXPECT_NEAR(p.x, x - 1.5f, 1e-3);
    strip.Sample(5, p); // beyond the oldest point: along the last step
    EXPECT_NEAR(p.x, x - 50, 1e-2);
}

TEST_F(TrailStripTest, ACameraFacingStripSeenAlongItsLineStillDraws) {
    camera.SetEye({-100, 0, 0});
    TrailStrip strip(nullptr, 255, 255, 255, 2, 0.5f, 4, 8, true, false, 0);
    float x = 0;
    Run(strip, 30, 0.05f, 10, x);
    EXPECT_GT(strip.GetDrawnQuads(), 0);
    EXPECT_EQ(strip.Render(strip.GetItem(0)), 2);
}

TEST_F(TrailStripTest, RenderDrawsOneQuadWithItsStates) {
    TrailStrip strip(nullptr, 255, 255, 255, 2, 0.5f, 4, 8, false, true, 0);
    float x = 0;
    Run(strip, 30, 0.05f, 10, x);
    ASSERT_EQ(strip.GetDrawnQuads(), 3);
    device->ClearCalls();
    EXPECT_EQ(strip.Render(strip.GetItem(2)), 2);
    EXPECT_EQ(device->CallTexts(platform::headless::CallKind::DrawIndexedPrimitive),
              (std::vector<std::string>{"DrawIndexedPrimitive TriangleList 4 4 12 2"}));
    EXPECT_EQ(device->GetRenderState(platform::RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(platform::RenderState::CullMode),
              static_cast<uint32_t>(platform::CullMode::None));
    EXPECT_EQ(device->GetRenderState(platform::RenderState::Lighting), 0u);
    EXPECT_EQ(device->GetVertexFormat().Stride(), 24);
    EXPECT_EQ(strip.Render(strip.GetItem(3)), 0); // beyond the quads built
    EXPECT_EQ(strip.Render(strip.GetItem(5)), 0);
    const Vec3 mid = strip.GetItem(0)->position;
    EXPECT_NEAR(mid.x, x - 2.5f, 0.3); // halfway to the look-ahead sample, for sorting
}

} // namespace

TEST_F(TrailStripTest, AParkedStripRestartsAsANewOneStarts) {
    // A strip kept for reuse: parked it holds no draw items; restarted at a new head after a long run it
    // builds the same vertices, frame by frame, as a strip just made there.
    struct Case {
        bool cameraFacing, fade;
        float scroll;
    } cases[] = {{false, false, 0}, {true, true, 0}, {true, false, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cameraFacing << c.fade << c.scroll);
        const int before = engine.GetDrawList().Count();
        TrailStrip used(nullptr, 200, 100, 50, 2, 0.5f, 4, 8, c.cameraFacing, c.fade, c.scroll);
        float x = 0;
        Run(used, 90, 1 / 30.0f, 300, x);
        used.Park();
        EXPECT_EQ(engine.GetDrawList().Count(), before);
        EXPECT_EQ(used.GetDrawnQuads(), 0);
        used.Restart({-500, 40, 0});
        EXPECT_EQ(engine.GetDrawList().Count(), before + used.GetItemCount());
        TrailStrip fresh(nullptr, 200, 100, 50, 2, 0.5f, 4, 8, c.cameraFacing, c.fade, c.scroll);
        fresh.SetHead({-500, 40, 0});
        for (int frame = 0; frame < 40; ++frame) {
            const Vec3 head{-500 + 200.0f * frame / 30.0f, 40, 10.0f * frame / 30.0f};
            for (TrailStrip* strip : {&used, &fresh}) {
                strip->SetHead(head);
                strip->Update(1 / 30.0f);
            }
            ASSERT_EQ(used.GetDrawnQuads(), fresh.GetDrawnQuads()) << "frame " << frame;
            for (int v = 0; v < 2 * (used.GetDrawnQuads() + 1); ++v) {
                const Vertex a = VertexAt(used, v), b = VertexAt(fresh, v);
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "frame " << frame << " vertex " << v;
            }
            for (int i = 0; i < used.GetItemCount(); ++i)
                EXPECT_EQ(used.GetItem(i)->position, fresh.GetItem(i)->position) << "frame " << frame;
        }
    }
}
