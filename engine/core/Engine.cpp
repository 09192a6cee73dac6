// Engine: frame clock, camera tracking and the managers.
#include "engine/core/Engine.h"

#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/input/InputLayer.h"
#include "engine/model/ModelCache.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/Camera.h"
#include "engine/render/TextureManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/TextManager.h"
#include "platform/system/Clock.h"

int g_mouseSpeed = 100;
Engine* g_engine = nullptr;

Engine::Engine() {
    g_mouseSpeed = ClampMouseSpeed(GetSettingInt("", "MouseSpeed", SettingDefault("MouseSpeed")));
}

Engine::~Engine() = default;

void Engine::OnKey(int key, bool down) {
    SceneNode::OnKey(key, down);
}

bool Engine::Init() {
    m_camera = nullptr;
    m_particleManager = nullptr;
    m_soundManager = nullptr;
    m_textureManager = nullptr;
    m_modelCache = nullptr;
    m_textManager = nullptr;
    m_paused = false;
    m_timeScale = 1.0f;
    m_lastTime = platform::TimeGetTime();
    m_gameTime = 0;
    m_realTime = 0;
    m_previousEyeValid = false;
    m_textureManager = new TextureManager;
    AddChild(m_textureManager);
    m_textManager = new TextManager(m_textureManager);
    AddChild(m_textManager);
    m_textManager->AddFont("DebugFont.tga", g_debugFontGlyphs, nullptr);
    m_textManager->AddFont("DebugFont.tga", g_smallDebugFontGlyphs, g_smallDebugFontKerning);
    m_modelCache = new ModelCache();
    AddChild(m_modelCache);
    m_particleManager = new ParticleManager;
    m_particleManager->Init();
    m_particleManager->LoadDefinitions("particle.dat");
    AddChild(m_particleManager);
    m_soundManager = new SoundManager;
    AddChild(m_soundManager);
    return true;
}

void Engine::Shutdown() {
    DeleteChildren();
}

void Engine::Frame() {
    uint32_t now = platform::TimeGetTime();
    float dt = static_cast<float>(now - m_lastTime) * 0.001f;
    m_lastTime = now;
    m_realDt = dt >= kMaxFrameSeconds ? kMaxFrameSeconds : dt;
    m_realTime += m_realDt;
    m_gameDt = m_paused ? 0.0f : m_realDt * m_timeScale;
    m_gameTime += m_gameDt;
    Update(m_gameDt);
    if (m_camera) {
        TrackCameraEye(m_camera->GetEye());
    }
}

void Engine::SetCamera(Camera* camera) {
    if (m_camera) {
        m_camera->OnActivate(false);
    }
    m_camera = camera;
    if (m_camera) {
        m_camera->OnActivate(true);
    }
    m_previousEyeValid = false;
    m_cameraVelocity = {};
}

TextObject* Engine::CreateText(int fontIndex, int capacity) {
    return m_textManager ? m_textManager->CreateText(fontIndex, capacity) : nullptr;
}

uint8_t Engine::IsKeyDown(int key) const {
    return g_inputLayer ? g_inputLayer->GetKeyState(key) : 0;
}

uint8_t Engine::IsMouseButtonDown(int button) const {
    return g_inputLayer ? g_inputLayer->GetMouseButton(button) : 0;
}

float Engine::GetMouseAxis(int axis) const {
    return g_inputLayer ? ScaleMouseAxis(g_inputLayer->GetMouseMovement(axis)) : 0.0f;
}

float Engine::ScaleMouseAxis(int counts) const {
    return static_cast<float>(counts) * m_timeScale * static_cast<float>(g_mouseSpeed) * 0.02f;
}

void Engine::TrackCameraEye(const platform::Vec3& eye) {
    if (m_previousEyeValid) {
        m_cameraVelocity = eye - m_previousEye;
        if (m_gameDt > 0.00001f)
            m_cameraVelocity = m_cameraVelocity / m_gameDt;
    } else {
        m_previousEyeValid = true;
    }
    m_previousEye = eye;
}

void Engine::ResetFrameClock() {
    m_lastTime = platform::TimeGetTime();
}
