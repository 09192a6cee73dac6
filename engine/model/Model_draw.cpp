// Model device side: material textures, the meshes' device buffers, and drawing a node with its material,
// its mesh and the passes of projected textures.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProfileCounter.h"
#include "engine/math/Geometry.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cstring>

using platform::Matrix;
using platform::Vec3;

namespace {

constexpr float kDrawHuge = 3.4028235e38f;

platform::VertexFormat DeviceFormat(const VertexLayout& layout) {
    platform::VertexFormat f;
    f.normal = layout.normalOffset >= 0;
    f.diffuse = layout.colorOffset >= 0;
    f.specular = layout.specularOffset >= 0;
    f.texCoordSets = static_cast<uint8_t>(std::min(layout.texSetCount, 3));
    for (int i = 0; i < f.texCoordSets; ++i)
        f.texCoordSize[i] = static_cast<uint8_t>(layout.texFloats[i]);
    return f;
}

// What a node without material is drawn with: white, as its vertices are.
platform::Material WhiteMaterial() {
    platform::Material m;
    m.diffuse = m.ambient = m.specular = {1, 1, 1, 1};
    m.emissive = {0, 0, 0, 1};
    return m;
}

platform::Material DeviceMaterial(const ModelMaterial& material) {
    platform::Material m;
    m.diffuse = material.diffuse;
    m.ambient = material.ambient;
    m.specular = material.specular;
    m.emissive = material.emissive;
    m.power = material.power;
    return m;
}

void PutFloats(uint8_t* at, const float* values, int count) {
    std::memcpy(at, values, sizeof(float) * count);
}

} // namespace

bool Model::TextureHasAlpha(const Texture* texture) {
    return texture && texture->HasAlpha();
}

void Model::ReleaseMaterialTexture(ModelMaterial& material) {
    if (material.texture)
        material.texture->Release();
    material.texture = nullptr;
}

void Model::LoadMaterialTexture(ModelMaterial& material) {
    material.texture = nullptr;
    TextureManager* textures = g_engine ? g_engine->GetTextureManager() : nullptr;
    if (g_loadModelTextures && textures)
        material.texture = textures->LoadTexture(material.texturePath.c_str(), false);
    if (!material.texture)
        Log("***FAILED to load texture '%s'", material.texturePath.c_str());
}

bool Model::SetNodeTexture(int node, const char* file) {
    MeshNode* n = GetNode(node);
    if (!n || !n->material || !(n->material->texture || n->material->hasTexturePath) || !file)
        return false;
    ModelMaterial& m = *n->material;
    if (!g_loadModelTextures) {
        ReleaseMaterialTexture(m);
        return false;
    }
    TextureManager* textures = g_engine ? g_engine->GetTextureManager() : nullptr;
    Texture* texture = textures ? textures->LoadTexture(file, false) : nullptr;
    if (!texture)
        return false;
    ReleaseMaterialTexture(m);
    m.texture = texture;
    m.texturePath = file;
    return true;
}

bool Model::ClearNodeTexture(int node, const char* file) {
    MeshNode* n = GetNode(node);
    if (!n || !n->material || !(n->material->texture || n->material->hasTexturePath))
        return false;
    ReleaseMaterialTexture(*n->material);
    if (file)
        n->material->texturePath = file;
    return true;
}

bool Model::CreateBuffers(MeshNode& node) {
    if (!g_device)
        return true;
    const bool collision = node.collision;
    const uint32_t vertexBytes =
        static_cast<uint32_t>(node.layout.stride) * static_cast<uint32_t>(node.vertexCount);
    const uint32_t indexBytes = static_cast<uint32_t>(node.indices.size() * sizeof(uint16_t));
    const platform::MemoryPool pool =
        collision ? platform::MemoryPool::SystemMemory : platform::MemoryPool::Managed;
    const uint32_t usage = collision ? platform::kUsageDynamic : platform::kUsageWriteOnly;
    node.vertexBuffer = g_device->CreateVertexBuffer(vertexBytes, usage, DeviceFormat(node.layout), pool);
    node.indexBuffer = g_device->CreateIndexBuffer(indexBytes, usage, pool);
    if (!node.vertexBuffer || !node.indexBuffer || !WriteVertices(node)) {
        node.vertexBuffer.reset();
        node.indexBuffer.reset();
        return false;
    }
    void* indices = node.indexBuffer->Lock(0, 0, 0);
    if (!indices)
        return false;
    std::memcpy(indices, node.indices.data(), indexBytes);
    node.indexBuffer->Unlock();
    return true;
}

