// The scene node through which one object shows one shared Model: its own animation time, speed and choice,
// lazily computed world matrices and spheres per node, per-node overrides set by its owner, one draw item
// per visible node, and hit tests: segments and heights against the model's collision nodes ('*' names),
// spheres against any node's triangles.
//
// Node arguments are slot indices; an index outside the slots (FindNode's -1 above all) is ignored by the
// setters and answered as an empty node by the queries (identity, false, -3.4028235e38).
#pragma once

#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

#include <memory>
#include <vector>

class Model;
class Texture;
struct RenderItem;

struct NodeOverride {
    bool attachOverride = false;
    bool attached = false;
    bool customMatrixOn = false;
    platform::Matrix customMatrix;
    bool identity = false;
    bool noRotation = false;
    bool fixedTimeOn = false;
    float fixedTime = 0;
    bool twoSided = false;
    bool collidable = true;
    bool alphaOn = false;
    float alpha = 0;
    bool textureOn = false;
    Texture* texture = nullptr; // not reference counted
};

struct NodeState {
    platform::Vec3 sphereCentre;
    float sphereRadius = 0;
    platform::Matrix world;
    float worldScale = 1;
    // The node's own local scale as last sampled, kept for the identity override.
    float localScale = 1;
    bool hidden = false;
    bool valid = false;
    bool computed = false; // the world matrix was computed at least once
    RenderItem* drawItem = nullptr;
    std::unique_ptr<NodeOverride> override;
};

class ModelInstance : public SceneNode {
public:
    // The instance holds no reference on the model: its creator keeps one and releases it after deleting
    // the instance.
    ModelInstance(Model* model, bool projectorPasses);
    ~ModelInstance() override;

    // Advances the time by dt x speed and refreshes every node's draw item; children are not updated.
    void Update(float dt) override;
    // Draws the item's node (its owner value) with its state; returns the primitives drawn.
    int Render(RenderItem* item) override;

    Model* GetModel() const { return m_model; }
    int GetNodeCount() const { return m_nodeCount; }

    void AdvanceTime(float delta);
    float GetTime() const { return m_time; }
    void SetTime(float time) { m_time = time; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    // Selects an animation (an index outside the model's is logged and ignored), rewinds to its start and
    // marks every matrix stale.
    void SetAnimation(int index);
    int GetAnimation() const { return m_animation; }
    int GetAnimationCount() const;
    bool IsAtAnimationStart() const;
    bool IsAtAnimationEnd() const;
    // (end - start) / speed of the selected animation; 0 when the speed is 0.
    float GetAnimationDuration() const;

    // The node's override record, made with its defaults when create is set; null otherwise or for a bad
    // index.
    NodeOverride* GetNodeOverride(int node, bool create);
    void ClearOverrides();
    void SetNodeTime(int node, float time, bool wholeSubtree);
    float GetNodeTime(int node);
    bool IsNodeAttached(int node);
    void SetNodeIdentity(int node, bool on);
    void SetNodeNoRotation(int node, bool on);
    void SetNodeMatrix(int node, const platform::Matrix& matrix);
    // Switches the custom matrix on and copies it out (the identity for a bad index).
    void GetNodeMatrix(int node, platform::Matrix& out);
    void ResetNodeMatrix(int node);
    void RotateNodeX(int node, float radians);
    void RotateNodeY(int node, float radians);
    void RotateNodeZ(int node, float radians);
    void TranslateNode(int node, float x, float y, float z);
    // Fixes the node where it is in the world (its last computed matrix, computed now if it never was) and
    // cuts it loose from its parent; its children stay attached to it.
    void DetachNode(int node);
    void SetNodeTwoSided(int node, bool twoSided);
    void SetNodeCollidable(int node, bool collidable);
    // Alpha for every node; items go to the translucent pass below 1 and back to their own pass at 1.
    void SetAlpha(float alpha);
    void ReplaceTexture(Texture* oldTexture, Texture* newTexture);
    // Draw pass of every drawable node / of one node of the shared model (all instances).
    void SetBlendMode(int pass);
    void SetNodeBlendMode(int node, int pass);

    void GetNodeWorldMatrix(int node, platform::Matrix& out);
    void GetNodePosition(int node, platform::Vec3& out);
    void GetNodeSphere(int node, float* radius, platform::Vec3* centre);
    void ShowNode(int node, bool show);
    bool IsNodeVisible(int node) const;
    // World box of the node's vertices; false (and the outputs at +/-3.4028235e38) when it has none.
    bool GetNodeBounds(int node, float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                       float& maxZ);

    // Segment hit tests against collidable collision nodes; the point is in the hit node's own space.
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, int* node,
                          platform::Vec3* point);
    bool IntersectSegmentNearest(float x0, float y0, float z0, float x1, float y1, float z1, int* node,
                                 platform::Vec3* point);
    // Sphere against the triangles of one node, drawn or collision: the deepest contact (node space) and
    // its depth.
    bool IntersectSphere(int node, const platform::Vec3& centre, float radius, platform::Vec3* point,
                         float* depth);
    // Highest world z of the node's triangles at (x, y); -3.4028235e38 when none.
    float GetHeightAt(int node, float x, float y);
    // GetHeightAt at every point of a grid: out[row * columns + column] for (xs[column], ys[row]), each the
    // very value GetHeightAt gives there. Each row tests only the triangles whose box its segments reach.
    void GetHeightsAt(int node, const float* xs, int columns, const float* ys, int rows, float* out);

    // Marks the node and its subtree stale.
    void InvalidateNode(int node);
    void InvalidateAll();
    void ComputeNodeMatrix(int node);
    void UpdateNodeItem(int node);
    const NodeState* GetNodeState(int node) const;

private:
    bool InRange(int node) const { return node >= 0 && node < m_nodeCount; }
    bool CountsAsAttached(int node) const;
    bool ChainValid(int node) const;
    void ComputeNode(int node, int depth);
    bool SegmentHitsNode(int node, const platform::Vec3& p0, const platform::Vec3& p1, platform::Vec3& hit);
    // A collision node of the model that no override has made non-collidable.
    bool TakesPartInCollision(int node) const;

    Model* m_model;
    int m_nodeCount;
    std::vector<NodeState> m_states;
    float m_time = 0;
    float m_speed = 0;
    bool m_projectorPasses;
    int m_animation = 0;
    bool m_loop = false;
};

// Allocates an instance; owners add it as a child of their node so that it is updated with them.
ModelInstance* CreateModelInstance(Model* model, bool projectorPasses);
