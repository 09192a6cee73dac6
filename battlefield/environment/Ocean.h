// Ocean: the level the battle takes place on. It owns the island model ("Island.zk3"), draws it through one
// model instance (its child), animates its water, and answers the two terrain questions every moving thing
// asks: how high the ground or the water is under a point, and where a segment first hits the islands or
// the sea. The home island's terrain ("*island") is answered from a 64 x 64 HeightGrid sampled once when
// the ocean is built; the sea surface and the rocks from their collision meshes, the surface nodes.
//
// A child of the game object, made second by Game::Init and alive until shutdown; turned off while the
// campaign war map is shown.
#pragma once

#include "battlefield/environment/SurfaceKind.h"
#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

#include <memory>

class HeightGrid;
class IslandModel;
class ModelInstance;

class Ocean : public SceneNode {
public:
    static constexpr int kSurfaceRowCount = 12;
    static constexpr int kHeightGridSize = 64;

    // Loads "Island.zk3" from the working folder (a missing or bad file is fatal), sets up its sea nodes,
    // creates the instance with projector passes, finds the surface nodes and samples the grid of
    // "*island". Sets g_ocean.
    Ocean();
    // Deletes the instance, then releases the island model. Clears g_ocean.
    ~Ocean() override;

    // The island model's update, then the children's.
    void Update(float dt) override;
    // Shows or hides the level (the instance) and stores the ocean's own active flag.
    void SetActive(bool on) override;

    // The height of the ground or the water under (x, y), and what it is (kind may be null): the grid's
    // height (kind Island), raised by any surface node strictly above it (earlier rows win ties). 0 with
    // kind None when nothing lies under the point. Inside the grid's box the result is at least 0.
    float SurfaceHeight(float x, float y, int* kind);
    // The first hit of the segment on the islands or the sea, in world space (kind may be null): the
    // nearest collision-mesh hit when it is a surface node, else the first of eleven terrain samples along
    // the segment that lies on or under the grid's height and nearer than any other collision hit. False
    // when nothing is hit or there is no instance.
    bool IntersectSegment(const platform::Vec3& from, const platform::Vec3& to, platform::Vec3* hit,
                          int* kind);
    // The sky preset's textures: "Sky%02d\Island %d_Sky%02d.tga" on each node "island 1" ... "island 9"
    // that exists, and "Sky%02d\Water%d_Sky%02d.tga" as the four water textures.
    void ApplySkyTextures(int preset);

    IslandModel* GetIslandModel() const { return m_islandModel; }
    // The instance that draws the level; null once the ocean's children were deleted.
    ModelInstance* GetInstance() const;
    HeightGrid* GetHeightGrid() const { return m_heightGrid.get(); }
    // Row r of the surface-node table: its kind, collision node name and node index (-1 when the model
    // lacks it).
    static SurfaceKind GetSurfaceRowKind(int row);
    static const char* GetSurfaceRowName(int row);
    int GetSurfaceRowNode(int row) const;

private:
    // The row of the surface-node table whose node this is, or -1.
    int FindSurfaceRow(int node) const;

    IslandModel* m_islandModel = nullptr;
    ModelInstance* m_instance = nullptr;
    std::unique_ptr<HeightGrid> m_heightGrid;
    int m_surfaceNodes[kSurfaceRowCount];
};

// The level: set when the Ocean is made, cleared when it is deleted.
extern Ocean* g_ocean;
