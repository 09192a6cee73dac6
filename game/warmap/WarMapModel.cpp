// The war map's model: finding the regions, their colours and flags, and the region states.
#include "game/warmap/WarMapModel.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/model/ModelInstance.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/Sound.h"
#include "engine/ui/UIManager.h"
#include "game/warmap/WarMapScreen.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

const char* const WarMapModel::kBurstSystems[kBurstSystemCount] = {
    "MapBlastHalo", "MapExplode", "MapExplodeSparks", "MapShellExplode", "MapShellExplodeColor",
};

namespace {

// The node named exactly so, -1 when none.
int FindExact(const Model& model, const char* name) {
    for (int i = 0; i < model.GetNodeCount(); ++i)
        if (model.IsValidNode(i) && strcasecmp(model.GetNodeName(i), name) == 0)
            return i;
    return -1;
}
} // namespace

WarMapModel::WarMapModel(WarMapScreen* screen) : m_screen(screen) {
    SetPath(kModelFile);
    m_loaded = ReadFile(GetPath().c_str());
    m_explosion = new Sound;
    m_explosion->SetFileName(kExplosionSound);
    m_explosion->Load();
    m_explosion->SetVolume(UIManager::GetUIGain());
    if (m_loaded)
        FindRegions();
    ParticleManager* particles = g_engine ? g_engine->GetParticleManager() : nullptr;
    for (int i = 0; i < kBurstSystemCount; ++i)
        m_burst[i] = particles ? particles->FindDefinition(kBurstSystems[i]) : nullptr;
}

WarMapModel::~WarMapModel() {
    if (m_explosion)
        m_explosion->Stop();
    delete m_explosion;
}

void WarMapModel::FindRegions() {
    m_nodeRegion.assign(static_cast<size_t>(std::max(0, GetNodeCount())), -1);
    for (int r = 0; r < campaign::kRegionCount; ++r) {
        WarMapRegion& region = m_regions[r];
        region = WarMapRegion{};
        char name[96];
        for (int part = 0;; ++part) {
            std::snprintf(name, sizeof name, "%s %03d", campaign::kRegionNames[r], part);
            int node = FindExact(*this, name);
            if (node < 0)
                break;
            if (part >= warmap::kMaxRegionParts) {
                Log("WarMapModel: %s has more than %d parts; \"%s\" and the rest are left alone",
                    campaign::kRegionNames[r], warmap::kMaxRegionParts, name);
                break;
            }
            region.parts[region.partCount++] = node;
            if (part > 0)
                m_nodeRegion[static_cast<size_t>(node)] = r;
        }
        if (r >= campaign::kProvinceCount)
            continue;
        std::snprintf(name, sizeof name, "Allied Flag%02d", r + 1);
        region.alliedFlag = FindExact(*this, name);
        std::snprintf(name, sizeof name, "Enemy Flag%02d", r + 1);
        region.enemyFlag = FindExact(*this, name);
        if (region.alliedFlag >= 0) {
            platform::Matrix rest;
            float scale = 1;
            GetNodeRestMatrix(region.alliedFlag, rest, scale);
            for (int k = 0; k < 3; ++k)
                region.flagPosition[k] = rest.m[3][k];
        }
    }
}

void WarMapModel::ApplyMaterial(int node, int stage, const NodeState* state) {
    Model::ApplyMaterial(node, stage, state);
    if (node < 0 || node >= static_cast<int>(m_nodeRegion.size()) || !g_device)
        return;
    const int r = m_nodeRegion[static_cast<size_t>(node)];
    if (r < 0)
        return;
    platform::Material material = GetDeviceMaterial(node);
    const float* c = m_regions[r].colour;
    material.diffuse = {c[0], c[1], c[2], 1};
    material.ambient = {c[0], c[1], c[2], 1};
    g_device->SetMaterial(material);
}

float WarMapModel::Pulse(float gameTime) {
    const float j = (std::sin(gameTime) + 1.0f) * 0.5f;
    return (std::sin(kPi * j) + 1.0f) * 0.5f;
}

float WarMapModel::FlashValue(float p) {
    float f;
    if (p < 0.1f)
        f = 10.0f * p;
    else if (p <= 0.7f)
        f = 1.0f;
    else
        f = 1.0f - (p - 0.7f) * 3.3333333f;
    return std::clamp(1.0f - std::clamp(f, 0.0f, 1.0f), 0.0f, 1.0f);
}

void WarMapModel::SetRegionState(int region, RegionState state, float delay, float duration) {
    if (!IsRegion(region))
        return;
    WarMapRegion& r = m_regions[region];
    r.state = state;
    r.delay = delay;
    r.progress = 0;
    r.duration = duration;
}

void WarMapModel::StartRegionFall(int region, float delay) {
    SetRegionState(region, RegionState::kFalling, delay, 0.6f);
}

void WarMapModel::LowerAllProvinces() {
    for (int i = 0; i < campaign::kProvinceCount; ++i)
        SetRegionState(i, RegionState::kLowering, 0.3f, 0.6f);
}

void WarMapModel::FlashAllProvinces() {
    for (int i = 0; i < campaign::kProvinceCount; ++i)
        SetRegionState(i, RegionState::kFlash, 0.0f, 1.0f);
}

void WarMapModel::ColourEnemyIsland() {
    SetRegionState(campaign::kEnemyIsland, RegionState::kIslandReddening, 0.0f, 1.0f);
}

void WarMapModel::ResetRegion(int region) {
    if (!IsRegion(region))
        return;
    SetRegionColour(region, 1, 1, 1);
    SetRegionState(region, RegionState::kIdle, 0.0f, 1.0f);
    if (region < campaign::kProvinceCount)
        SetRegionFlags(region, 0, 0, 0);
}

