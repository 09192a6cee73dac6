// The ripples on the recording device: the square in the sea plane lifted towards the camera, its alpha
// over its life, the states it draws with, its draw item, and the cases that draw nothing.
#include "battlefield/effects/RippleEffectType.h"
#include "engine/render/Texture.h"
#include "platform/headless/RecordingDevice.h"
#include "tests/support/battlefield/EffectsTestFixture.h"

#include <cstring>
#include <string>
#include <vector>

using platform::Vec3;

namespace {

const char* kRipples = "[Ripple Effect]\n"
                       "name = Ring\n"
                       "startSize = 10, 10\n"
                       "expandRate = 4, 4\n"
                       "lifeTime = 5, 5\n"
                       "fadeTime = 2, 2\n"
                       "textureFile = Particles\\Ripple.tga\n"
                       "[Ripple Effect]\n"
                       "name = Unfaded\n"
                       "startSize = 10, 10\n"
                       "expandRate = 0, 0\n"
                       "lifeTime = 5, 5\n"
                       "fadeTime = 0, 0\n"
                       "textureFile = Particles\\Ripple.tga\n";

struct Vertex {
    Vec3 position;
    uint32_t colour;
    float u, v;
};

class RippleRenderTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Load(kRipples);
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        camera.SetEye({100, 200 - 300, 400});
        engine->SetCamera(&camera);
    }
    RenderItem* ItemOf(int slot) const { return manager->GetRippleSlot(slot).item; }
    // Renders the ripple's item and reads back the four vertices drawn.
    std::vector<Vertex> Draw(int slot) {
        device->ClearCalls();
        EXPECT_EQ(manager->Render(ItemOf(slot)), 2);
        std::vector<Vertex> vertices;
        for (const auto& call : device->Calls()) {
            if (call.kind != platform::headless::CallKind::DrawIndexedPrimitive)
                continue;
            EXPECT_EQ(call.indices, (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
            for (size_t i = 0; i + 24 <= call.vertices.size(); i += 24) {
                Vertex v;
                std::memcpy(&v.position, call.vertices.data() + i, 12);
                std::memcpy(&v.colour, call.vertices.data() + i + 12, 4);
                std::memcpy(&v.u, call.vertices.data() + i + 16, 4);
                std::memcpy(&v.v, call.vertices.data() + i + 20, 4);
                vertices.push_back(v);
            }
        }
        return vertices;
    }
    Camera camera;
};

} // namespace

