// The sprite batcher and the debug sphere on the recording device: batching and flushing, quad corners with
// pivot, scale and rotation, corner quads, hit tests, the closed sphere mesh and its states.
#include "engine/render/SpriteBatcher.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugSphere.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/math/VectorMath.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/DataTestFolder.h"
#include "tests/support/writers/TgaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

using platform::Vec3;
using platform::headless::CallKind;
using platform::headless::RecordingDevice;

namespace {

constexpr float kSpritePi = 3.14159265f;

class SpriteBatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_engine = engine.get();
        engine->SetCamera(&camera);
        ASSERT_TRUE(SpriteInit());
        ASSERT_TRUE(SphereInit());
        device->ClearCalls();
    }
    void TearDown() override {
        SpriteDestroy();
        SphereDestroy();
        engine->SetCamera(nullptr);
        g_engine = nullptr;
    }
    std::vector<const platform::headless::RecordedCall*> Draws() const {
        std::vector<const platform::headless::RecordedCall*> draws;
        for (const auto& call : device->Calls()) {
            if (call.kind == CallKind::DrawIndexedPrimitive) {
                draws.push_back(&call);
            }
        }
        return draws;
    }
    // Position of vertex i of a captured draw (24-byte sprite vertices).
    static Vec3 VertexAt(const platform::headless::RecordedCall& draw, int i) {
        Vec3 v;
        std::memcpy(&v.x, draw.vertices.data() + static_cast<size_t>(i) * 24, 12);
        return v;
    }
    static void ExpectNear(const Vec3& a, const Vec3& b, const char* what = "") {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }

    DataTestFolder folder;
    ScopedRecordingDevice device{640, 480};
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Camera camera; // at the origin looking along +Y, up +Z: the viewer's left is -X
};

} // namespace

TEST_F(SpriteBatcherTest, The256thQuadFlushesAndThe257thStartsTheBufferAgain) {
    BeginSprites(nullptr, false);
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(DrawSprite(0, 100, 0, 2, 0, 0xFFFFFFFF, 0, 0, 1, 1), 0);
    }
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(DrawSprite(0, 100, 0, 2, 0, 0xFFFFFFFF, 0, 0, 1, 1), 512);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->text, "DrawIndexedPrimitive TriangleList 0 1024 0 512");
    EXPECT_EQ(SpriteQueueCount(), 0);
    EXPECT_EQ(DrawSprite(50, 100, 0, 2, 0, 0xFF00FF00, 0, 0, 1, 1), 0);
    EXPECT_EQ(EndSprites(), 2);
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1]->text, "DrawIndexedPrimitive TriangleList 0 4 0 2");
    // The 257th quad sits at the start of the buffer: its centre is at x = 50.
    Vec3 a = VertexAt(*draws[1], 0), d = VertexAt(*draws[1], 3);
    EXPECT_NEAR((a.x + d.x) / 2, 50.0f, 1e-4f);
    EXPECT_EQ(SpriteQueueCount(), -1);
    // Each flush runs with the depth bias on and counts one draw call.
    std::vector<std::string> bias = device->CallTexts(CallKind::SetRenderState);
    EXPECT_EQ(std::count(bias.begin(), bias.end(), "SetRenderState ZBias 2"), 2);
    EXPECT_EQ(device->GetRenderState(platform::RenderState::ZBias), 0u);
}

TEST_F(SpriteBatcherTest, AnEmptyBatchDrawsNothing) {
    BeginSprites(nullptr, true);
    EXPECT_EQ(EndSprites(), 0);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(DrawSprite(0, 100, 0, 2, 0, 0, 0, 0, 1, 1), 0) << "outside a batch";
    EXPECT_TRUE(Draws().empty());
}