void WarMapModel::SetRegionColour(int region, float r, float g, float b) {
    if (!IsRegion(region))
        return;
    m_regions[region].colour[0] = r;
    m_regions[region].colour[1] = g;
    m_regions[region].colour[2] = b;
}

void WarMapModel::SetRegionFlags(int region, float lift, float allied, float enemy) {
    if (!IsRegion(region) || !m_instance)
        return;
    const WarMapRegion& r = m_regions[region];
    const float up = lift * kLiftHeight;
    for (int i = 0; i < r.partCount; ++i) {
        m_instance->ResetNodeMatrix(r.parts[i]);
        m_instance->TranslateNode(r.parts[i], 0, 0, up);
    }
    const int flags[2] = {r.alliedFlag, r.enemyFlag};
    const float values[2] = {allied, enemy};
    for (int i = 0; i < 2; ++i) {
        if (flags[i] < 0)
            continue;
        if (values[i] == 0) {
            m_instance->ShowNode(flags[i], false);
            continue;
        }
        m_instance->ShowNode(flags[i], true);
        // The translation multiplies onto the node's matrix: reset first, or it would pile up each frame.
        m_instance->ResetNodeMatrix(flags[i]);
        m_instance->TranslateNode(flags[i], 0, 0, up - kFlagHeight + values[i] * kFlagHeight);
    }
}

void WarMapModel::Burst(int region) {
    ++m_burstCount;
    const WarMapRegion& r = m_regions[region];
    const platform::Vec3 at{r.flagPosition[0], r.flagPosition[1], r.flagPosition[2] + kLiftHeight};
    ParticleManager* particles = g_engine ? g_engine->GetParticleManager() : nullptr;
    for (ParticleSystemDef* definition : m_burst) {
        if (!definition || !particles)
            continue;
        if (ParticleSystem* system = particles->StartSystem(definition))
            system->matrix = platform::Translation(at.x, at.y, at.z);
    }
    if (m_explosion) {
        m_explosion->Stop();
        m_explosion->Rewind();
        m_explosion->SetVolume(UIManager::GetUIGain());
        m_explosion->Play();
    }
}

void WarMapModel::Update(float dt) {
    if (m_explosion)
        m_explosion->Service(g_engine ? g_engine->GetRealDt() : dt);
    const float pulse = Pulse(g_engine ? g_engine->GetGameTime() : 0.0f);
    for (int region = 0; region < campaign::kRegionCount; ++region)
        RunRegion(region, dt, pulse);
}

void WarMapModel::RunRegion(int region, float dt, float pulse) {
    WarMapRegion& r = m_regions[region];
    if (r.state == RegionState::kIdle || r.state == RegionState::kDone || r.state == RegionState::kStill)
        return;
    const float previous = r.progress;
    if (r.delay > 0)
        r.delay -= dt;
    else
        r.progress = r.duration > 0 ? std::min(1.0f, r.progress + dt / r.duration) : 1.0f;
    const float p = r.progress;
    switch (r.state) {
    case RegionState::kHeld:
        SetRegionFlags(region, 0, 1, 0);
        SetRegionColour(region, 1, 1, 1);
        break;
    case RegionState::kEnemy:
        SetRegionFlags(region, 0, 0, 1);
        SetRegionColour(region, 1, 0, 0);
        break;
    case RegionState::kBeingTakenBack:
        SetRegionFlags(region, 1, 0, 1);
        SetRegionColour(region, 1, pulse, pulse);
        if (p >= 1)
            SetRegionState(region, RegionState::kFreeing, 0, 1);
        break;
    case RegionState::kFlash: {
        const float m = FlashValue(p);
        SetRegionColour(region, 1, m, m);
        if (p >= 1)
            SetRegionState(region, RegionState::kDone, 0, 1);
        break;
    }
    case RegionState::kFalling:
        SetRegionFlags(region, p, 0, 0);
        SetRegionColour(region, 1, 1 - p, 1 - p);
        if (p >= 1) {
            SetRegionState(region, RegionState::kFallen, 0, 0.6f);
            Burst(region);
        }
        break;
    case RegionState::kFallen:
        SetRegionFlags(region, 1, 0, p);
        break;
    case RegionState::kLowering:
        SetRegionFlags(region, 1 - p, 0, 1);
        SetRegionColour(region, 1, 0, 0);
        if (p >= 1)
            SetRegionState(region, RegionState::kEnemy, 0, 1);
        break;
    case RegionState::kIslandReddening:
        SetRegionColour(region, 1, 1 - p, 1 - p);
        if (p >= 1)
            SetRegionState(region, RegionState::kIdle, 0, 1);
        break;
    case RegionState::kFreeing: {
        const float c = p + pulse * (1 - p);
        SetRegionFlags(region, 1 - p, 0, 1);
        SetRegionColour(region, 1, c, c);
        if (p >= 1)
            SetRegionState(region, RegionState::kFreed, 0.2f, 1);
        break;
    }
    case RegionState::kFreed:
        if (p > 0) {
            SetRegionFlags(region, 0, p, 0);
            // The allied flag goes up with a burst as progress starts.
            if (previous <= 0)
                Burst(region);
        } else {
            SetRegionFlags(region, 0, 0, 1);
        }
        if (p >= 1) {
            // Held from now on; the screen goes on to the next province or the victory.
            SetRegionState(region, RegionState::kHeld, 0, 1);
            if (m_screen)
                m_screen->OnProvinceFreed(region);
        }
        break;
    case RegionState::kNextProvince:
        SetRegionFlags(region, p, 0, 1);
        SetRegionColour(region, 1, pulse * p, pulse * p);
        if (p >= 1 && m_screen)
            m_screen->SetViewReady();
        break;
    default:
        break;
    }
}
