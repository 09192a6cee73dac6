// Ocean over a small level: building (sea nodes, surface-node table, height grid), SurfaceHeight's kinds
// and ties, IntersectSegment's surfaces, terrain samples and limit, activation, and deletion in either
// order with its instance.
#include "battlefield/environment/Ocean.h"
#include "battlefield/environment/HeightGrid.h"
#include "battlefield/environment/IslandModel.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/RenderItem.h"
#include "tests/support/battlefield/EnvironmentFixtures.h"

#include <memory>

using platform::Vec3;

namespace {

class OceanTest : public envtest::EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        WriteFixtureIsland();
        ocean = std::make_unique<Ocean>();
        // The first frame keeps "*island" out of the collision tests, as every frame does.
        ocean->Update(0);
    }
    void TearDown() override {
        ocean.reset();
        EnvironmentTest::TearDown();
    }
    int Node(const char* name) const { return ocean->GetIslandModel()->FindNode(name, -1, false); }
    std::unique_ptr<Ocean> ocean;
};

TEST_F(OceanTest, BuildingFindsTheSurfaceNodesTheSeaNodesAndTheGrid) {
    EXPECT_EQ(g_ocean, ocean.get());
    ASSERT_NE(ocean->GetInstance(), nullptr);
    EXPECT_EQ(ocean->GetInstance()->GetParent(), ocean.get());
    EXPECT_EQ(ocean->GetSurfaceRowNode(0), Node("*water"));
    EXPECT_EQ(ocean->GetSurfaceRowKind(0), kSurfaceWater);
    EXPECT_EQ(ocean->GetSurfaceRowNode(1), Node("*rock01"));
    EXPECT_EQ(ocean->GetSurfaceRowNode(2), Node("*rock02"));
    for (int row = 1; row < Ocean::kSurfaceRowCount; ++row)
        EXPECT_EQ(ocean->GetSurfaceRowKind(row), kSurfaceRock);
    for (int row = 3; row < Ocean::kSurfaceRowCount; ++row)
        EXPECT_EQ(ocean->GetSurfaceRowNode(row), -1) << Ocean::GetSurfaceRowName(row);
    EXPECT_STREQ(Ocean::GetSurfaceRowName(11), "*rock11");

    // The sea nodes, in node order, draw in the flat pass and never take projected textures; the plain
    // node named like a wave is none of them.
    IslandModel* model = ocean->GetIslandModel();
    const std::vector<int> sea = {Node("water01"), Node("wave01"), Node("foam01")};
    EXPECT_EQ(model->GetSeaNodes(), sea);
    for (int node : sea) {
        EXPECT_EQ(model->GetNode(node)->drawPass, kRenderFlat);
        EXPECT_TRUE(model->GetNode(node)->noProjection);
    }
    EXPECT_FALSE(model->GetNode(Node("island 1"))->noProjection);
    EXPECT_TRUE(Logged("Water01 using .\\sea.tga"));
    EXPECT_TRUE(Logged("wave01 using .\\wave.tga"));
    EXPECT_TRUE(Logged("foam01 using .\\foam.tga"));

    const HeightGrid* grid = ocean->GetHeightGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetSize(), 64);
    EXPECT_FLOAT_EQ(grid->GetMinX(), -1000);
    EXPECT_FLOAT_EQ(grid->GetMaxY(), 1000);
    EXPECT_NEAR(grid->HeightAt(500, -500), envtest::FixtureTerrain(500), 0.05f);
}

TEST_F(OceanTest, SurfaceHeightTable) {
    struct Case {
        const char* what;
        float x, y;
        float height;
        int kind;
    } cases[] = {
        {"outside every surface node and the grid's box", 30000, 30000, 0, kSurfaceNone},
        {"open sea outside the grid's box", 10000, -10000, 0, kSurfaceWater},
        {"open sea inside the box: the grid's 0 wins the tie with the water", -600, 0, 0, kSurfaceIsland},
        {"land inside the box", 500, -500, envtest::FixtureTerrain(500), kSurfaceIsland},
        {"a rock above the grid", -500, 500, 150, kSurfaceRock},
        {"a rock level with the water: the earlier row wins", 5000, 0, 0, kSurfaceWater},
        {"the box's edge counts as outside the grid", 1000, 0, 0, kSurfaceWater},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int kind = 99;
        EXPECT_NEAR(ocean->SurfaceHeight(c.x, c.y, &kind), c.height, 0.05f);
        EXPECT_EQ(kind, c.kind);
        EXPECT_NEAR(ocean->SurfaceHeight(c.x, c.y, nullptr), c.height, 0.05f) << "without a kind";
    }
}

