// IslandModel over a small level: the sea's animators, the cross-fade, one wave cycle, foam, the water's
// ripple and the texture shift in the vertex buffers, and drawing on the recording device.
#include "battlefield/environment/IslandModel.h"
#include "battlefield/environment/Ocean.h"
#include "engine/math/MathUtil.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Texture.h"
#include "platform/system/Random.h"
#include "tests/support/battlefield/EnvironmentFixtures.h"

#include <cmath>
#include <cstring>
#include <memory>

using platform::RenderState;
using platform::headless::CallKind;
using platform::headless::RecordedCall;

namespace {

class IslandModelTest : public envtest::EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        WriteFixtureIsland();
        platform::GameSeed(7);
        ocean = std::make_unique<Ocean>();
        model = ocean->GetIslandModel();
        water = model->FindNode("water", -1, false);
        wave = model->FindNode("wave01", -1, false);
        foam = model->FindNode("foam01", -1, false);
    }
    void TearDown() override {
        ocean.reset();
        EnvironmentTest::TearDown();
    }
    struct Uv {
        float u0, v0, u1, v1; // sets 0 and 1
    };
    // Texture sets 0 and 1 of every vertex of the node, as its vertex buffer holds them.
    std::vector<Uv> Read(int node) const {
        MeshNode* n = model->GetNode(node);
        std::vector<Uv> out;
        auto* bytes = static_cast<const uint8_t*>(n->vertexBuffer->Lock(0, 0, 0));
        for (int i = 0; i < n->vertexCount; ++i) {
            const uint8_t* v = bytes + static_cast<size_t>(i) * n->layout.stride;
            Uv uv;
            std::memcpy(&uv.u0, v + n->layout.texOffset[0], 8);
            std::memcpy(&uv.u1, v + n->layout.texOffset[1], 8);
            out.push_back(uv);
        }
        n->vertexBuffer->Unlock();
        return out;
    }
    // Draws one node through the model as the instance would, recording only that.
    int Draw(int node) {
        device->ClearCalls();
        return model->RenderNode(node, ocean->GetInstance()->GetNodeState(node), true);
    }
    std::vector<const RecordedCall*> Calls(CallKind kind) const {
        std::vector<const RecordedCall*> found;
        for (const RecordedCall& c : device->Calls())
            if (c.kind == kind)
                found.push_back(&c);
        return found;
    }
    const platform::DeviceTexture* WaterTexture(int index) const {
        return model->GetWaterTexture(index)->GetDeviceTexture();
    }

    std::unique_ptr<Ocean> ocean;
    IslandModel* model = nullptr;
    int water = -1, wave = -1, foam = -1;
};

TEST_F(IslandModelTest, OnlyWaveAndFoamNodesGetAnimatorsWithTheirRandomStart) {
    ASSERT_EQ(model->GetAnimators().Count(), 2);
    EXPECT_EQ(model->FindAnimator(water), nullptr);
    EXPECT_EQ(model->FindAnimator(model->FindNode("wavemarker", -1, false)), nullptr) << "no mesh, not drawn";
    const SurfaceAnimator* w = model->FindAnimator(wave);
    const SurfaceAnimator* f = model->FindAnimator(foam);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(w->nodeIndex, wave);
    EXPECT_EQ(w->node, model->GetNode(wave));
    EXPECT_FALSE(w->isFoam);
    EXPECT_GE(w->phase, 0.15f);
    EXPECT_LE(w->phase, 1.0f);
    EXPECT_GE(w->speed, 0.1f);
    EXPECT_LE(w->speed, 0.15f);
    EXPECT_EQ(w->state, SurfaceAnimator::kRollingIn);
    EXPECT_EQ(w->alpha, 1.0f);
    EXPECT_TRUE(f->isFoam);
    EXPECT_GE(f->phase, 0.0f);
    EXPECT_LE(f->phase, 1.0f);
    EXPECT_GE(f->speed, 0.025f);
    EXPECT_LE(f->speed, 0.035f);
    EXPECT_EQ(f->alpha, 1.0f);
    // The water starts with its first two textures.
    EXPECT_EQ(model->GetCurrentWater(), 0);
    EXPECT_EQ(model->GetNextWater(), 1);
    EXPECT_EQ(model->GetCrossFadeTimer(), 2.0f);
    EXPECT_EQ(model->GetWaterTexture(3)->GetName(), "water4.tga");
}

TEST_F(IslandModelTest, TheCrossFadeStepsEveryTwoSecondsOnlyWithAnimatedOcean) {
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "AnimatedOcean on" : "AnimatedOcean off");
        ocean.reset();
        ocean = std::make_unique<Ocean>();
        model = ocean->GetIslandModel();
        g_animatedOcean = animated;
        for (int i = 0; i < 4; ++i)
            model->Update(0.5f);
        // At 0 the fade is not over yet: it steps when the timer falls below 0.
        EXPECT_EQ(model->GetCurrentWater(), 0);
        model->Update(0.5f);
        EXPECT_EQ(model->GetCurrentWater(), animated ? 1 : 0);
        EXPECT_EQ(model->GetNextWater(), animated ? 2 : 1);
        EXPECT_EQ(model->GetCrossFadeTimer(), 2.0f);
        // Round the four textures.
        for (int i = 0; i < 15; ++i)
            model->Update(0.5f);
        EXPECT_EQ(model->GetCurrentWater(), 0);
        EXPECT_EQ(model->GetNextWater(), 1);
        for (int i = 0; i < 5; ++i)
            model->Update(0.5f);
        EXPECT_EQ(model->GetCurrentWater(), animated ? 1 : 0);
        EXPECT_EQ(model->GetNextWater(), animated ? 2 : 1);
    }
}

