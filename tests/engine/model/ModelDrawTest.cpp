// Model drawing on the recording device: material and blend states, mesh draw calls, buffers in the drawn
// layout, device failures.
#include "engine/core/Engine.h"
#include "engine/core/SettingsTable.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingGraphicsSystem.h"
#include "platform/math/VectorMath.h"
#include "tests/support/engine/DeviceGlobals.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/writers/ModelFixtures.h"
#include "tests/support/writers/TgaBytes.h"

#include <cmath>
#include <cstring>
#include <fstream>

using platform::BlendFactor;
using platform::CullMode;
using platform::RenderState;
using platform::headless::RecordingDevice;

namespace {

// An engine whose texture manager the test provides.
class TextureEngine : public Engine {
public:
    void SetTextures(TextureManager* textures) { m_textureManager = textures; }
    Projector* AddProjector(Texture* texture, platform::Vec3 position, float size, float alpha, bool active,
                            bool additive) {
        Projector* p = Engine::AddProjector();
        p->texture = texture;
        p->position = position;
        p->size = size;
        p->alpha = alpha;
        p->active = active ? 1 : 0;
        p->additive = additive ? 1 : 0;
        return p;
    }
    void ClearProjectors() {
        while (GetProjectors().Count() > 0) {
            Projector* p = GetProjectors()[0];
            p->texture = nullptr;
            ReleaseProjector(p);
        }
    }
};

// A device that refuses stream or index set-up, or buffer creation, on request.
class FailingDevice : public RecordingDevice {
public:
    using RecordingDevice::RecordingDevice;
    platform::DeviceResult SetStreamSource(platform::VertexBuffer* b, uint32_t stride) override {
        RecordingDevice::SetStreamSource(b, stride);
        return failStream ? platform::DeviceResult::InvalidCall : platform::DeviceResult::Ok;
    }
    platform::DeviceResult SetIndices(platform::IndexBuffer* b, uint32_t base) override {
        RecordingDevice::SetIndices(b, base);
        return failIndices ? platform::DeviceResult::InvalidCall : platform::DeviceResult::Ok;
    }
    std::unique_ptr<platform::VertexBuffer> CreateVertexBuffer(uint32_t size, uint32_t usage,
                                                               const platform::VertexFormat& format,
                                                               platform::MemoryPool pool) override {
        if (refuseBuffers)
            return nullptr;
        return RecordingDevice::CreateVertexBuffer(size, usage, format, pool);
    }
    bool failStream = false, failIndices = false, refuseBuffers = false;
};

class ModelDrawTest : public modeltest::ModelTestBase {
protected:
    void SetUp() override {
        ModelTestBase::SetUp();
        g_weldNormals = false;
        g_loadModelTextures = true;
        platform::PresentParams params = BackBufferParams(64, 48);
        device = std::make_unique<FailingDevice>(params);
        globals = std::make_unique<DeviceGlobals>(&system, device.get(), params);
        g_textureScaledown = 0;
        textures = std::make_unique<TextureManager>(device.get());
        engine.SetTextures(textures.get());
        g_engine = &engine;
        std::filesystem::create_directories("Models");
        WriteTga("Models/alpha.tga", 32);
        WriteTga("Models/plain.tga", 24);
        WriteTga("Models/other.tga", 24);
    }
    void TearDown() override {
        models.clear();
        g_engine = nullptr;
        textures.reset();
        globals.reset();
        device.reset();
        g_weldNormals = true;
        ModelTestBase::TearDown();
    }
    static void WriteTga(const std::string& path, int depth) {
        WriteText(path, tga_bytes::Solid(8, 8, depth, 0x80FFFFFF));
    }
    Model* Read(const std::string& description) {
        WriteDescription("Models/m.zk3", description);
        models.push_back(std::make_unique<Model>());
        Model* model = models.back().get();
        model->SetPath("Models\\m.zk3");
        model->Load();
        return model;
    }
    uint32_t State(RenderState s) const { return device->GetRenderState(s); }