TEST_F(OceanTest, IntersectSegmentTable) {
    struct Case {
        const char* what;
        Vec3 from, to;
        bool hits;
        Vec3 point;
        int kind;
    } cases[] = {
        {"the water beats terrain samples that would hit too",
         {-600, 0, 10},
         {-600, 0, -10},
         true,
         {-600, 0, 0},
         kSurfaceWater},
        {"the sea outside the box", {10000, 0, 50}, {10000, 100, -50}, true, {10000, 50, 0}, kSurfaceWater},
        {"a rock's top, in world space (the rock's node is moved)",
         {-500, 500, 300},
         {-500, 500, 100},
         true,
         {-500, 500, 150},
         kSurfaceRock},
        {"a start under the terrain hits at the start, at the terrain's height",
         {500, -500, 100},
         {500, -500, 300},
         true,
         {500, -500, envtest::FixtureTerrain(500)},
         kSurfaceIsland},
        {"the first terrain sample on or under the grid",
         {100, -500, 100},
         {900, -500, 250},
         true,
         {580, -500, envtest::FixtureTerrain(580)},
         kSurfaceIsland},
        {"another collision node nearer than the terrain sample: no hit",
         {700, -500, 260},
         {1000, -500, 260},
         false,
         {},
         0},
        {"above everything", {-900, -900, 500}, {900, 900, 500}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 hit{1e9f, 1e9f, 1e9f};
        int kind = 99;
        EXPECT_EQ(ocean->IntersectSegment(c.from, c.to, &hit, &kind), c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.x, c.point.x, 0.5f);
        EXPECT_NEAR(hit.y, c.point.y, 0.5f);
        EXPECT_NEAR(hit.z, c.point.z, 0.5f);
        EXPECT_EQ(kind, c.kind);
    }
    // The outputs may be null.
    EXPECT_TRUE(ocean->IntersectSegment({-600, 0, 10}, {-600, 0, -10}, nullptr, nullptr));
}

TEST_F(OceanTest, TheWallBeyondTheTerrainSampleDoesNotStopIt) {
    // The wall at x = 800 is crossed at 0.875 of this segment, the terrain sample hits at 0.6.
    Vec3 hit;
    int kind = -1;
    ASSERT_TRUE(ocean->IntersectSegment({100, -500, 100}, {900, -500, 250}, &hit, &kind));
    EXPECT_EQ(kind, kSurfaceIsland);
    // The wall alone, without a terrain hit behind it, is not a surface.
    EXPECT_FALSE(ocean->IntersectSegment({900, -500, 380}, {700, -500, 380}, &hit, &kind));
    EXPECT_NEAR(hit.x, 800, 0.5f) << "the wall's point is still written";
}

TEST_F(OceanTest, TheIslandNodeIsOutOfTheCollisionTestsOnceUpdated) {
    const int island = Node("*island");
    EXPECT_FALSE(ocean->GetIslandModel()->IsCollisionNode(island));
    // Its terrain is answered through the grid sampled before.
    EXPECT_EQ(ocean->GetInstance()->GetHeightAt(island, 500, -500), kNoHeight);
    EXPECT_NEAR(ocean->SurfaceHeight(500, -500, nullptr), envtest::FixtureTerrain(500), 0.05f);
}

TEST_F(OceanTest, WithoutItsInstanceTheOceanHitsNothingAndAnswersFromTheGrid) {
    ocean->DeleteChildren();
    EXPECT_EQ(ocean->GetInstance(), nullptr);
    Vec3 hit;
    int kind = -1;
    EXPECT_FALSE(ocean->IntersectSegment({-600, 0, 10}, {-600, 0, -10}, &hit, &kind));
    EXPECT_FALSE(ocean->IntersectSegment({500, -500, 100}, {500, -500, 300}, &hit, &kind));
    EXPECT_NEAR(ocean->SurfaceHeight(500, -500, &kind), envtest::FixtureTerrain(500), 0.05f);
    EXPECT_EQ(kind, kSurfaceIsland);
    EXPECT_EQ(ocean->SurfaceHeight(10000, 0, &kind), 0.0f);
    EXPECT_EQ(kind, kSurfaceNone);
    ocean->SetActive(false);
    ocean->Update(0.1f);
}

TEST_F(OceanTest, SetActiveShowsOrHidesTheLevelAndKeepsItsOwnFlag) {
    ModelInstance* instance = ocean->GetInstance();
    ocean->SetActive(false);
    EXPECT_FALSE(ocean->IsActive());
    EXPECT_FALSE(instance->IsActive());
    ocean->SetActive(true);
    EXPECT_TRUE(ocean->IsActive());
    EXPECT_TRUE(instance->IsActive());
}

TEST_F(OceanTest, DeletedAloneOrWithTheTreeTheInstanceGoesBeforeTheModel) {
    // Deleted through the tree, the children go first; deleted alone, the ocean deletes its instance
    // itself. Either way no draw item is left behind and g_ocean is cleared.
    for (bool throughTree : {true, false}) {
        SCOPED_TRACE(throughTree ? "through the tree" : "alone");
        ocean.reset();
        Ocean* made = new Ocean;
        made->Update(0.1f); // the instance takes its draw items
        EXPECT_GT(engine->GetDrawList().Count(), 0);
        if (throughTree) {
            SceneNode parent;
            parent.AddChild(made);
            parent.DeleteChildren();
        } else {
            delete made;
        }
        EXPECT_EQ(engine->GetDrawList().Count(), 0);
        EXPECT_EQ(g_ocean, nullptr);
    }
}

TEST_F(OceanTest, AMissingLevelIsFatal) {
    ocean.reset();
    std::filesystem::remove("Island.zk3");
    EXPECT_THROW(Ocean(), FatalErrorThrown);
}

} // namespace