TEST_F(IslandModelTest, OneWaveCycleRollsInFromTheStartThenRunsBackAndStartsAgain) {
    for (float speed : {0.1f, 0.15f}) {
        SCOPED_TRACE(speed);
        SurfaceAnimator* a = model->FindAnimator(wave);
        a->phase = 0.15f;
        a->speed = speed;
        a->alpha = 0;
        a->state = SurfaceAnimator::kRollingIn;
        const float dt = 0.01f;
        float t = 0;
        while (a->state == SurfaceAnimator::kRollingIn && t < 20) {
            model->Update(dt);
            t += dt;
            if (std::fabs(t - 2.0f) < dt / 2) {
                EXPECT_NEAR(a->alpha, 2 * 2.0f * speed, 1e-3f) << "fading in at twice the phase's pace";
            }
        }
        // 0.85 of phase at the wave's speed: 8.5 s at 0.1, 5.7 s at 0.15.
        EXPECT_NEAR(t, 0.85f / speed, 0.02f);
        EXPECT_EQ(a->phase, 1.0f);
        EXPECT_EQ(a->alpha, 1.0f);
        const float turned = t;
        while (a->state == SurfaceAnimator::kRunningBack && t < 40) {
            model->Update(dt);
            t += dt;
        }
        // Running back from 1 to 0.75 at half the speed takes as long as the alpha needs to fall to 0.
        EXPECT_NEAR(t - turned, 0.25f / (0.5f * speed), 0.02f);
        EXPECT_EQ(a->state, SurfaceAnimator::kRollingIn);
        EXPECT_EQ(a->phase, 0.15f);
        EXPECT_EQ(a->alpha, 0.0f);
        // The texture slid back to the start of its roll: v of set 0 = v of set 1 + sin(phase x pi / 2).
        for (const Uv& uv : Read(wave)) {
            EXPECT_FLOAT_EQ(uv.v0, uv.v1 + std::sin(0.15f * kPi / 2));
            EXPECT_EQ(uv.u0, uv.u1);
        }
    }
}

TEST_F(IslandModelTest, FoamDriftsOnWithoutBound) {
    SurfaceAnimator* a = model->FindAnimator(foam);
    a->phase = 0.9f;
    a->speed = 0.03f;
    for (int i = 0; i < 100; ++i)
        model->Update(0.1f);
    EXPECT_NEAR(a->phase, 1.2f, 1e-4f);
    EXPECT_EQ(a->alpha, 1.0f);
    for (const Uv& uv : Read(foam))
        EXPECT_NEAR(uv.v0, uv.v1 + std::sin(a->phase * 2 * kPi), 1e-5f);
}

TEST_F(IslandModelTest, DisplaceWaterRewritesSetZeroFromSetOne) {
    // Scale 0 takes both angles as 0: u + 0.7 amplitude, v + amplitude.
    model->DisplaceWater("WATER", 5.0f, 0.1f, 0);
    const std::vector<Uv> flat = Read(water);
    ASSERT_EQ(flat.size(), 4u);
    for (const Uv& uv : flat) {
        EXPECT_FLOAT_EQ(uv.u0, uv.u1 + 0.07f);
        EXPECT_FLOAT_EQ(uv.v0, uv.v1 + 0.1f);
    }
    EXPECT_EQ(flat[1].u1, 2.0f) << "set 1 keeps the file's values";
    // Each call starts again from set 1: it does not add up.
    model->DisplaceWater("water", 5.0f, 0.1f, 0);
    for (size_t i = 0; i < flat.size(); ++i)
        EXPECT_FLOAT_EQ(Read(water)[i].u0, flat[i].u0);
    // A ripple stays within the amplitude's band; other prefixes leave the water alone.
    model->DisplaceWater("water", 1.3f, 0.06f, 0.015f);
    for (const Uv& uv : Read(water)) {
        EXPECT_GE(uv.u0 - uv.u1, 0.06f * 0.4f - 1e-6f);
        EXPECT_LE(uv.u0 - uv.u1, 0.06f + 1e-6f);
        EXPECT_GE(uv.v0 - uv.v1, 0.06f * 0.4f - 1e-6f);
        EXPECT_LE(uv.v0 - uv.v1, 0.06f + 1e-6f);
    }
    const std::vector<Uv> rippled = Read(water);
    model->DisplaceWater("foam", 0, 0.5f, 0);
    EXPECT_EQ(Read(water)[2].v0, rippled[2].v0);
}

