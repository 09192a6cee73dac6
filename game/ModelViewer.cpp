// The model viewer: set-up from the command line or from "Viewer.ini", loading a model section, the grid
// and the per-frame step.
#include "game/ModelViewer.h"

#include "battlefield/environment/Ocean.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniFile.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/ChaseCam.h"
#include "engine/render/FlyCamera.h"
#include "engine/render/GridLines.h"
#include "engine/render/VideoSetup.h"
#include "engine/text/TextObject.h"
#include "game/Game.h"

#include <cstdio>
#include <strings.h>

namespace {
// The index of the category of that name (without regard to case), or -1.
int FindCategoryIndex(const IniFile& ini, const char* name) {
    const std::vector<IniCategory>& categories = ini.GetCategories();
    for (size_t i = 0; i < categories.size(); ++i)
        if (strcasecmp(categories[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Where the model stands: far out along x when the viewer runs from "Viewer.ini", at the origin otherwise.
constexpr float kFileModelX = 20000.0f;
} // namespace

ModelViewer::ModelViewer(Game& game) : m_game(game) {}

ModelViewer::~ModelViewer() {
    DeleteChildren();
    delete m_settings;
    if (m_model)
        m_model->Release();
}

void ModelViewer::SetSettings(IniFile* settings) {
    if (settings != m_settings)
        delete m_settings;
    m_settings = settings;
}

void ModelViewer::SetUpFromCommandLine(const std::string& model, const std::vector<std::string>& animations) {
    g_hideCursor = false;
    const char* path = model.c_str();
    if (!FileReadable(path))
        FatalError("Viewer: Can't load model '%s'", path);
    m_model = m_game.GetModelCache()->Load(path);
    for (const std::string& animation : animations)
        m_model->LoadAnimation(animation.c_str());
    m_instance = CreateModelInstance(m_model, true);
    m_instance->SetSpeed(1.0f);
    AddChild(m_instance);
    m_statusText = CreateText(255, 255, 255, static_cast<float>(g_screenHeight) - 10.0f, true);
}

void ModelViewer::SetUpFromFile() {
    const float bottom = static_cast<float>(g_screenHeight);
    m_statusText = CreateText(255, 255, 0, bottom - 10.0f, false);
    m_helpText = CreateText(255, 255, 255, bottom - 30.0f, false);
    SetSettings(new IniFile("Viewer.ini"));
    m_modelNumber = 0;
    if (FindCategoryIndex(*m_settings, "ChaseCam") >= 0) {
        m_chaseCam = new ChaseCam;
        AddChild(m_chaseCam);
        m_settings->FindCategory("ChaseCam");
        float radius = 0, heightRange = 0;
        m_settings->GetFloat("Radius", radius);
        m_settings->GetFloat("ZRange", heightRange);
        m_chaseCam->SetRadius(radius, heightRange);
    }
    if (FlyCamera* fly = m_game.GetFlyCamera())
        fly->SetPose(20500.0f, 0.0f, 60.0f);
    LoadModel();
}

TextObject* ModelViewer::CreateText(int red, int green, int blue, float y, bool visible) {
    TextObject* text = m_game.CreateText(1, 256);
    if (!text)
        return nullptr;
    text->SetColor(red, green, blue, 255);
    text->SetShadowColor(0, 0, 0, 255);
    text->shadow = true;
    text->centred = true;
    text->x = static_cast<float>(g_screenWidth) * 0.5f;
    text->y = y;
    text->depth = 1.0f;
    text->visible = visible;
    text->Refresh();
    return text;
}

void ModelViewer::LoadModel() {
    IniFile& ini = *m_settings;
    int number = m_modelNumber < 0 ? 0 : m_modelNumber;
    char section[32];
    int index = -1;
    for (; number >= 0; --number) {
        std::snprintf(section, sizeof section, "Model %d", number + 1);
        index = FindCategoryIndex(ini, section);
        if (index >= 0)
            break;
    }
    if (index < 0) {
        // A file saved as UTF-16 has no sections either; its own text says what to do about it.
        if (ini.IsUtf16())
            FatalError("%s is UTF-16 text, save it as ANSI or UTF-8", ini.GetPath());
        FatalError("Viewer.ini doesn't have any [Model #] sections");
    }
    m_modelNumber = number;
    ini.SelectCategory(index);
    ini.MarkCategoryVisited();
    ini.ResetEntriesUsed();

    std::string path;
    ini.GetStringCopy("Model", path);
    if (m_model) {
        m_model->Release();
        m_model = nullptr;
    }
    if (!FileReadable(path.c_str()))
        FatalError("Couldn't load model %s", path.c_str());
    m_model = m_game.GetModelCache()->Load(path.c_str());

    m_chaseNode = 0;
    if (ini.HasEntry("ChaseNode")) {
        std::string node;
        ini.GetStringCopy("ChaseNode", node);
        m_chaseNode = m_model->FindNode(node.c_str(), -1, true);
        if (m_chaseNode < 0)
            FatalError("Can't find node %s in model %s", node.c_str(), path.c_str());
    }
    for (int n = 1;; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "Anim%d", n);
        if (!ini.HasEntry(key))
            break;
        std::string animation;
        ini.GetStringCopy(key, animation);
        if (!m_model->ReadFile(animation.c_str()))
            FatalError("Couldn't load animation %s", animation.c_str());
    }

    if (m_instance) {
        RemoveChild(m_instance);
        delete m_instance;
        m_instance = nullptr;
    }
    m_instance = CreateModelInstance(m_model, true);
    if (!m_instance)
        FatalError("Couldn't create viewer modelobj");
    if (!m_chaseCam)
        m_instance->SetSpeed(1.0f);
    if (m_model->GetAnimationCount() > 1)
        m_instance->SetAnimation(1);
    m_instance->SetLoop(true);
    AddChild(m_instance);
}

void ModelViewer::AddGrid(bool active) {
    m_grid = new GridLines;
    m_grid->Build(-5000.0f, 5000.0f, -5000.0f, 5000.0f, 50.0f, 0xFF808080);
    AddChild(m_grid);
    m_grid->SetActive(active);
}

Camera* ModelViewer::GetViewCamera() const {
    if (m_chaseCam)
        return m_chaseCam;
    return m_game.GetFlyCamera();
}

void ModelViewer::Advance(float dt) {
    if (!m_instance)
        return;
    const float x = m_settings ? kFileModelX : 0.0f;
    // The model stands on the level only while the level is shown.
    float z = 0.0f;
    const Ocean* ocean = m_game.GetOcean();
    if (ocean && ocean->IsActive()) {
        const float height = m_game.GetTerrainHeight(x, 0.0f);
        if (height > kNoHeight)
            z = height;
    }
    m_instance->ResetNodeMatrix(0);
    m_instance->TranslateNode(0, x, 0.0f, z);
    if (ParticleManager* particles = m_game.GetParticleManager())
        particles->UpdateNodeAttachments(m_instance);
    if (m_statusText) {
        int animation = m_instance->GetAnimation();
        m_statusText->Printf("Model '%s' - Anim %d: %0.1f/%0.1f", m_model->GetPath().c_str(), animation,
                             static_cast<double>(m_instance->GetTime()),
                             static_cast<double>(m_model->GetAnimationEnd(animation)));
    }
    if (m_helpText)
        m_helpText->SetText("Use '[' and ']' to cycle animations; '+' and '-' to cycle models");
    if (m_chaseCam) {
        m_instance->AdvanceTime(dt);
        platform::Vec3 centre;
        m_instance->GetNodePosition(m_chaseNode, centre);
        m_chaseCam->SetCenter(centre.x, centre.y, centre.z);
    }
}