TEST_F(SpriteBatcherTest, WithoutACameraNothingIsDrawn) {
    engine->SetCamera(nullptr);
    BeginSprites(nullptr, false);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(DrawSprite(0, 100, 0, 2, 0, 0, 0, 0, 1, 1), 0);
    }
    EXPECT_EQ(EndSprites(), 0);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(SpriteBatcherTest, CornersFollowPivotScaleAndTextureRectangle) {
    BeginSprites(nullptr, false);
    Vec3 c[4];
    struct Case {
        float scaleX, scaleY, pivotX, pivotY;
        Vec3 topLeft, bottomRight;
        const char* what;
    } cases[] = {
        {1, 1, 0, 0, {-5, 100, 5}, {5, 100, -5}, "centred"},
        // Pivot (0.5, 0.5): the top-left corner lands on the point, the centre 5 right and 5 below.
        {1, 1, 0.5f, 0.5f, {0, 100, 0}, {10, 100, -10}, "top-left pivot"},
        {2, 0.5f, 0, 0, {-10, 100, 2.5f}, {10, 100, -2.5f}, "scaled"},
    };
    for (const Case& k : cases) {
        BuildSpriteCorners(0, 100, 0, 10, 0, k.scaleX, k.scaleY, k.pivotX, k.pivotY, c);
        ExpectNear(c[0], k.topLeft, k.what);
        ExpectNear(c[3], k.bottomRight, k.what);
    }
    DrawSprite(0, 100, 0, 10, 0, 0x80112233, 0.25f, 0.5f, 0.75f, 1.0f);
    EndSprites();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& vertices = draws[0]->vertices;
    const float expectedUv[4][2] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        uint32_t colour;
        float uv[2];
        std::memcpy(&colour, vertices.data() + i * 24 + 12, 4);
        std::memcpy(uv, vertices.data() + i * 24 + 16, 8);
        EXPECT_EQ(colour, 0x80112233u);
        EXPECT_EQ(uv[0], expectedUv[i][0]);
        EXPECT_EQ(uv[1], expectedUv[i][1]);
    }
    ExpectNear(VertexAt(*draws[0], 0), {-5, 100, 5}, "top-left drawn");
    ExpectNear(VertexAt(*draws[0], 1), {5, 100, 5}, "top-right drawn");
}

TEST_F(SpriteBatcherTest, AQuarterTurnRotatesAboutTheLineOfSightWhateverTheRoll) {
    for (float roll : {0.0f, 0.6f, 2.0f}) {
        camera.SetEye({30, -20, 10});
        camera.SetAt({30, 80, 10});
        camera.SetUp({std::sin(roll), 0, std::cos(roll)});
        BeginSprites(nullptr, false);
        Vec3 still[4], turned[4];
        BuildSpriteCorners(30, 80, 10, 10, 0, 1, 1, 0, 0, still);
        BuildSpriteCorners(30, 80, 10, 10, kSpritePi / 2, 1, 1, 0, 0, turned);
        // A quarter turn moves each corner to the next one around the quad.
        ExpectNear(turned[0], still[1], "top-left");
        ExpectNear(turned[1], still[3], "top-right");
        ExpectNear(turned[3], still[2], "bottom-right");
        ExpectNear(turned[2], still[0], "bottom-left");
        EndSprites();
    }
}

TEST_F(SpriteBatcherTest, CornerQuadsDrawWithoutCulling) {
    BeginSprites(nullptr, false);
    Vec3 a{0, 50, 0}, b{10, 50, 0}, c{10, 50, -10}, d{0, 50, -10};
    DrawSpriteQuad(a, b, c, d, 0xFFFFFFFF);
    EndSprites();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ExpectNear(VertexAt(*draws[0], 0), a);
    ExpectNear(VertexAt(*draws[0], 1), b);
    ExpectNear(VertexAt(*draws[0], 2), d);
    ExpectNear(VertexAt(*draws[0], 3), c);
    EXPECT_EQ(draws[0]->indices, (std::vector<uint16_t>{0, 1, 2, 3, 2, 1}));
    // Culling was off for the draw and counter-clockwise culling is back afterwards.
    std::vector<std::string> texts = device->CallTexts();
    auto draw = std::find(texts.begin(), texts.end(), draws[0]->text);
    auto off = std::find(texts.begin(), texts.end(), "SetRenderState CullMode None");
    ASSERT_NE(off, texts.end());
    EXPECT_LT(off - texts.begin(), draw - texts.begin());
    EXPECT_EQ(device->GetRenderState(platform::RenderState::CullMode),
              static_cast<uint32_t>(platform::CullMode::CounterClockwise));
}

TEST_F(SpriteBatcherTest, ATexturedBatchSetsItsStates) {
    WriteText("p.tga", tga_bytes::Solid(4, 4, 32, 0xFFFFFFFF));
    TextureManager textures(device.get());
    Texture* texture = textures.LoadTexture("p.tga", false);
    ASSERT_NE(texture, nullptr);
    struct Case {
        bool additive;
        platform::BlendFactor destination;
    } cases[] = {{true, platform::BlendFactor::One}, {false, platform::BlendFactor::InvSrcAlpha}};
    for (const Case& c : cases) {
        device.Cache().Reset();
        BeginSprites(texture, c.additive);
        EXPECT_EQ(device->GetTexture(0), texture->GetDeviceTexture());
        EXPECT_EQ(device->GetRenderState(platform::RenderState::DestBlend),
                  static_cast<uint32_t>(c.destination));
        EXPECT_EQ(device->GetRenderState(platform::RenderState::Lighting), 0u);
        EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::AddressU),
                  static_cast<uint32_t>(platform::TextureAddress::Clamp));
        EXPECT_EQ(device->GetRenderState(platform::RenderState::ZFunc),
                  static_cast<uint32_t>(platform::CompareFunc::LessEqual));
        EndSprites();
    }
    device.Cache().Reset();
    texture->Release();
}

