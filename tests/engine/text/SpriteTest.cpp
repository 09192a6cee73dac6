// Screen sprites on the recording device: the rectangle, rotation, fades on real time, alpha 0, the dirty
// vertices and the texture reference.
#include "engine/text/Sprite.h"

#include "engine/render/RenderItem.h"
#include "engine/render/Texture.h"
#include "tests/support/engine/TextTestFixture.h"
#include "tests/support/writers/TgaBytes.h"

#include <cmath>
#include <cstring>

using platform::headless::CallKind;
using platform::headless::RecordedCall;

namespace {

struct Corner {
    float x, y, z, rhw;
    platform::Argb colour;
    float u, v;
};

class SpriteTest : public TextTestFixture {
protected:
    void SetUp() override {
        TextTestFixture::SetUp();
        sprite = new Sprite(device.get());
        engine->AddChild(sprite);
    }
    // Draws the sprite and returns the corners of its draw call, or none when nothing was drawn.
    std::vector<Corner> Draw(int* triangles = nullptr) {
        device->ClearCalls();
        int drawn = sprite->Render(sprite->GetRenderItem());
        if (triangles)
            *triangles = drawn;
        std::vector<Corner> corners;
        for (const RecordedCall& call : device->Calls()) {
            if (call.kind != CallKind::DrawIndexedPrimitive)
                continue;
            EXPECT_EQ(call.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
            corners.resize(4);
            std::memcpy(corners.data(), call.vertices.data(), 4 * sizeof(Corner));
        }
        return corners;
    }
    Sprite* sprite = nullptr;
};

TEST_F(SpriteTest, SetRectPutsTexelsOnPixelsAndRemovesTheRotation) {
    struct Case {
        float in[4];
        float out[4];
    } cases[] = {
        {{10.7f, 20.2f, 110.7f, 120.2f}, {9.5f, 19.5f, 109.5f, 119.5f}},
        {{0, 0, 640, 480}, {-0.5f, -0.5f, 639.5f, 479.5f}},
        {{-3.2f, -0.1f, 5.0f, 5.99f}, {-4.5f, -1.5f, 4.5f, 4.5f}},
    };
    for (const Case& c : cases) {
        sprite->SetRotation(50, 50, 1.0f);
        sprite->SetRect(c.in[0], c.in[1], c.in[2], c.in[3]);
        EXPECT_FLOAT_EQ(sprite->GetLeft(), c.out[0]);
        EXPECT_FLOAT_EQ(sprite->GetTop(), c.out[1]);
        EXPECT_FLOAT_EQ(sprite->GetRight(), c.out[2]);
        EXPECT_FLOAT_EQ(sprite->GetBottom(), c.out[3]);
        EXPECT_EQ(sprite->GetAngle(), 0.0f);
    }
}

TEST_F(SpriteTest, TakesItsDrawItemAtTheFirstUpdateAndDrawsItsCorners) {
    EXPECT_EQ(sprite->GetRenderItem(), nullptr);
    sprite->SetRect(10, 20, 30, 60);
    sprite->SetDepth(12);
    sprite->SetTexCoords(0.25f, 0.5f, 0.75f, 1.0f);
    sprite->SetColor(1, 2, 3);
    sprite->SetAlpha(128, true);
    RunFramesFor(0.125f);
    ASSERT_NE(sprite->GetRenderItem(), nullptr);
    EXPECT_EQ(sprite->GetRenderItem()->mode, kRenderOverlay);
    EXPECT_FLOAT_EQ(sprite->GetRenderItem()->position.z, 12);

    int triangles = 0;
    std::vector<Corner> c = Draw(&triangles);
    EXPECT_EQ(triangles, 2);
    ASSERT_EQ(c.size(), 4u);
    const float expected[4][4] = {{9.5f, 19.5f, 0.25f, 0.5f},
                                  {29.5f, 19.5f, 0.75f, 0.5f},
                                  {9.5f, 59.5f, 0.25f, 1.0f},
                                  {29.5f, 59.5f, 0.75f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(c[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(c[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(c[i].v, expected[i][3]);
        EXPECT_FLOAT_EQ(c[i].z, 12);
        EXPECT_FLOAT_EQ(c[i].rhw, 1);
        EXPECT_EQ(c[i].colour, 0x80010203u);
    }
    EXPECT_EQ(device->GetRenderState(platform::RenderState::DestBlend),
              static_cast<uint32_t>(platform::BlendFactor::InvSrcAlpha));
    EXPECT_NE(device->GetTextureStageState(0, platform::TextureStageState::MagFilter),
              static_cast<uint32_t>(platform::TextureFilter::Linear));
    sprite->additive = true;
    sprite->linearFilter = true;
    Draw();
    EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::MagFilter),
              static_cast<uint32_t>(platform::TextureFilter::Linear));
    EXPECT_EQ(device->GetRenderState(platform::RenderState::DestBlend),
              static_cast<uint32_t>(platform::BlendFactor::One));
}

TEST_F(SpriteTest, RotationTurnsTheCornersClockwiseAboutTheCentre) {
    sprite->SetRect(10.5f, 10.5f, 30.5f, 20.5f); // stored 9.5 .. 29.5 x 9.5 .. 19.5
    sprite->SetRotation(19.5f, 14.5f, static_cast<float>(M_PI / 2));
    RunFramesFor(0.125f);
    std::vector<Corner> c = Draw();
    ASSERT_EQ(c.size(), 4u);
    // The top-left corner (-10, -5) from the centre turns to (5, -10).
    EXPECT_NEAR(c[0].x, 24.5f, 1e-4);
    EXPECT_NEAR(c[0].y, 4.5f, 1e-4);
    EXPECT_NEAR(c[3].x, 14.5f, 1e-4);
    EXPECT_NEAR(c[3].y, 24.5f, 1e-4);
}

TEST_F(SpriteTest, FadeEndsAtItsEndTimeAndLeavesLaterAlphaAlone) {
    engine->SetPaused(true);
    sprite->FadeAlpha(0, 2, 0, 255);
    struct Step {
        float until;
        int alpha;
        bool fading;
    } steps[] = {{1.0f, 127, true}, {2.0f, 255, false}, {3.0f, 255, false}};
    float now = 0;
    for (const Step& step : steps) {
        RunFramesFor(step.until - now);
        now = step.until;
        EXPECT_EQ(sprite->GetAlpha(), step.alpha) << step.until;
        EXPECT_EQ(sprite->IsFading(), step.fading) << step.until;
    }
    sprite->SetAlpha(40, false);
    RunFramesFor(1);
    EXPECT_EQ(sprite->GetAlpha(), 40);

    sprite->FadeAlpha(0, 4, 255, 0);
    RunFramesFor(1);
    sprite->SetAlpha(90, true);
    RunFramesFor(1);
    EXPECT_EQ(sprite->GetAlpha(), 90);
}

TEST_F(SpriteTest, AlphaZeroDrawsNothingButKeepsTheItem) {
    RunFramesFor(0.125f);
    sprite->SetAlpha(0, true);
    int triangles = -1;
    EXPECT_TRUE(Draw(&triangles).empty());
    EXPECT_EQ(triangles, 0);
    EXPECT_NE(sprite->GetRenderItem(), nullptr);
    EXPECT_EQ(device->CallCount(), 0u);
}

TEST_F(SpriteTest, ColourChangesRewriteTheVerticesAtTheNextDrawOnly) {
    RunFramesFor(0.125f);
    Draw();
    EXPECT_FALSE(sprite->IsDirty());
    sprite->SetColor(9, 8, 7);
    EXPECT_TRUE(sprite->IsDirty());
    std::vector<Corner> c = Draw();
    EXPECT_EQ(c[0].colour, 0xFF090807u);
    EXPECT_FALSE(sprite->IsDirty());
    sprite->SetAlpha(16, true);
    c = Draw();
    EXPECT_EQ(c[2].colour, 0x10090807u);
}

TEST_F(SpriteTest, SettingTheHeldTextureAgainKeepsIt) {
    WriteText("Solid.tga", tga_bytes::Build({}, std::vector<uint32_t>(4, 0x7F7F7F7F)));
    Texture* texture = textures->LoadTexture("Solid.tga", true);
    ASSERT_NE(texture, nullptr);
    sprite->SetTexture(texture);
    texture->Release();
    EXPECT_EQ(texture->GetRefCount(), 1);
    sprite->SetTexture(texture);
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(texture->GetName(), "Solid.tga");
    RunFramesFor(0.125f);
    EXPECT_EQ(sprite->GetRenderItem()->texture, texture);
    sprite->SetTexture(nullptr);
    EXPECT_EQ(textures->GetFirstTexture(), nullptr);
}

// The draw item tells which pixels the sprite covers with opaque colour: those of an unturned, fully
// opaque, alpha-blended rectangle, a pixel in from each side, and only where every texel it samples is
// opaque (a texel further out with linear filtering).
TEST_F(SpriteTest, TellsThePixelsItCoversWithOpaqueColour) {
    // 32 x 16 texels: the left half opaque, the right half half transparent.
    std::vector<uint32_t> pixels(32 * 16);
    for (int i = 0; i < 32 * 16; ++i)
        pixels[i] = i % 32 < 16 ? 0xFF336699 : 0x80336699;
    tga_bytes::Spec spec;
    spec.width = 32;
    spec.height = 16;
    WriteText("Half.tga", tga_bytes::Build(spec, pixels));
    Texture* half = textures->LoadTexture("Half.tga", true);
    ASSERT_NE(half, nullptr);
    const platform::Rect covered{11, 21, 109, 119}; // of the rectangle 10, 20 to 110, 120
    struct Case {
        const char* what;
        bool textured;
        float u1; // right edge of the texture rectangle
        bool linear;
        int alpha;
        bool additive;
        float angle;
        platform::Rect expected;
    };
    const Case cases[] = {
        {"colour alone", false, 1, false, 255, false, 0, covered},
        {"opaque texels", true, 0.5f, false, 255, false, 0, covered},
        {"translucent texels", true, 1, false, 255, false, 0, {}},
        {"linear filter reaching the translucent half", true, 0.5f, true, 255, false, 0, {}},
        {"opaque texels, linear, a texel short", true, 15.0f / 32, true, 255, false, 0, covered},
        {"sprite alpha", false, 1, false, 254, false, 0, {}},
        {"additive", false, 1, false, 255, true, 0, {}},
        {"turned", false, 1, false, 255, false, 0.1f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprite->SetTexture(c.textured ? half : nullptr);
        sprite->SetTexCoords(0, 0, c.u1, 1);
        sprite->linearFilter = c.linear;
        sprite->additive = c.additive;
        sprite->SetAlpha(c.alpha, true);
        sprite->SetRect(10.7f, 20.2f, 110.7f, 120.2f);
        if (c.angle != 0)
            sprite->SetRotation(60, 70, c.angle);
        RunFramesFor(0.125f);
        ASSERT_NE(sprite->GetRenderItem(), nullptr);
        EXPECT_EQ(sprite->GetRenderItem()->opaqueRect, c.expected);
    }
    // A change after the update is told at once.
    sprite->SetAlpha(255, true);
    sprite->SetRotation(60, 70, 0);
    sprite->additive = false;
    sprite->SetTexture(nullptr);
    EXPECT_EQ(sprite->GetRenderItem()->opaqueRect, covered);
    sprite->SetAlpha(128, true);
    EXPECT_EQ(sprite->GetRenderItem()->opaqueRect, platform::Rect{});
    sprite->SetTexture(nullptr);
    half->Release();
}

} // namespace