    platform::headless::RecordingGraphicsSystem system;
    std::unique_ptr<FailingDevice> device;
    std::unique_ptr<DeviceGlobals> globals;
    std::unique_ptr<TextureManager> textures;
    TextureEngine engine;
    std::vector<std::unique_ptr<Model>> models;
};

// Node slots: 0 root, 1 alphaTex (alpha texture), 2 plainTex, 3 coloured (vertex colours with alpha, no
// texture), 4 bare (no material), 5 twoSided, 6 *hull.
const char* const kMaterials = R"(
material 1 diffuse 0.5 0.5 0.5 texture alpha.tga
material 2 diffuse 1 0 0 texture plain.tga nearest
material 3 diffuse 0 1 0
material 4 diffuse 0 0 1 twosided
node root
node alphaTex parent root mesh 1
triangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF
node plainTex parent root mesh 2
triangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF
node coloured parent root mesh 3
triangle 0 0 0 1 0 0 0 1 0 0x80FF0000
node bare parent root mesh 9
triangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF
node twoSided parent root mesh 4
triangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF
node *hull parent root mesh 1
box 0 0 0 1 1 1 0xFFFFFFFF
)";

TEST_F(ModelDrawTest, MaterialStatesFollowTextureAlphaAdditiveAndOverrides) {
    Model* model = Read(kMaterials);
    Texture* alpha = model->GetNodeTexture(1);
    Texture* plain = model->GetNodeTexture(2);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(alpha->HasAlpha());
    EXPECT_EQ(model->GetNode(1)->drawPass, 4);
    EXPECT_EQ(model->GetNode(2)->drawPass, 2);
    EXPECT_EQ(model->GetNode(1)->material->texturePath, "Models\\alpha.tga");
    struct Case {
        const char* what;
        int node;
        bool additive;
        float alphaOverride; // below 0: no override
        Texture* replacement;
        BlendFactor dest; // Zero: opaque
        Texture* stageTexture;
        bool vertexColours;
        float diffuseAlpha;
    } cases[] = {
        {"alpha texture", 1, false, -1, nullptr, BlendFactor::InvSrcAlpha, alpha, false, 1},
        {"additive beats translucent", 1, true, -1, nullptr, BlendFactor::One, alpha, false, 1},
        {"plain texture", 2, false, -1, nullptr, BlendFactor::Zero, plain, false, 1},
        {"replacement texture", 2, false, -1, alpha, BlendFactor::Zero, alpha, false,
         1}, // its alpha not counted
        {"alpha override", 2, false, 0.25f, nullptr, BlendFactor::InvSrcAlpha, plain, false, 0.25f},
        {"vertex alpha", 3, false, -1, nullptr, BlendFactor::InvSrcAlpha, nullptr, true, 1},
        {"no material", 4, false, -1, nullptr, BlendFactor::Zero, nullptr, false, 1},
        {"no material faded", 4, false, 0.5f, nullptr, BlendFactor::InvSrcAlpha, nullptr, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelInstance instance(model, false);
        model->SetNodeAdditive(c.node, c.additive);
        if (c.alphaOverride >= 0) {
            NodeOverride* o = instance.GetNodeOverride(c.node, true);
            o->alphaOn = true;
            o->alpha = c.alphaOverride;
        }
        if (c.replacement)
            instance.ReplaceTexture(model->GetNodeTexture(c.node), c.replacement);
        // Leave different states behind first, as a previous draw would.
        device->SetMaterial(platform::Material{});
        globals->Cache().SetStates(1, RenderStateCache::kAdditive, RenderStateCache::kDepthEqual, 1,
                                   RenderStateCache::kCullNone, -1, RenderStateCache::kVertexColours);
        globals->Cache().SetTextureStage(0, plain, 0, 1);
        globals->Cache().Reset();
        model->ApplyMaterial(c.node, 0, instance.GetNodeState(c.node));
        model->SetNodeAdditive(c.node, false);
        EXPECT_EQ(State(RenderState::AlphaBlendEnable), c.dest == BlendFactor::Zero ? 0u : 1u);
        EXPECT_EQ(State(RenderState::DestBlend), static_cast<uint32_t>(c.dest));
        EXPECT_EQ(State(RenderState::ZFunc), static_cast<uint32_t>(platform::CompareFunc::LessEqual));
        EXPECT_EQ(State(RenderState::ZWriteEnable), 1u);
        EXPECT_EQ(State(RenderState::CullMode), static_cast<uint32_t>(CullMode::CounterClockwise));
        EXPECT_EQ(State(RenderState::ColorVertex), c.vertexColours ? 1u : 0u);
        EXPECT_EQ(device->GetTexture(0), c.stageTexture ? c.stageTexture->GetDeviceTexture() : nullptr);
        const platform::Material& m = device->GetMaterial();
        EXPECT_FLOAT_EQ(m.diffuse.a, c.diffuseAlpha);
        EXPECT_FLOAT_EQ(m.emissive.a, std::min(1.0f, c.diffuseAlpha));
        if (c.node == 4) { // white, as the vertices of a mesh without material
            EXPECT_EQ(m.diffuse.r, 1.0f);
            EXPECT_EQ(m.ambient.g, 1.0f);
            EXPECT_EQ(m.specular.b, 1.0f);
            EXPECT_EQ(m.emissive.r, 0.0f);
        }
    }
    // Filtering follows the material's flag: the plain material asks for it off.
    globals->Cache().Reset();
    model->ApplyMaterial(2, 0, nullptr);
    EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::MagFilter),
              static_cast<uint32_t>(platform::TextureFilter::None));
    EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::AddressU),
              static_cast<uint32_t>(platform::TextureAddress::Wrap));
}

