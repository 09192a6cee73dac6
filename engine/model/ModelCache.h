// The model cache: shares loaded models by file path (compared without regard to case), with reference
// counts, so that each model file is read once however many objects show it. A child of the game object,
// made by the engine's Init and alive until shutdown.
#pragma once

#include "engine/core/SceneNode.h"

class Model;

class ModelCache : public SceneNode {
public:
    // Reads the settings LoadModelTextures and WeldNormals (default 1) into the reader's flags.
    ModelCache();
    // Detaches every model still listed (they are not deleted; their owners release them).
    ~ModelCache() override;

    // The cached model of that path with one more reference, or a new model read from the file (count 1).
    // A file that cannot be read is fatal.
    Model* Load(const char* path);
    // Removes the model from the list; called by Model::Release when the last reference goes.
    void Unlink(Model* model);
    Model* GetFirst() const { return m_models; }

private:
    Model* m_models = nullptr; // newest first
};