TEST_F(RippleRenderTest, ASquareOnTheSeaLiftedTowardsTheCamera) {
    MakeManager();
    ASSERT_TRUE(manager->HasRippleBuffers());
    const size_t items = engine->GetDrawList().Count();
    manager->StartRipple(Find<RippleEffectType>("Ring"), {100, 200, 30});
    ASSERT_EQ(engine->GetDrawList().Count(), items + 1);
    RenderItem* item = ItemOf(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->owner, manager);
    EXPECT_EQ(item->mode, kRenderFlat);
    EXPECT_EQ(item->cullType, 0);
    EXPECT_EQ(item->texture, nullptr);
    EXPECT_EQ(item->ownerValue, 0);

    std::vector<Vertex> vertices = Draw(0);
    ASSERT_EQ(vertices.size(), 4u);
    // The lift: 18 units along the way from the ripple (100, 200, 30) to the eye (100, -100, 400).
    const Vec3 toEye{0, -300, 370};
    const float length = std::sqrt(300.0f * 300.0f + 370.0f * 370.0f);
    const Vec3 lift = toEye * (18.0f / length);
    const struct {
        float x, y, u, v;
    } corners[4] = {{90, 210, 0, 0}, {110, 210, 1, 0}, {110, 190, 1, 1}, {90, 190, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(vertices[i].position.x, corners[i].x + lift.x, 1e-3f) << i;
        EXPECT_NEAR(vertices[i].position.y, corners[i].y + lift.y, 1e-3f) << i;
        // In the sea plane z = 0, whatever the height it was started at.
        EXPECT_NEAR(vertices[i].position.z, lift.z, 1e-3f) << i;
        EXPECT_EQ(vertices[i].u, corners[i].u) << i;
        EXPECT_EQ(vertices[i].v, corners[i].v) << i;
        EXPECT_EQ(vertices[i].colour, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(device->CallTexts(platform::headless::CallKind::DrawIndexedPrimitive),
              std::vector<std::string>{"DrawIndexedPrimitive TriangleList 0 4 0 2"});
    EXPECT_EQ(device->GetRenderState(platform::RenderState::Lighting), 0u);
    EXPECT_EQ(device->GetRenderState(platform::RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(platform::RenderState::ZEnable), 1u);
    EXPECT_EQ(device->GetRenderState(platform::RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(device->GetRenderState(platform::RenderState::CullMode),
              static_cast<uint32_t>(platform::CullMode::None));
    EXPECT_EQ(device->GetVertexFormat().Stride(), 24);
    EXPECT_EQ(device->GetTexture(0), Find<RippleEffectType>("Ring")->texture->GetDeviceTexture());
    EXPECT_EQ(device->GetTransform(platform::TransformKind::World).m[3][0], 0.0f);
}

TEST_F(RippleRenderTest, FullyOpaqueUntilItsLastFadeSecondsThenGone) {
    MakeManager();
    const size_t items = engine->GetDrawList().Count();
    manager->StartRipple(Find<RippleEffectType>("Ring"), {0, 0, 0});
    manager->StartRipple(Find<RippleEffectType>("Unfaded"), {0, 0, 0});
    struct Case {
        float until;    // seconds since the start
        uint32_t alpha; // of the faded ring
        float size;
    } cases[] = {{1, 255, 14}, {3, 255, 22}, {4, 127, 26}, {4.5f, 63, 28}};
    float t = 0;
    for (const Case& c : cases) {
        Run(c.until - t);
        t = c.until;
        std::vector<Vertex> vertices = Draw(0);
        ASSERT_EQ(vertices.size(), 4u);
        EXPECT_NEAR(vertices[0].colour >> 24, c.alpha, 1) << c.until;
        EXPECT_EQ(vertices[0].colour & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NEAR(manager->GetRippleSlot(0).size, c.size, 1e-3f) << c.until;
        // A fade time of 0 never fades.
        EXPECT_EQ(Draw(1)[0].colour >> 24, 255u) << c.until;
    }
    Run(0.55f);
    EXPECT_FALSE(manager->GetRippleSlot(0).active);
    EXPECT_FALSE(manager->GetRippleSlot(1).active);
    EXPECT_EQ(engine->GetDrawList().Count(), items);
}

TEST_F(RippleRenderTest, NothingIsDrawnWithoutACameraOrBuffers) {
    MakeManager();
    manager->StartRipple(Find<RippleEffectType>("Ring"), {0, 0, 0});
    engine->SetCamera(nullptr);
    EXPECT_EQ(manager->Render(ItemOf(0)), 0);
    engine->SetCamera(&camera);
    EXPECT_EQ(manager->Render(nullptr), 0);
    // A manager made while there is no device has no buffers: its ripples live but draw nothing.
    engine->RemoveChild(manager);
    delete manager;
    g_device = nullptr;
    MakeManager();
    g_device = device.get();
    EXPECT_FALSE(manager->HasRippleBuffers());
    manager->StartRipple(Find<RippleEffectType>("Ring"), {0, 0, 0});
    ASSERT_TRUE(manager->GetRippleSlot(0).active);
    device->ClearCalls();
    EXPECT_EQ(manager->Render(ItemOf(0)), 0);
    EXPECT_EQ(device->CallCount(), 0u);
    manager->StartRipple(nullptr, {0, 0, 0});
    EXPECT_FALSE(manager->GetRippleSlot(1).active);
}

TEST_F(RippleRenderTest, SixtyFourAtMostAndTheirItemsGoBackWithTheManager) {
    MakeManager();
    const size_t items = engine->GetDrawList().Count();
    for (int i = 0; i < EffectManager::kRippleSlots + 5; ++i)
        manager->StartRipple(Find<RippleEffectType>("Ring"), {static_cast<float>(i), 0, 0});
    EXPECT_EQ(engine->GetDrawList().Count(), items + EffectManager::kRippleSlots);
    engine->RemoveChild(manager);
    delete manager;
    manager = nullptr;
    EXPECT_EQ(engine->GetDrawList().Count(), items);
    for (int i = 0; i < engine->GetDrawList().Count(); ++i)
        EXPECT_NE(engine->GetDrawList()[i]->owner, nullptr);
}