TEST_F(ModelDrawTest, DrawMeshCullingLightingAndTheDrawCall) {
    Model* model = Read(kMaterials);
    struct Case {
        const char* what;
        int node;
        int overrideTwoSided; // -1 none
        int pass;
        CullMode cull;
        uint32_t lighting;
    } cases[] = {
        {"one-sided", 2, -1, 2, CullMode::CounterClockwise, 1},
        {"two-sided material", 5, -1, 2, CullMode::None, 1},
        {"override clears two-sided", 5, 0, 2, CullMode::CounterClockwise, 1},
        {"override sets two-sided", 2, 1, 2, CullMode::None, 1},
        {"sky pass is unlit", 2, -1, 1, CullMode::CounterClockwise, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelInstance instance(model, false);
        if (c.overrideTwoSided >= 0)
            instance.SetNodeTwoSided(c.node, c.overrideTwoSided != 0);
        const int pass = model->GetNode(c.node)->drawPass;
        model->GetNode(c.node)->drawPass = c.pass;
        globals->Cache().Reset();
        device->ClearCalls();
        EXPECT_EQ(model->DrawMesh(c.node, instance.GetNodeState(c.node)), 1);
        model->GetNode(c.node)->drawPass = pass;
        EXPECT_EQ(State(RenderState::CullMode), static_cast<uint32_t>(c.cull));
        EXPECT_EQ(State(RenderState::Lighting), c.lighting);
        const std::vector<std::string> draws =
            device->CallTexts(platform::headless::CallKind::DrawIndexedPrimitive);
        EXPECT_EQ(draws, (std::vector<std::string>{"DrawIndexedPrimitive TriangleList 0 3 0 1"}));
        EXPECT_EQ(device->GetVertexFormat().Stride(), 56);
    }
}

TEST_F(ModelDrawTest, BuffersHoldTheDrawnLayout) {
    Model* model = Read(R"(
material 1 diffuse 1 1 1
node a mesh 1
vertex 1 2 3 0 0 1 0xFF102030 0.25 0.75
vertex 4 5 6 0 1 0 0xFF102030 0.5 0.5
vertex 7 8 9 1 0 0 0xFF102030 1 0
face 0 1 2
node *c parent a mesh 1
vertex 1 2 3 0 0 1 0xFFFFFFFF 0 0
vertex 4 5 6 0 0 1 0xFFFFFFFF 0 0
vertex 7 8 9 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
)");
    const MeshNode* drawn = model->GetNode(0);
    auto* vb = static_cast<platform::headless::RecordingBuffer*>(drawn->vertexBuffer.get());
    ASSERT_NE(vb, nullptr);
    ASSERT_EQ(vb->Bytes().size(), 3u * 56);
    float f[14];
    std::memcpy(f, vb->Bytes().data() + 56, 24);
    std::memcpy(f + 6, vb->Bytes().data() + 56 + 28, 28);
    uint32_t colour;
    std::memcpy(&colour, vb->Bytes().data() + 56 + 24, 4);
    const float expected[13] = {4, 5, 6, 0, 1, 0, 0.5f, 0.5f, 0.5f, 0.5f, 4, 5, 6};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(f[i], expected[i]) << i;
    EXPECT_EQ(colour, 0xFF102030u);
    auto* ib = static_cast<platform::headless::RecordingIndexBuffer*>(drawn->indexBuffer.get());
    uint16_t indices[3];
    std::memcpy(indices, ib->Bytes().data(), 6);
    EXPECT_EQ(indices[1], 2); // turned around
    const MeshNode* collision = model->GetNode(1);
    auto* cb = static_cast<platform::headless::RecordingBuffer*>(collision->vertexBuffer.get());
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->Bytes().size(), 3u * 12);
    std::memcpy(f, cb->Bytes().data() + 24, 12);
    EXPECT_EQ(f[0], 7.0f);
    EXPECT_EQ(f[2], 9.0f);
}

