// The model viewer of the game object: set-up from the command line or from "Viewer.ini", and loading the
// viewer's model section.
#include "engine/ChaseCam.h"
#include "engine/FatalError.h"
#include "engine/IniFile.h"
#include "engine/Log.h"
#include "engine/Model.h"
#include "engine/ModelCache.h"
#include "engine/Shell.h"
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
}

void Game::SetUpViewerFromFile() {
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
    if (index < 0)
        FatalError("Viewer.ini doesn't have any [Model #] sections");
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
}