bool Model::WriteVertices(MeshNode& node) {
    uint8_t* out = static_cast<uint8_t*>(node.vertexBuffer->Lock(0, 0, 0));
    if (!out)
        return false;
    const VertexLayout& l = node.layout;
    for (int i = 0; i < node.vertexCount; ++i) {
        uint8_t* v = out + static_cast<size_t>(i) * l.stride;
        const Vec3& p = node.positions[i];
        const float position[3] = {p.x, p.y, p.z};
        PutFloats(v, position, 3);
        if (l.normalOffset >= 0) {
            const float normal[3] = {node.normals[i].x, node.normals[i].y, node.normals[i].z};
            PutFloats(v + l.normalOffset, normal, 3);
        }
        if (l.colorOffset >= 0)
            std::memcpy(v + l.colorOffset, &node.colors[i], 4);
        const float uv[2] = {node.uvs[i].x, node.uvs[i].y};
        if (l.texSetCount > 0)
            PutFloats(v + l.texOffset[0], uv, 2);
        if (l.texSetCount > 1)
            PutFloats(v + l.texOffset[1], uv, 2);
        if (l.texSetCount > 2)
            PutFloats(v + l.texOffset[2], position, 3);
    }
    node.vertexBuffer->Unlock();
    return true;
}

void Model::ApplyMaterial(int node, int stage, const NodeState* state) {
    const MeshNode* n = GetNode(node);
    if (!n || !g_device || !g_renderStateCache)
        return;
    const NodeOverride* o = state ? state->override.get() : nullptr;
    bool translucent = false;
    platform::Material material = n->material ? DeviceMaterial(*n->material) : WhiteMaterial();
    if (o && o->alphaOn) {
        for (platform::ColorValue* c :
             {&material.diffuse, &material.ambient, &material.specular, &material.emissive})
            c->a = std::min(c->a, o->alpha);
        translucent = true;
    }
    g_device->SetMaterial(material);
    if (n->material && n->material->texture) {
        if (n->vertexAlpha || n->material->texture->HasAlpha())
            translucent = true;
        Texture* texture = o && o->textureOn ? o->texture : n->material->texture;
        g_renderStateCache->SetTextureStage(stage, texture, n->material->linear ? 1 : 0, 0);
    } else {
        if (n->material && n->vertexAlpha)
            translucent = true;
        g_renderStateCache->SetTextureStage(stage, nullptr, -1, -1);
    }
    const int blend = n->additive   ? RenderStateCache::kAdditive
                      : translucent ? RenderStateCache::kAlpha
                                    : RenderStateCache::kOpaque;
    g_renderStateCache->SetStates(
        -1, blend, RenderStateCache::kDepthLessEqual, 0, RenderStateCache::kCullCounterClockwise, -1,
        n->vertexColors ? RenderStateCache::kVertexColours : RenderStateCache::kMaterialColours);
}

platform::Material Model::GetDeviceMaterial(int node) const {
    const MeshNode* n = GetNode(node);
    return n && n->material ? DeviceMaterial(*n->material) : WhiteMaterial();
}

int Model::DrawNode(int node, const NodeState* state) {
    ApplyMaterial(node, 0, state);
    return DrawMesh(node, state);
}

