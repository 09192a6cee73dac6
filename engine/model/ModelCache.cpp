// The model cache: a list of shared models keyed by path.
#include "engine/model/ModelCache.h"

#include "engine/core/Settings.h"
#include "engine/model/Model.h"

#include <strings.h>

ModelCache::ModelCache() {
    g_loadModelTextures = GetSettingInt("", "LoadModelTextures", 1) != 0;
    g_weldNormals = GetSettingInt("", "WeldNormals", 1) != 0;
}

ModelCache::~ModelCache() {
    for (Model* m = m_models; m;) {
        Model* next = m->m_next;
        m->m_cache = nullptr;
        m->m_next = nullptr;
        m = next;
    }
    m_models = nullptr;
}

Model* ModelCache::Load(const char* path) {
    for (Model* m = m_models; m; m = m->m_next) {
        if (strcasecmp(m->GetPath().c_str(), path) == 0) {
            m->AddRef();
            return m;
        }
    }
    Model* model = new Model();
    model->m_cache = this;
    model->m_next = m_models;
    m_models = model;
    model->SetPath(path);
    model->Load();
    return model;
}

void ModelCache::Unlink(Model* model) {
    for (Model** link = &m_models; *link; link = &(*link)->m_next) {
        if (*link == model) {
            *link = model->m_next;
            break;
        }
    }
    model->m_cache = nullptr;
    model->m_next = nullptr;
}
