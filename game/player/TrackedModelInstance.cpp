// Model instances with an owner's pointer that follows their lifetime.
#include "game/player/TrackedModelInstance.h"

TrackedModelInstance::TrackedModelInstance(Model* model, bool projectorPasses, ModelInstance** slot)
    : ModelInstance(model, projectorPasses), m_slot(slot) {
    if (m_slot)
        *m_slot = this;
}

TrackedModelInstance::~TrackedModelInstance() {
    if (m_slot && *m_slot == this)
        *m_slot = nullptr;
}

void DeleteTrackedInstance(ModelInstance*& instance) {
    if (!instance)
        return;
    ModelInstance* doomed = instance;
    instance = nullptr;
    SceneNode::DeleteNode(doomed);
}
