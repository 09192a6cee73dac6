// PathManager: owns every SplinePath of the battlefield and the level's fixed obstacles, and answers the
// two clearance questions a path asks as points are added: may an airplane put a waypoint here (outside
// the no-waypoint spheres), and does a boat's or tank's newest segment keep its box clear of the obstacles
// and of the other units of its group at the same moments. A scene node of the game object with no
// behaviour of its own.
#pragma once

#include "battlefield/paths/ObstacleBox.h"
#include "battlefield/paths/ObstacleSphere.h"
#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

#include <vector>

class PathType;
class SplinePath;

class PathManager : public SceneNode {
public:
    // Empty lists; the path list owns its paths. Becomes g_pathManager.
    PathManager();
    // Deletes every path still listed; clears g_pathManager when it is this one.
    ~PathManager() override;

    // Sets the level's obstacle boxes, obstacle spheres and no-waypoint sphere. Always true.
    bool SetupObstacles();
    // A new path made from the type, listed and owned here.
    SplinePath* CreatePath(const PathType* type);
    // Takes the path out of the list (later ones move down) and deletes it; one not listed is left alone.
    void DestroyPath(SplinePath* path);
    // Deletes every path (a cancelled mission).
    void Clear();
    // False when the point lies inside or on a no-waypoint sphere.
    bool IsPointClear(const platform::Vec3& point) const;
    // Sweeps the path's box through its newest segment in 0.1 s steps: false when it would overlap an
    // obstacle box, touch an obstacle sphere (at one of its four side corners) or overlap the box of
    // another path of its clearance group at the same moment. A path of five points or fewer is clear.
    bool IsPathClear(SplinePath* path);

    int GetPathCount() const { return m_paths.Count(); }
    SplinePath* GetPath(int index) const { return m_paths.Get(index); }
    const std::vector<ObstacleSphere>& GetObstacleSpheres() const { return m_obstacleSpheres; }
    const std::vector<ObstacleBox>& GetObstacleBoxes() const { return m_obstacleBoxes; }
    const std::vector<ObstacleSphere>& GetNoWaypointSpheres() const { return m_noWaypointSpheres; }

private:
    PtrArray<SplinePath> m_paths{true};
    std::vector<ObstacleSphere> m_obstacleSpheres;
    std::vector<ObstacleBox> m_obstacleBoxes;
    std::vector<ObstacleSphere> m_noWaypointSpheres;
};

// The game's path manager while one exists (made by Game::Init outside the model viewer, deleted with the
// game object's children); null otherwise, and then every point and path is clear.
extern PathManager* g_pathManager;

// Gives a unit's path back to the game's path manager (PathManager::DestroyPath); without a manager it
// does nothing.
void FreeSplinePath(SplinePath* path);