TEST_F(ModelDrawTest, FailedStreamOrIndexSetupSkipsOnlyThatDraw) {
    Model* model = Read(kMaterials);
    struct Case {
        bool stream, indices;
        std::vector<std::string> lines;
    } cases[] = {
        {true, false, {"SetStreamSource failed"}},
        {false, true, {"SetIndices failed"}},
        {true, true, {"SetStreamSource failed", "SetIndices failed"}},
    };
    for (const Case& c : cases) {
        device->failStream = c.stream;
        device->failIndices = c.indices;
        device->ClearCalls();
        LogLines().clear();
        EXPECT_EQ(model->DrawMesh(2, nullptr), 0);
        EXPECT_EQ(LogLines(), c.lines);
        EXPECT_TRUE(device->CallTexts(platform::headless::CallKind::DrawIndexedPrimitive).empty());
    }
    device->failStream = device->failIndices = false;
    EXPECT_EQ(model->DrawMesh(2, nullptr), 1); // the next draw goes on
}

TEST_F(ModelDrawTest, ARefusedBufferFailsTheRead) {
    device->refuseBuffers = true;
    WriteDescription("Models/m.zk3", "node a mesh 0\ntriangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF\n");
    Model model;
    model.SetPath("Models\\m.zk3");
    EXPECT_FALSE(model.ReadFile("Models\\m.zk3"));
    EXPECT_TRUE(LoggedLine("*a FAILED TO LOAD"));
    EXPECT_EQ(model.GetNodeCount(), 0);
}

TEST_F(ModelDrawTest, SetNodeTextureReplacesTheSharedTexture) {
    Model* model = Read(kMaterials);
    Texture* before = model->GetNodeTexture(2);
    EXPECT_TRUE(model->SetNodeTexture(2, "Models\\other.tga"));
    EXPECT_NE(model->GetNodeTexture(2), before);
    EXPECT_EQ(model->GetNode(2)->material->texturePath, "Models\\other.tga");
    EXPECT_FALSE(model->SetNodeTexture(3, "Models\\other.tga")); // untextured material
    EXPECT_FALSE(model->SetNodeTexture(4, "Models\\other.tga")); // no material
    g_loadModelTextures = false;
    EXPECT_FALSE(model->SetNodeTexture(2, "Models\\plain.tga"));
    EXPECT_EQ(model->GetNodeTexture(2), nullptr);
    g_loadModelTextures = true;
}

