// IslandModel: the sea nodes' set-up, their per-frame animation (cross-fade, ripples, waves and foam) and
// drawing the island's nodes with their own materials.
#include "battlefield/environment/IslandModel.h"

#include "battlefield/effects/EffectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsTable.h"
#include "engine/math/GameRandom.h"
#include "engine/math/MathUtil.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The water's ripple phase per second of game time (pi / 1200), its amplitude and spatial scale.
constexpr float kRipplePerSecond = 0.002617994f;
constexpr float kRippleAmplitude = 0.06f;
constexpr float kRippleScale = 0.015f;

bool BeginsWith(const std::string& name, const char* prefix) {
    return strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool IsSeaName(const std::string& name) {
    return BeginsWith(name, "water") || BeginsWith(name, "wave") || BeginsWith(name, "foam");
}

} // namespace

IslandModel::IslandModel() = default;

IslandModel::~IslandModel() {
    for (Texture*& texture : m_waterTextures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
}

void IslandModel::SetUpSea() {
    for (int i = 0; i < kWaterTextureCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "water%d.tga", i + 1);
        ReplaceWaterTexture(i, name);
    }
    m_islandNode = FindNode("*island", -1, false);
    m_animators.Clear();
    m_seaNodes.clear();
    m_animatorOfNode.assign(static_cast<size_t>(GetNodeCount()), -1);
    for (int i = 0; i < GetNodeCount(); ++i) {
        MeshNode* node = GetNode(i);
        if (!node || !node->valid || !node->drawable || !IsSeaName(node->name))
            continue;
        if (BeginsWith(node->name, "wave") || BeginsWith(node->name, "foam")) {
            SurfaceAnimator* animator = new SurfaceAnimator;
            animator->node = node;
            animator->nodeIndex = i;
            animator->isFoam = BeginsWith(node->name, "foam");
            if (animator->isFoam) {
                animator->phase = Random01();
                animator->speed = 0.025f + 0.01f * Random01();
            } else {
                animator->phase = 0.15f + 0.85f * Random01();
                animator->speed = 0.1f + 0.05f * Random01();
                animator->state = SurfaceAnimator::kRollingIn;
            }
            animator->alpha = 1.0f;
            m_animatorOfNode[static_cast<size_t>(i)] = m_animators.Count();
            m_animators.Add(animator);
        }
        node->noProjection = true;
        m_seaNodes.push_back(i);
        Log("%s using %s", node->name.c_str(), node->material ? node->material->texturePath.c_str() : "");
    }
}

void IslandModel::ReplaceWaterTexture(int index, const char* name) {
    if (index < 0 || index >= kWaterTextureCount)
        return;
    if (m_waterTextures[index])
        m_waterTextures[index]->Release();
    m_waterTextures[index] = nullptr;
    // A missing file would be fatal in the texture manager: the water is drawn untextured instead.
    if (!FileReadable(name)) {
        Log("IslandModel: no water texture '%s'; the water is drawn untextured with it", name);
        return;
    }
    m_waterTextures[index] = g_engine ? g_engine->LoadTexture(name, false) : nullptr;
}

Texture* IslandModel::GetWaterTexture(int index) const {
    return index >= 0 && index < kWaterTextureCount ? m_waterTextures[index] : nullptr;
}

SurfaceAnimator* IslandModel::FindAnimator(int node) const {
    if (node < 0 || node >= static_cast<int>(m_animatorOfNode.size()))
        return nullptr;
    return m_animators.Get(m_animatorOfNode[static_cast<size_t>(node)]);
}

void IslandModel::Update(float dt) {
    if (MeshNode* island = GetNode(m_islandNode))
        island->collision = false;
    if (g_animatedOcean) {
        m_crossFadeTimer -= dt;
        if (m_crossFadeTimer < 0) {
            m_crossFadeTimer = kCrossFadeSeconds;
            m_currentWater = (m_currentWater + 1) % kWaterTextureCount;
            m_nextWater = (m_nextWater + 1) % kWaterTextureCount;
        }
    }
    const float gameTime = g_engine ? g_engine->GetGameTime() : 0.0f;
    DisplaceWater("water", gameTime * kRipplePerSecond, kRippleAmplitude, kRippleScale);
    for (int i = 0; i < m_animators.Count(); ++i)
        StepAnimator(*m_animators[i], dt);
}

