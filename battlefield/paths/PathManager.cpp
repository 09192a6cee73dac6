// PathManager: the path list, the level's obstacles and the clearance tests.
#include "battlefield/paths/PathManager.h"

#include "battlefield/paths/SplinePath.h"
#include "engine/math/Geometry.h"

using platform::Vec3;

PathManager* g_pathManager = nullptr;

namespace {

// The level's fixed obstacles, around the islands off the defended coast: boxes along the world axes,
// spheres, and the zone over the far island where airplanes put no waypoint.
struct BoxValues {
    Vec3 centre;
    Vec3 halfExtents;
};
constexpr BoxValues kObstacleBoxes[] = {
    {{-7986.214f, -467.003f, 0.0f}, {1086.341f, 2065.737f, 100.0f}},
    {{16587.982f, 3606.819f, 0.0f}, {1046.94f, 1902.504f, 100.0f}},
};
constexpr ObstacleSphere kObstacleSpheres[] = {
    {{-7154.82f, -46.342f, 0.0f}, 141.055f},  {{-6904.112f, 181.119f, 0.0f}, 187.107f},
    {{8915.67f, 3725.014f, 0.0f}, 1026.393f}, {{10368.262f, 6257.937f, 0.0f}, 925.576f},
    {{9129.945f, 6494.343f, 0.0f}, 232.078f}, {{10931.133f, 7530.025f, 0.0f}, 306.235f},
};
constexpr ObstacleSphere kNoWaypointSpheres[] = {
    {{9662.152f, 4625.886f, 362.175f}, 2970.095f},
};

// The clearance test's time step.
constexpr float kClearanceStep = 0.1f;

bool BoxesOverlap(const ObstacleBox& a, const ObstacleBox& b) {
    return OrientedBoxesOverlap(a.centre, a.axes, a.halfExtents, b.centre, b.axes, b.halfExtents);
}

} // namespace

PathManager::PathManager() {
    g_pathManager = this;
}

PathManager::~PathManager() {
    m_paths.Clear();
    if (g_pathManager == this)
        g_pathManager = nullptr;
}

bool PathManager::SetupObstacles() {
    m_obstacleBoxes.clear();
    for (const BoxValues& values : kObstacleBoxes) {
        ObstacleBox box;
        box.centre = values.centre;
        box.halfExtents = values.halfExtents;
        m_obstacleBoxes.push_back(box);
    }
    m_obstacleSpheres.assign(std::begin(kObstacleSpheres), std::end(kObstacleSpheres));
    m_noWaypointSpheres.assign(std::begin(kNoWaypointSpheres), std::end(kNoWaypointSpheres));
    return true;
}

SplinePath* PathManager::CreatePath(const PathType* type) {
    SplinePath* path = new SplinePath(type);
    m_paths.Add(path);
    return path;
}

void PathManager::DestroyPath(SplinePath* path) {
    if (m_paths.Remove(path))
        delete path;
}

void PathManager::Clear() {
    m_paths.Clear();
}

bool PathManager::IsPointClear(const Vec3& point) const {
    for (const ObstacleSphere& sphere : m_noWaypointSpheres)
        if (sphere.radius * sphere.radius >= LengthSquared(point - sphere.centre))
            return false;
    return true;
}

bool PathManager::IsPathClear(SplinePath* path) {
    const int count = path->GetCount();
    if (count <= 5)
        return true;
    const float segmentTime = path->Values().segmentTime;
    // Time until the unit reaches the start of its newest segment; every cursor starts there.
    float start =
        count > 6 ? (1.0f - path->GetFraction()) * segmentTime + static_cast<float>(count - 7) * segmentTime
                  : 0.0f;
    path->StartLookAhead(path, start);
    SplinePath* const* paths = m_paths.Data();
    const int listed = m_paths.Count();
    auto inGroup = [path](const SplinePath* other) {
        return other != path && other->HasClearanceBox() &&
               other->GetClearanceGroup() == path->GetClearanceGroup();
    };
    for (int i = 0; i < listed; ++i)
        if (inGroup(paths[i]))
            paths[i]->StartLookAhead(path, start);

    ObstacleBox box, otherBox;
    while (path->StepLookAhead(path, kClearanceStep, &box)) {
        for (int i = 0; i < listed; ++i)
            if (inGroup(paths[i]) && paths[i]->StepLookAhead(path, kClearanceStep, &otherBox) &&
                BoxesOverlap(box, otherBox))
                return false;
        for (const ObstacleBox& obstacle : m_obstacleBoxes)
            if (BoxesOverlap(box, obstacle))
                return false;
        // Four side corners only: a sphere under the middle of a wide hull is not seen.
        for (const ObstacleSphere& sphere : m_obstacleSpheres)
            if (SphereHitsOrientedBox(sphere.centre, sphere.radius, box.centre, box.axes, box.halfExtents))
                return false;
    }
    return true;
}

void FreeSplinePath(SplinePath* path) {
    if (g_pathManager)
        g_pathManager->DestroyPath(path);
}
