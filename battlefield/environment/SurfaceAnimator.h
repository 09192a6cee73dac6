// SurfaceAnimator: the motion of one wave or foam node of the island model. A wave rolls in (its texture
// slides along v while it fades in), then runs back while it fades out, and starts again; foam drifts on
// without bound.
#pragma once

struct MeshNode;

struct SurfaceAnimator {
    enum State : int { kRollingIn = 0, kRunningBack = 1 };

    MeshNode* node = nullptr;
    int nodeIndex = -1;
    bool isFoam = false;
    // Wave nodes 0.15 to 1; foam nodes without bound.
    float phase = 0;
    // Phase units per second.
    float speed = 0;
    // Wave nodes only.
    int state = kRollingIn;
    // The node's opacity, 0 to 1.
    float alpha = 1.0f;
};
