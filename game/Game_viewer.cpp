// The model viewer of the game object: set-up from the command line or from "Viewer.ini", and loading the
// viewer's model section.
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
#include "engine/render/VideoSetup.h"
#include "engine/text/TextObject.h"
#include "game/Game.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {
// The index of the category of that name (without regard to case), or -1.
int FindCategoryIndex(const IniFile& ini, const char* name) {
    const std::vector<IniCategory>& categories = ini.GetCategories();
    for (size_t i = 0; i < categories.size(); ++i)
        if (strcasecmp(categories[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}
} // namespace

void Game::SetUpViewerFromCommandLine() {
    g_hideCursor = false;
    const char* path = m_commandLine.model.c_str();
    if (!FileReadable(path))
        FatalError("Viewer: Can't load model '%s'", path);
    m_viewerModel = GetModelCache()->Load(path);
    for (const std::string& animation : m_commandLine.animations)
        m_viewerModel->LoadAnimation(animation.c_str());
    m_viewerInstance = CreateModelInstance(m_viewerModel, true);
    m_viewerInstance->SetSpeed(1.0f);
    AddChild(m_viewerInstance);
    m_viewerStatusText = CreateViewerText(255, 255, 255, static_cast<float>(g_screenHeight) - 10.0f, true);
}

TextObject* Game::CreateViewerText(int red, int green, int blue, float y, bool visible) {
    TextObject* text = CreateText(1, 256);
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

void Game::UpdateViewer(float dt) {
    const bool fromFile = m_viewerSettings != nullptr;
    const float x = fromFile ? 20000.0f : 0.0f;
    const float z = GetTerrainHeight(x, 0.0f);
    m_viewerInstance->ResetNodeMatrix(0);
    m_viewerInstance->TranslateNode(0, x, 0.0f, z);
    if (ParticleManager* particles = GetParticleManager())
        particles->UpdateNodeAttachments(m_viewerInstance);
    if (m_viewerStatusText) {
        int animation = m_viewerInstance->GetAnimation();
        m_viewerStatusText->Printf("Model '%s' - Anim %d: %0.1f/%0.1f", m_viewerModel->GetPath().c_str(),
                                   animation, static_cast<double>(m_viewerInstance->GetTime()),
                                   static_cast<double>(m_viewerModel->GetAnimationEnd(animation)));
    }
    if (m_viewerHelpText)
        m_viewerHelpText->SetText("Use '[' and ']' to cycle animations; '+' and '-' to cycle models");
    if (m_chaseCam) {
        m_viewerInstance->AdvanceTime(dt);
        platform::Vec3 centre;
        m_viewerInstance->GetNodePosition(m_chaseNode, centre);
        m_chaseCam->SetCenter(centre.x, centre.y, centre.z);
    }
}

void Game::SetUpViewerFromFile() {
    const float bottom = static_cast<float>(g_screenHeight);
    m_viewerStatusText = CreateViewerText(255, 255, 0, bottom - 10.0f, false);
    m_viewerHelpText = CreateViewerText(255, 255, 255, bottom - 30.0f, false);
    m_viewerSettings = new IniFile("Viewer.ini");
    m_viewerModelNumber = 0;
    if (FindCategoryIndex(*m_viewerSettings, "ChaseCam") >= 0) {
        m_chaseCam = new ChaseCam;
        AddChild(m_chaseCam);
        m_viewerSettings->FindCategory("ChaseCam");
        float radius = 0, heightRange = 0;
        m_viewerSettings->GetFloat("Radius", radius);
        m_viewerSettings->GetFloat("ZRange", heightRange);
        m_chaseCam->SetRadius(radius, heightRange);
    }
    m_flyCamera->SetPose(20500.0f, 0.0f, 60.0f);
    LoadViewerModel();
}

void Game::LoadViewerModel() {
    IniFile& ini = *m_viewerSettings;
    int number = m_viewerModelNumber < 0 ? 0 : m_viewerModelNumber;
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
    m_viewerModelNumber = number;
    ini.SelectCategory(index);
    ini.MarkCategoryVisited();
    ini.ResetEntriesUsed();

    std::string path;
    ini.GetStringCopy("Model", path);
    if (m_viewerModel) {
        m_viewerModel->Release();
        m_viewerModel = nullptr;
    }
    if (!FileReadable(path.c_str()))
        FatalError("Couldn't load model %s", path.c_str());
    m_viewerModel = GetModelCache()->Load(path.c_str());

    m_chaseNode = 0;
    if (ini.HasEntry("ChaseNode")) {
        std::string node;
        ini.GetStringCopy("ChaseNode", node);
        m_chaseNode = m_viewerModel->FindNode(node.c_str(), -1, true);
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
        if (!m_viewerModel->ReadFile(animation.c_str()))
            FatalError("Couldn't load animation %s", animation.c_str());
    }

    if (m_viewerInstance) {
        RemoveChild(m_viewerInstance);
        delete m_viewerInstance;
        m_viewerInstance = nullptr;
    }
    m_viewerInstance = CreateModelInstance(m_viewerModel, true);
    if (!m_viewerInstance)
        FatalError("Couldn't create viewer modelobj");
    if (!m_chaseCam)
        m_viewerInstance->SetSpeed(1.0f);
    if (m_viewerModel->GetAnimationCount() > 1)
        m_viewerInstance->SetAnimation(1);
    m_viewerInstance->SetLoop(true);
    AddChild(m_viewerInstance);
}