TEST_F(ModelDrawTest, InstanceItemsFollowVisibilityAlphaAndPasses) {
    Model* model = Read(kMaterials);
    const int before = engine.GetDrawList().Count();
    {
        ModelInstance instance(model, false);
        instance.TranslateNode(0, 100, 0, 0);
        instance.Update(0);
        EXPECT_EQ(engine.GetDrawList().Count(), before + 5); // every drawn mesh; not the root or *hull
        EXPECT_EQ(instance.GetNodeState(0)->drawItem, nullptr);
        EXPECT_EQ(instance.GetNodeState(6)->drawItem, nullptr);
        const int ownPass[7] = {0, 4, 2, 4, 2, 2, 0};
        for (int node = 1; node <= 5; ++node) {
            const RenderItem* item = instance.GetNodeState(node)->drawItem;
            ASSERT_NE(item, nullptr) << node;
            EXPECT_EQ(item->mode, ownPass[node]) << node;
            EXPECT_EQ(item->ownerValue, node);
            EXPECT_EQ(item->owner, &instance);
            EXPECT_EQ(item->cullType, kCullSphere);
            EXPECT_EQ(item->position, instance.GetNodeState(node)->sphereCentre);
            EXPECT_GT(item->radius, 0.0f);
        }
        EXPECT_EQ(instance.GetNodeState(1)->drawItem->texture, model->GetNodeTexture(1));

        instance.ShowNode(2, false);
        EXPECT_FALSE(instance.IsNodeVisible(2));
        EXPECT_NE(instance.GetNodeState(2)->drawItem, nullptr); // the item follows at the next update
        instance.Update(0);
        EXPECT_EQ(instance.GetNodeState(2)->drawItem, nullptr);
        EXPECT_EQ(engine.GetDrawList().Count(), before + 4);
        instance.ShowNode(2, true);
        instance.Update(0);
        EXPECT_NE(instance.GetNodeState(2)->drawItem, nullptr);
        EXPECT_EQ(engine.GetDrawList().Count(), before + 5);

        instance.SetAlpha(0.5f);
        for (int node = 1; node <= 5; ++node)
            EXPECT_EQ(instance.GetNodeState(node)->drawItem->mode, kRenderTranslucent) << node;
        instance.SetAlpha(1.0f);
        for (int node = 1; node <= 5; ++node)
            EXPECT_EQ(instance.GetNodeState(node)->drawItem->mode, ownPass[node]) << node;

        device->ClearCalls();
        EXPECT_EQ(instance.Render(instance.GetNodeState(2)->drawItem), 1);
        EXPECT_EQ(device->CallTexts(platform::headless::CallKind::DrawIndexedPrimitive).size(), 1u);
        EXPECT_EQ(device->GetTransform(platform::TransformKind::World).m[3][0], 100.0f);
    }
    EXPECT_EQ(engine.GetDrawList().Count(), before); // the destructor gave every item back

    ModelInstance sky(model, false);
    sky.SetNodeBlendMode(2, kRenderSky);
    const int collisionPass = model->GetNode(6)->drawPass;
    sky.SetNodeBlendMode(6, kRenderSky); // not drawable: ignored
    EXPECT_EQ(model->GetNode(6)->drawPass, collisionPass);
    sky.TranslateNode(0, 0, 0, 50);
    sky.Update(0);
    const RenderItem* item = sky.GetNodeState(2)->drawItem;
    EXPECT_EQ(item->mode, kRenderSky);
    EXPECT_EQ(item->cullType, 0);
    EXPECT_EQ(item->position, (platform::Vec3{0, 0, 50})); // the node's origin, not its sphere
    model->GetNode(2)->drawPass = 2;
}