void IslandModel::StepAnimator(SurfaceAnimator& a, float dt) {
    float angle;
    if (a.isFoam) {
        a.phase += dt * a.speed;
        angle = a.phase * 2 * kPi;
    } else {
        const float d = dt * a.speed;
        if (a.state == SurfaceAnimator::kRollingIn) {
            a.phase += d;
            a.alpha = std::min(a.alpha + 2 * d, 1.0f);
            if (a.phase > 1) {
                a.phase = 1;
                a.state = SurfaceAnimator::kRunningBack;
            }
        } else {
            a.phase -= 0.5f * d;
            a.alpha -= 2 * d;
            if (a.phase < 0.75f) {
                // A new wave begins, and breaks with the coast's wave sound at the node's centre.
                a.alpha = 0;
                a.phase = 0.15f;
                a.state = SurfaceAnimator::kRollingIn;
                const MeshNode* node = GetNode(a.nodeIndex);
                if (g_effectManager && node)
                    g_effectManager->PlayWaveSound(node->sphereCentre);
            }
        }
        angle = a.phase * kPi * 0.5f;
    }
    ShiftTextureV(a.nodeIndex, std::sin(angle));
}

void IslandModel::DisplaceWater(const char* prefix, float phase, float amplitude, float scale) {
    for (int i = 0; i < GetNodeCount(); ++i) {
        MeshNode* node = GetNode(i);
        if (!node || !node->drawable || !node->vertexBuffer || node->layout.texSetCount < 1 ||
            !BeginsWith(node->name, prefix))
            continue;
        uint8_t* vertices = static_cast<uint8_t*>(node->vertexBuffer->Lock(0, 0, 0));
        if (!vertices)
            continue;
        const size_t stride = static_cast<size_t>(node->layout.stride);
        uint8_t* out = vertices + node->layout.texOffset[0];
        for (int v = 0; v < node->vertexCount; ++v, out += stride) {
            const platform::Vec2& file = node->uvs[static_cast<size_t>(v)];
            const float a1 = scale != 0 ? (file.y * kPi + phase) / scale : 0.0f;
            const float uv[2] = {file.x + amplitude * (0.7f + 0.3f * std::sin(a1)), 0};
            const float a2 = scale != 0 ? 0.86f * (uv[0] * kPi + 1.23f * phase) / scale : 0.0f;
            const float written[2] = {uv[0], file.y + amplitude * (0.7f + 0.3f * std::cos(a2))};
            std::memcpy(out, written, sizeof written);
        }
        node->vertexBuffer->Unlock();
    }
}

void IslandModel::ShiftTextureV(int node, float offset) {
    MeshNode* n = GetNode(node);
    if (!n || !n->vertexBuffer || n->layout.texSetCount < 1)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(n->vertexBuffer->Lock(0, 0, 0));
    if (!vertices)
        return;
    const size_t stride = static_cast<size_t>(n->layout.stride);
    uint8_t* out = vertices + n->layout.texOffset[0] + sizeof(float);
    for (int v = 0; v < n->vertexCount; ++v, out += stride) {
        const float shifted = n->uvs[static_cast<size_t>(v)].y + offset;
        std::memcpy(out, &shifted, sizeof shifted);
    }
    n->vertexBuffer->Unlock();
}

int IslandModel::DrawNode(int node, const NodeState*) {
    const MeshNode* n = GetNode(node);
    // Without a current camera there is no view of the level: the device would still hold whatever view
    // and projection it had, and the sea at z = 0 would cover the screen.
    if (!n || !g_device || !g_renderStateCache || !g_engine || !g_engine->GetCamera())
        return 0;
    if (BeginsWith(n->name, "water"))
        return DrawWater(node);
    ApplyMaterial(node, 0, nullptr);
    if (BeginsWith(n->name, "wave") || BeginsWith(n->name, "foam")) {
        if (const SurfaceAnimator* animator = FindAnimator(node)) {
            platform::Material material = GetDeviceMaterial(node);
            for (platform::ColorValue* c :
                 {&material.diffuse, &material.ambient, &material.specular, &material.emissive})
                c->a = animator->alpha;
            g_device->SetMaterial(material);
            g_renderStateCache->SetStates(0, RenderStateCache::kAlpha, -1, -1, -1, -1,
                                          RenderStateCache::kMaterialColours);
        }
    }
    return DrawMesh(node, nullptr);
}

int IslandModel::DrawWater(int node) {
    ApplyMaterial(node, 0, nullptr);
    g_renderStateCache->SetTextureStage(0, m_waterTextures[m_currentWater], 1, 0);
    int primitives = DrawMesh(node, nullptr);
    if (!g_animatedOcean)
        return primitives;
    ApplyMaterial(node, 0, nullptr);
    platform::Material material = GetDeviceMaterial(node);
    material.diffuse.a = material.ambient.a = (2 - m_crossFadeTimer) * 0.5f;
    g_device->SetMaterial(material);
    g_renderStateCache->SetTextureStage(0, m_waterTextures[m_nextWater], 1, 0);
    g_renderStateCache->SetStates(0, RenderStateCache::kAlpha, RenderStateCache::kDepthEqual, 0,
                                  RenderStateCache::kCullCounterClockwise, -1,
                                  RenderStateCache::kMaterialColours);
    return primitives + DrawMesh(node, nullptr);
}