int Model::DrawMesh(int node, const NodeState* state) {
    const MeshNode* n = GetNode(node);
    if (!n || !g_device || !g_renderStateCache)
        return 0;
    const NodeOverride* o = state ? state->override.get() : nullptr;
    const bool twoSided = o ? o->twoSided : (n->material && n->material->twoSided);
    g_renderStateCache->SetStates(
        n->drawPass == kRenderSky ? 1 : 0, -1, -1, 0,
        twoSided ? RenderStateCache::kCullNone : RenderStateCache::kCullCounterClockwise, -1, -1);
    g_device->SetVertexFormat(DeviceFormat(n->layout));
    bool ready = true;
    if (!n->vertexBuffer ||
        g_device->SetStreamSource(n->vertexBuffer.get(), static_cast<uint32_t>(n->layout.stride)) !=
            platform::DeviceResult::Ok) {
        Log("SetStreamSource failed");
        ready = false;
    }
    if (!n->indexBuffer || g_device->SetIndices(n->indexBuffer.get(), 0) != platform::DeviceResult::Ok) {
        Log("SetIndices failed");
        ready = false;
    }
    if (!ready)
        return 0;
    g_device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0,
                                   static_cast<uint32_t>(n->vertexCount), 0,
                                   static_cast<uint32_t>(n->faceCount));
    g_drawCallCounter.Add(1);
    return n->faceCount;
}

int Model::RenderNode(int node, const NodeState* state, bool projectorPasses) {
    const MeshNode* n = GetNode(node);
    if (!n || !n->drawable || !state || !g_device)
        return 0;
    g_device->SetTransform(platform::TransformKind::World, state->world);
    int primitives = DrawNode(node, state);
    if (projectorPasses && !n->noProjection && g_engine) {
        const float r = state->sphereRadius;
        const Vec3 c = state->sphereCentre;
        const Vec3 nodeMin{c.x - r, c.y - r, c.z - r}, nodeMax{c.x + r, c.y + r, c.z + r};
        const PtrArray<Projector>& projectors = g_engine->GetProjectors();
        Camera* camera = g_engine->GetCamera();
        for (int i = 0; i < projectors.Count(); ++i) {
            const Projector* p = projectors[i];
            if (!p || !p->active || !(p->alpha > 0))
                continue;
            const Vec3 boxMin{p->position.x - p->size, p->position.y - p->size, -kDrawHuge};
            const Vec3 boxMax{p->position.x + p->size, p->position.y + p->size, kDrawHuge};
            if (!BoxesOverlap(nodeMin, nodeMax, boxMin, boxMax))
                continue;
            if (!camera || !camera->IsBoxVisible(boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z))
                continue;
            ApplyProjector(node, p, state, 0);
            primitives += DrawMesh(node, state);
        }
    }
    g_device->SetTextureStageState(0, platform::TextureStageState::TexCoordIndex, 0);
    g_device->SetTextureStageState(0, platform::TextureStageState::TextureTransformFlags,
                                   static_cast<uint32_t>(platform::TextureTransform::Disable));
    return primitives;
}

void Model::ApplyProjector(int node, const Projector* projector, const NodeState* state, int stage) {
    const MeshNode* n = GetNode(node);
    if (!n || !projector || !g_device || !g_renderStateCache)
        return;
    platform::Material material = n->material ? DeviceMaterial(*n->material) : WhiteMaterial();
    material.diffuse.a = projector->alpha;
    material.ambient.a = projector->alpha;
    g_device->SetMaterial(material);

    const float size = projector->size;
    const float inverse = size != 0 ? 1.0f / size : 1.0f;
    Matrix t = state ? state->world : Matrix::Identity();
    t = t * platform::Translation(-projector->position.x, -projector->position.y, 0);
    t = t * platform::RotationZ(-projector->angle);
    t = t * platform::Translation(size, size, 0);
    t = t * platform::Scaling(inverse, inverse, 0);
    t = t * platform::Translation(-0.5f, -1, 1);
    t = t * platform::Scaling(1, -1, 1);
    t = t * platform::Translation(0, 0.5f, 0);

    g_renderStateCache->SetTextureStage(stage, projector->texture, 1, 1);
    g_renderStateCache->SetStates(
        1, projector->additive ? RenderStateCache::kAdditive : RenderStateCache::kAlpha,
        RenderStateCache::kDepthEqual, 0, RenderStateCache::kCullCounterClockwise, -1,
        RenderStateCache::kMaterialColours);
    g_device->SetTextureStageState(stage, platform::TextureStageState::TexCoordIndex, 2);
    g_device->SetTextureStageState(stage, platform::TextureStageState::TextureTransformFlags,
                                   static_cast<uint32_t>(platform::TextureTransform::Count2));
    g_device->SetTransform(platform::TransformKind::Texture0, t);
}