TEST_F(ModelDrawTest, ProjectorStatesAndTextureMatrix) {
    Model* model = Read(kMaterials);
    Texture* shadow = model->GetNodeTexture(2);
    Projector projector;
    projector.texture = shadow;
    projector.position = {10, 20, 0};
    projector.size = 4;
    projector.angle = 0.5f;
    projector.alpha = 0.75f;
    for (bool additive : {false, true}) {
        SCOPED_TRACE(additive);
        projector.additive = additive ? 1 : 0;
        ModelInstance instance(model, true);
        instance.TranslateNode(0, 3, 4, 5);
        instance.ComputeNodeMatrix(2);
        globals->Cache().Reset();
        model->ApplyProjector(2, &projector, instance.GetNodeState(2), 0);
        EXPECT_EQ(State(RenderState::DestBlend),
                  static_cast<uint32_t>(additive ? BlendFactor::One : BlendFactor::InvSrcAlpha));
        EXPECT_EQ(State(RenderState::ZFunc), static_cast<uint32_t>(platform::CompareFunc::Equal));
        EXPECT_EQ(State(RenderState::Lighting), 0u);
        EXPECT_EQ(State(RenderState::ColorVertex), 0u);
        EXPECT_EQ(device->GetTexture(0), shadow->GetDeviceTexture());
        EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::AddressU),
                  static_cast<uint32_t>(platform::TextureAddress::Clamp));
        EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::TexCoordIndex), 2u);
        EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::TextureTransformFlags),
                  static_cast<uint32_t>(platform::TextureTransform::Count2));
        EXPECT_FLOAT_EQ(device->GetMaterial().diffuse.a, 0.75f);
        EXPECT_FLOAT_EQ(device->GetMaterial().ambient.a, 0.75f);
        // A node-space point at the projector's centre maps to the middle of the texture.
        const platform::Matrix& t = device->GetTransform(platform::TransformKind::Texture0);
        const platform::Vec3 centre = platform::TransformPoint({10 - 3, 20 - 4, 0}, t);
        EXPECT_NEAR(centre.x, 0.5f, 1e-5);
        EXPECT_NEAR(centre.y, 0.5f, 1e-5);
        const platform::Vec3 corner = platform::TransformPoint({10 - 3 - 4, 20 - 4 - 4, 0}, t);
        const platform::Vec3 turned = platform::TransformPoint({10 - 3 + 4, 20 - 4 - 4, 0}, t);
        EXPECT_GT(std::fabs(corner.x - turned.x) + std::fabs(corner.y - turned.y), 0.5f);
    }
}

TEST_F(ModelDrawTest, ProjectorPassesOnlyForActiveVisibleOverlappingProjectors) {
    Model* model = Read(kMaterials);
    Camera camera;
    camera.SetEye({0, -50, 20});
    camera.SetAt({0, 0, 0});
    camera.SetUp({0, 0, 1});
    g_screenWidth = 64;
    g_screenHeight = 48;
    camera.UpdateFrustum();
    engine.SetCamera(&camera);
    Texture* shadow = model->GetNodeTexture(2);
    struct Case {
        const char* what;
        bool instancePasses;
        platform::Vec3 position;
        float alpha;
        bool active;
        bool noProjection;
        int draws;
    } cases[] = {
        {"overlapping", true, {0, 0, 0}, 0.5f, true, false, 2},
        {"instance without passes", false, {0, 0, 0}, 0.5f, true, false, 1},
        {"inactive", true, {0, 0, 0}, 0.5f, false, false, 1},
        {"transparent", true, {0, 0, 0}, 0, true, false, 1},
        {"far away", true, {500, 0, 0}, 0.5f, true, false, 1},
        {"node marked no-projection", true, {0, 0, 0}, 0.5f, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.AddProjector(shadow, c.position, 3, c.alpha, c.active, false);
        model->GetNode(2)->noProjection = c.noProjection;
        ModelInstance instance(model, c.instancePasses);
        instance.ComputeNodeMatrix(2);
        device->ClearCalls();
        EXPECT_EQ(model->RenderNode(2, instance.GetNodeState(2), c.instancePasses), c.draws);
        EXPECT_EQ(device->CallTexts(platform::headless::CallKind::DrawIndexedPrimitive).size(),
                  static_cast<size_t>(c.draws));
        EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::TexCoordIndex), 0u);
        EXPECT_EQ(device->GetTextureStageState(0, platform::TextureStageState::TextureTransformFlags),
                  static_cast<uint32_t>(platform::TextureTransform::Disable));
        engine.ClearProjectors();
    }
    model->GetNode(2)->noProjection = false;
    EXPECT_EQ(model->RenderNode(6, nullptr, true), 0); // a collision node is never drawn
    engine.SetCamera(nullptr);
}

} // namespace
