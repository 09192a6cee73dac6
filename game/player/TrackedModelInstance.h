// A model instance that one owner keeps a pointer to while the instance sits in somebody else's part of the
// scene tree: when the tree deletes it, the owner's pointer is cleared, so that neither side deletes it
// twice. The gun definitions' instances and the grenade's aiming light live among the player manager's
// children this way.
#pragma once

#include "engine/model/ModelInstance.h"

class TrackedModelInstance : public ModelInstance {
public:
    // slot is the owner's pointer; it is set to this instance now and cleared by the destructor.
    TrackedModelInstance(Model* model, bool projectorPasses, ModelInstance** slot);
    ~TrackedModelInstance() override;

    // The owner lets go without deleting (its pointer is cleared, this instance lives on in the tree).
    void Forget() { m_slot = nullptr; }

private:
    ModelInstance** m_slot;
};

// Deletes an instance made as a TrackedModelInstance (out of its parent's children first) and clears the
// owner's pointer; a null pointer does nothing.
void DeleteTrackedInstance(ModelInstance*& instance);