TEST_F(IslandModelTest, UpdateRipplesTheWaterByGameTime) {
    engine->SetGameTime(120);
    model->Update(0);
    const std::vector<Uv> updated = Read(water);
    model->DisplaceWater("water", 120 * 0.002617994f, 0.06f, 0.015f);
    for (size_t i = 0; i < updated.size(); ++i) {
        EXPECT_EQ(Read(water)[i].u0, updated[i].u0);
        EXPECT_EQ(Read(water)[i].v0, updated[i].v0);
    }
}

TEST_F(IslandModelTest, ShiftTextureVMovesSetZerosV) {
    model->ShiftTextureV(wave, 0.4f);
    for (const Uv& uv : Read(wave)) {
        EXPECT_FLOAT_EQ(uv.v0, uv.v1 + 0.4f);
        EXPECT_EQ(uv.u0, uv.u1);
    }
    model->ShiftTextureV(-1, 1.0f); // no such node: nothing happens
}

TEST_F(IslandModelTest, WaterDrawsOnePassWithTheCurrentTextureWhileAnimatedOceanIsOff) {
    g_animatedOcean = false;
    for (int i = 0; i < 10; ++i)
        model->Update(0.5f);
    EXPECT_EQ(Draw(water), 2);
    ASSERT_EQ(Calls(CallKind::DrawIndexedPrimitive).size(), 1u);
    EXPECT_EQ(model->GetCurrentWater(), 0);
    EXPECT_EQ(device->GetTexture(0), WaterTexture(0));
}

TEST_F(IslandModelTest, WaterFadesTheNextTextureInWhereTheFirstPassDrew) {
    model->Update(0.5f); // 1.5 s left of the fade
    EXPECT_EQ(Draw(water), 4);
    ASSERT_EQ(Calls(CallKind::DrawIndexedPrimitive).size(), 2u);
    // The first pass: the current texture, depth less-or-equal.
    const std::vector<RecordedCall>& calls = device->Calls();
    const platform::DeviceTexture* before = nullptr;
    uint32_t depthBefore = 0;
    for (size_t i = 0; i < calls.size() && calls[i].kind != CallKind::DrawIndexedPrimitive; ++i) {
        if (calls[i].kind == CallKind::SetTexture && calls[i].stage == 0)
            before = calls[i].texture;
        if (calls[i].kind == CallKind::SetRenderState &&
            calls[i].state == static_cast<int>(RenderState::ZFunc))
            depthBefore = calls[i].value;
    }
    EXPECT_EQ(depthBefore, static_cast<uint32_t>(platform::CompareFunc::LessEqual));
    EXPECT_EQ(before, WaterTexture(0));
    // The second: the next texture, alpha (2 - 1.5) x 0.5 on diffuse and ambient, blending, depth EQUAL.
    EXPECT_EQ(device->GetTexture(0), WaterTexture(1));
    const platform::Material& m = device->GetMaterial();
    EXPECT_FLOAT_EQ(m.diffuse.a, 0.25f);
    EXPECT_FLOAT_EQ(m.ambient.a, 0.25f);
    EXPECT_FLOAT_EQ(m.specular.a, 1.0f);
    EXPECT_EQ(device->GetRenderState(RenderState::ZFunc),
              static_cast<uint32_t>(platform::CompareFunc::Equal));
    EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::SrcBlend),
              static_cast<uint32_t>(platform::BlendFactor::SrcAlpha));
    EXPECT_EQ(device->GetRenderState(RenderState::DestBlend),
              static_cast<uint32_t>(platform::BlendFactor::InvSrcAlpha));
    EXPECT_EQ(device->GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::CullMode),
              static_cast<uint32_t>(platform::CullMode::CounterClockwise));
    EXPECT_EQ(device->GetRenderState(RenderState::ColorVertex), 0u) << "colours from the material";
}

TEST_F(IslandModelTest, WavesAndFoamTakeTheirAnimatorsAlphaOnAllFourColours) {
    model->FindAnimator(wave)->alpha = 0.3f;
    EXPECT_EQ(Draw(wave), 2);
    const platform::Material& m = device->GetMaterial();
    for (float a : {m.diffuse.a, m.ambient.a, m.specular.a, m.emissive.a})
        EXPECT_FLOAT_EQ(a, 0.3f);
    EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::ColorVertex), 0u);
}

TEST_F(IslandModelTest, OtherNodesDrawWithTheirOwnMaterialWhateverTheInstanceOverrides) {
    const int island = model->FindNode("island 1", -1, false);
    ocean->GetInstance()->SetAlpha(0.5f);
    EXPECT_EQ(Draw(island), 12);
    ASSERT_EQ(Calls(CallKind::DrawIndexedPrimitive).size(), 1u);
    EXPECT_FLOAT_EQ(device->GetMaterial().diffuse.a, 1.0f);
    EXPECT_EQ(device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
}

TEST_F(IslandModelTest, WithoutACameraNothingIsDrawn) {
    engine->SetCamera(nullptr);
    for (int node : {water, wave, foam, model->FindNode("island 1", -1, false)}) {
        EXPECT_EQ(Draw(node), 0);
        EXPECT_TRUE(Calls(CallKind::DrawIndexedPrimitive).empty());
    }
}

} // namespace