TEST_F(SpriteBatcherTest, HitTestsUseTheDrawnQuad) {
    BeginSprites(nullptr, false);
    Vec3 hit;
    // Along the line of sight through the centre.
    EXPECT_TRUE(IntersectSegmentSprite({3, 0, 4}, {3, 200, 4}, 3, 100, 4, 10, 0.3f, &hit));
    ExpectNear(hit, {3, 100, 4});
    // Shifted beyond half the size.
    EXPECT_FALSE(IntersectSegmentSprite({9, 0, 4}, {9, 200, 4}, 3, 100, 4, 10, 0, &hit));
    // With a top-left pivot the quad lies right of and below the point.
    EXPECT_TRUE(IntersectSegmentSprite({7, 0, 0}, {7, 200, 0}, 3, 100, 4, 10, 0, &hit, 1, 1, 0.5f, 0.5f));
    EXPECT_FALSE(IntersectSegmentSprite({1, 0, 6}, {1, 200, 6}, 3, 100, 4, 10, 0, &hit, 1, 1, 0.5f, 0.5f));
    Vec3 contact;
    float depth = 0;
    EXPECT_TRUE(IntersectSphereSprite({3, 101, 4}, 2, 3, 100, 4, 10, 0, &contact, &depth));
    ExpectNear(contact, {3, 100, 4});
    EXPECT_NEAR(depth, 0.5f, 1e-4f);
    EXPECT_FALSE(IntersectSphereSprite({3, 103, 4}, 2, 3, 100, 4, 10, 0, &contact, &depth));
    EndSprites();
}

TEST_F(SpriteBatcherTest, SphereMeshIsClosedWithOutwardNormals) {
    const Vec3* p = SphereUnitPositions();
    const Vec3* n = SphereUnitNormals();
    const uint16_t* idx = SphereIndices();
    std::map<std::pair<int, int>, int> edges;
    int outward = 0;
    for (int t = 0; t < kSphereTriangleCount; ++t) {
        int a = idx[t * 3], b = idx[t * 3 + 1], c = idx[t * 3 + 2];
        ASSERT_LT(std::max({a, b, c}), kSphereVertexCount);
        ASSERT_TRUE(a != b && b != c && a != c) << t;
        edges[{a, b}]++;
        edges[{b, c}]++;
        edges[{c, a}]++;
        Vec3 face = platform::Cross(p[b] - p[a], p[c] - p[a]);
        outward += platform::Dot(face, p[a] + p[b] + p[c]) > 0 ? 1 : -1;
    }
    // Every directed edge appears once and its reverse once: closed and consistently wound.
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
    EXPECT_EQ(std::abs(outward), kSphereTriangleCount);
    for (int v = 0; v < kSphereVertexCount; ++v) {
        EXPECT_NEAR(platform::Length(p[v]), 1.0f, 1e-5f);
        EXPECT_NEAR(platform::Length(n[v]), 1.0f, 1e-5f);
        EXPECT_GT(platform::Dot(n[v], p[v]), 0.95f) << v;
    }
    ExpectNear(p[0], {0, 0, 1});
    ExpectNear(p[61], {0, 0, -1});
    ExpectNear(p[1], {0, 0.5f, std::sqrt(3.0f) / 2}, "ring 1 starts at azimuth 90");
}

TEST_F(SpriteBatcherTest, DrawSphereBlendsOnlyWhenTranslucent) {
    struct Case {
        int alpha;
        uint32_t blend;
    } cases[] = {{255, 0}, {128, 1}};
    for (const Case& c : cases) {
        device.Cache().Reset();
        device->ClearCalls();
        EXPECT_EQ(DrawSphere(10, 20, 30, 5, 255, 0, 0, c.alpha), 120);
        EXPECT_EQ(device->GetRenderState(platform::RenderState::AlphaBlendEnable), c.blend);
        EXPECT_EQ(device->GetRenderState(platform::RenderState::ZWriteEnable), 1u);
        EXPECT_EQ(device->GetRenderState(platform::RenderState::Lighting), 1u);
        EXPECT_EQ(device->GetRenderState(platform::RenderState::CullMode),
                  static_cast<uint32_t>(platform::CullMode::None));
        EXPECT_NEAR(device->GetMaterial().diffuse.a, c.alpha / 255.0f, 1e-6f);
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->text, "DrawIndexedPrimitive TriangleList 0 62 0 120");
        Vec3 top;
        std::memcpy(&top.x, draws[0]->vertices.data(), 12);
        ExpectNear(top, {10, 20, 35}, "the pole at centre + radius");
    }
}
