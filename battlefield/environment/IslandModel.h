// IslandModel: the level's model ("Island.zk3": the islands, the rocks and the sea around them) with its
// animated water. The sea nodes (drawable, names beginning "water", "wave" or "foam") are drawn as flat
// translucent strips; the water's texture coordinates ripple every frame and its texture cross-fades
// through four textures, and each wave or foam node slides its texture along v through its own
// SurfaceAnimator. Vertex texture set 1 keeps the file's values (MeshNode::uvs); the animation rewrites set
// 0 from it. Owned by the Ocean, never in the model cache, ended by Release.
#pragma once

#include "battlefield/environment/SurfaceAnimator.h"
#include "engine/core/PtrArray.h"
#include "engine/model/Model.h"

#include <vector>

class Texture;

class IslandModel : public Model {
public:
    static constexpr int kWaterTextureCount = 4;
    static constexpr float kCrossFadeSeconds = 2.0f;

    IslandModel();
    // Releases the water textures (the Model part releases the rest).
    ~IslandModel() override;

    // After Load: takes "water1.tga" ... "water4.tga" from the texture manager, gives each wave and foam
    // node its animator (fresh random phase and speed), keeps every sea node out of projector passes and
    // logs "%s using %s" for it (its name and its material's texture path).
    void SetUpSea();

    // The island's nodes always draw with their own materials; the instance's per-node overrides are not
    // applied. Water draws with the current water texture, and while AnimatedOcean is on a second pass
    // fades the next one in where the first drew; waves and foam take their animator's alpha.
    int DrawNode(int node, const NodeState* state) override;
    // Once a frame (through Ocean::Update): keeps "*island" out of the collision tests, steps the
    // cross-fade every 2 s while AnimatedOcean is on, ripples the water and moves the waves and foam.
    virtual void Update(float dt);

    // For each drawable node whose name begins with prefix (without regard to case), texture set 0 of every
    // vertex becomes its set 1 shifted by a ripple of the given phase, amplitude and spatial scale (scale 0
    // gives both angles 0).
    void DisplaceWater(const char* prefix, float phase, float amplitude, float scale);
    // Texture set 0's v of every vertex of the node becomes set 1's v plus offset.
    void ShiftTextureV(int node, float offset);

    // Releases water texture index (0-3) and takes the named one in its place (null when it cannot be
    // loaded: the water then draws untextured).
    void ReplaceWaterTexture(int index, const char* name);
    Texture* GetWaterTexture(int index) const;
    int GetCurrentWater() const { return m_currentWater; }
    int GetNextWater() const { return m_nextWater; }
    float GetCrossFadeTimer() const { return m_crossFadeTimer; }
    const PtrArray<SurfaceAnimator>& GetAnimators() const { return m_animators; }
    // The animator of a node, or null.
    SurfaceAnimator* FindAnimator(int node) const;
    // The sea nodes found by SetUpSea, in node order.
    const std::vector<int>& GetSeaNodes() const { return m_seaNodes; }

private:
    void StepAnimator(SurfaceAnimator& animator, float dt);
    int DrawWater(int node);

    Texture* m_waterTextures[kWaterTextureCount] = {};
    int m_currentWater = 0;
    int m_nextWater = 1;
    float m_crossFadeTimer = kCrossFadeSeconds;
    PtrArray<SurfaceAnimator> m_animators{true};
    std::vector<int> m_animatorOfNode; // node index -> animator index, -1 for none
    std::vector<int> m_seaNodes;
    int m_islandNode = -1; // "*island"
};
