// Sky: the preset table, loading a preset's model and cloud layer, following the camera and the scene
// values.
#include "battlefield/environment/Sky.h"

#include "battlefield/environment/Ocean.h"
#include "engine/core/Engine.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/core/Shell.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"

#include <algorithm>
#include <cstdio>

Sky* g_sky = nullptr;

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

constexpr SkyPreset kPresets[Sky::kPresetCount] = {
    {0xFFBAD6E3, 0xFF8EA3AD, 8000, 36000, true},   {0xFF7EB8D8, 0xFF608CA4, 15000, 36000, true},
    {0xFF6B96B9, 0xFF6B96B9, 8000, 36000, true},   {0xFF9AE1D6, 0xFF75ABA3, 2000, 36000, true},
    {0xFFE1CB7A, 0xFFA29563, 4000, 36000, true},   {0xFFFDB549, 0xFFB28543, 8000, 36000, true},
    {0xFFFFA67A, 0xFFB78065, 2000, 36000, true},   {0xFFFF8041, 0xFFB3643E, 4000, 36000, true},
    {0xFF274284, 0xFF40408C, 15000, 36000, false}, {0xFF18437C, 0xFF1D1D5A, 35000, 36000, false},
};

int ClampPreset(int preset, const char* caller) {
    if (preset >= 0 && preset < Sky::kPresetCount)
        return preset;
    const int used = std::clamp(preset, 0, Sky::kPresetCount - 1);
    Log("%s: sky preset %d is not 0 to %d; %d is used", caller, preset, Sky::kPresetCount - 1, used);
    return used;
}

} // namespace

Sky::Sky() {
    g_sky = this;
}

Sky::~Sky() {
    DeleteInstance();
    if (m_model)
        m_model->Release();
    m_model = nullptr;
    if (g_sky == this)
        g_sky = nullptr;
}

void Sky::DeleteInstance() {
    if (ModelInstance* instance = GetInstance()) {
        RemoveChild(instance);
        delete instance;
    }
    m_instance = nullptr;
}

ModelInstance* Sky::GetInstance() const {
    // Once the tree deleted the sky's children, the instance is no longer listed here.
    for (SceneNode* child = m_firstChild; child; child = child->GetNextSibling())
        if (child == m_instance)
            return m_instance;
    return nullptr;
}

const SkyPreset& Sky::GetPreset(int preset) {
    return kPresets[std::clamp(preset, 0, kPresetCount - 1)];
}

const char* Sky::Name(int preset) {
    // The names are texts of the game's own table, in preset order.
    const int index = static_cast<int>(GameTextId::kSkyPreset0) + ClampPreset(preset, "Sky::Name");
    return GetGameText(static_cast<GameTextId>(index));
}

bool Sky::IsDaytime() const {
    return m_presetIndex < 8;
}

void Sky::ApplySceneValues() const {
    const SkyPreset& row = GetPreset(m_presetIndex);
    g_fogColor = row.fogColor;
    g_ambientColor = row.ambientColor;
    g_fogStart = row.fogStart;
    g_fogEnd = row.fogEnd;
}

bool Sky::Load(int preset, int clouds) {
    if (GetSettingInt("", "LoadSky", SettingDefault("LoadSky")) == 0)
        return true;
    preset = ClampPreset(preset, "Sky::Load");
    clouds = std::max(clouds, 0);
    DeleteInstance();

    char name[32];
    std::snprintf(name, sizeof name, "Sky%02d.zk3", preset);
    ModelCache* cache = g_engine ? g_engine->GetModelCache() : nullptr;
    Model* previous = m_model;
    m_model = cache ? cache->Load(name) : nullptr;
    if (previous)
        previous->Release();
    if (!m_model)
        return true;

    std::snprintf(name, sizeof name, "cloud%02d", preset);
    const int cloudNode = m_model->FindNode(name, -1, false);
    m_cloudDummyNode = m_model->FindNode("cloudDummy", -1, false);
    if (clouds > 0) {
        // A missing texture file would be fatal, and the choice may come from another machine: a choice
        // without its file keeps the layer's texture.
        std::snprintf(name, sizeof name, "Clouds%d.tga", clouds);
        if (FileReadable(name))
            m_model->SetNodeTexture(cloudNode, name);
        else
            Log("Sky::Load: no cloud texture '%s'; the cloud layer keeps its texture", name);
    }

    m_instance = CreateModelInstance(m_model, false);
    m_instance->SetBlendMode(kRenderSky);
    AddChild(m_instance);
    const int sun = m_model->FindNode("sun", -1, false);
    if (sun >= 0)
        m_model->SetNodeAdditive(sun, true);
    if (clouds == 0)
        m_instance->ShowNode(cloudNode, false);

    m_presetIndex = preset;
    m_clouds = clouds;
    ApplySceneValues();
    if (g_ocean)
        g_ocean->ApplySkyTextures(preset);
    return true;
}

void Sky::Update(float dt) {
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    ModelInstance* instance = GetInstance();
    if (instance && camera) {
        const platform::Vec3 eye = camera->GetEye();
        instance->ResetNodeMatrix(0);
        instance->TranslateNode(0, eye.x, eye.y, eye.z);
        if (m_cloudDummyNode >= 0)
            instance->RotateNodeY(m_cloudDummyNode, dt * kCloudDegreesPerSecond * kRadiansPerDegree);
    }
    SceneNode::Update(dt);
}

void Sky::SetActive(bool on) {
    if (on)
        ApplySceneValues();
    if (ModelInstance* instance = GetInstance())
        instance->SetActive(on);
}
