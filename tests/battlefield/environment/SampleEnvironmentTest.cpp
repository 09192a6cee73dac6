// The data set's level and skies as make_environment writes them into the game folder: the level's nodes,
// the home island's profile, the other islands and rocks inside the paths' obstacles, and each sky
// model's nodes, distances and horizon colour.
#include "battlefield/environment/HeightGrid.h"
#include "battlefield/environment/IslandModel.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/environment/Sky.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Texture.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/EnvironmentFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

using platform::Vec3;

namespace {

constexpr float kDegrees = 0.017453292f;

class SampleEnvironmentTest : public envtest::EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        WorkFolder::CopyEnvironmentTo(folder.Root());
        for (int preset = 1; preset < 10; ++preset) {
            char name[16];
            std::snprintf(name, sizeof name, "Sky%02d", preset);
            WorkFolder::CopyGameFile(std::string(name) + ".zk3", folder.Root());
            WorkFolder::CopyGameFile(name, folder.Root());
        }
    }
    void TearDown() override {
        ocean.reset();
        EnvironmentTest::TearDown();
    }
    void MakeOcean() {
        ocean = std::make_unique<Ocean>();
        ocean->Update(0);
    }
    int Node(const char* name) const { return ocean->GetIslandModel()->FindNode(name, -1, false); }
    float Height(float x, float y, int* kind) { return ocean->SurfaceHeight(x, y, kind); }
    std::unique_ptr<Ocean> ocean;
};

TEST_F(SampleEnvironmentTest, TheLevelHasItsDrawnNodesAndCollisionMeshes) {
    MakeOcean();
    IslandModel* model = ocean->GetIslandModel();
    std::vector<std::string> drawn = {"island 1", "island 2", "island 3", "island 4",
                                      "rocks",    "water01",  "fort01"};
    for (int i = 1; i <= 8; ++i)
        drawn.push_back("wave0" + std::to_string(i));
    for (int i = 1; i <= 4; ++i)
        drawn.push_back("foam0" + std::to_string(i));
    for (const std::string& name : drawn) {
        SCOPED_TRACE(name);
        const int node = Node(name.c_str());
        ASSERT_GE(node, 0);
        EXPECT_TRUE(model->IsNodeDrawable(node));
        EXPECT_EQ(model->GetNodeName(node), name) << "found by its own name";
    }
    EXPECT_EQ(model->GetSeaNodes().size(), 13u);
    EXPECT_EQ(model->GetAnimators().Count(), 12);
    // Each island its own textured material: a sky's texture changes that island alone.
    std::set<const ModelMaterial*> materials;
    for (const char* name : {"island 1", "island 2", "island 3", "island 4"}) {
        const ModelMaterial* m = model->GetNode(Node(name))->material;
        ASSERT_NE(m, nullptr);
        EXPECT_NE(model->GetNodeTexture(Node(name)), nullptr);
        materials.insert(m);
    }
    EXPECT_EQ(materials.size(), 4u);
    EXPECT_NE(model->GetNode(Node("fort01"))->material, model->GetNode(Node("island 1"))->material);

    for (int row = 0; row < 9; ++row)
        EXPECT_GE(ocean->GetSurfaceRowNode(row), 0) << Ocean::GetSurfaceRowName(row);
    for (int row = 9; row < Ocean::kSurfaceRowCount; ++row)
        EXPECT_EQ(ocean->GetSurfaceRowNode(row), -1) << Ocean::GetSurfaceRowName(row);
    // "*island": a few hundred triangles over a box of about +/-3,000, below 0 at its rim.
    const int island = Node("*island");
    ASSERT_GE(island, 0);
    EXPECT_GT(model->GetNode(island)->faceCount, 200);
    EXPECT_LT(model->GetNode(island)->faceCount, 1000);
    const HeightGrid* grid = ocean->GetHeightGrid();
    EXPECT_NEAR(grid->GetMinX(), -3000, 10);
    EXPECT_NEAR(grid->GetMaxY(), 3000, 10);
    EXPECT_LT(grid->GetMinZ(), 0);
    EXPECT_NEAR(grid->GetMaxZ(), 60, 0.01f);
    // The sea: a 24 x 24 grid to +/-40,000, its collision quad at z = 0 to +/-45,000.
    const MeshNode* water = model->GetNode(Node("water01"));
    EXPECT_EQ(water->vertexCount, 25 * 25);
    EXPECT_EQ(water->faceCount, 24 * 24 * 2);
    float minX, maxX, minY, maxY, minZ, maxZ;
    ASSERT_TRUE(ocean->GetInstance()->GetNodeBounds(Node("water01"), minX, maxX, minY, maxY, minZ, maxZ));
    EXPECT_EQ(minX, -40000);
    EXPECT_EQ(maxY, 40000);
    EXPECT_EQ(maxZ, 0);
    ASSERT_TRUE(ocean->GetInstance()->GetNodeBounds(Node("*water"), minX, maxX, minY, maxY, minZ, maxZ));
    EXPECT_EQ(maxX, 45000);
    EXPECT_EQ(minY, -45000);
    EXPECT_EQ(minZ, 0);
    EXPECT_EQ(maxZ, 0);
}

// The level's grid holds, at each of its points, the island's own height there (raised to -1).
TEST_F(SampleEnvironmentTest, TheHeightGridHoldsTheIslandsHeightAtEachPoint) {
    // Not updated: the level's update takes the island out of the segment tests, after the grid was made.
    ocean = std::make_unique<Ocean>();
    const HeightGrid* grid = ocean->GetHeightGrid();
    ASSERT_TRUE(grid && !grid->IsEmpty());
    const int node = Node("*island");
    ASSERT_GE(node, 0);
    int above = 0;
    for (int i = 0; i < grid->GetSize(); ++i)
        for (int j = 0; j < grid->GetSize(); ++j) {
            const float x = grid->GetMinX() + static_cast<float>(j) * grid->GetStepX();
            const float y = grid->GetMinY() + static_cast<float>(i) * grid->GetStepY();
            const float height = std::max(ocean->GetInstance()->GetHeightAt(node, x, y), -1.0f);
            above += height > 0;
            ASSERT_EQ(grid->GetSample(i, j), height) << "row " << i << " column " << j;
        }
    EXPECT_GT(above, 100) << "the islands rise above the sea in many samples";
}

TEST_F(SampleEnvironmentTest, TheHomeIslandIsRoundWithItsPlateauBeachAndShore) {
    MakeOcean();
    int kind = -9;
    EXPECT_NEAR(Height(0, 0, &kind), 60, 0.01f);
    EXPECT_EQ(kind, kSurfaceIsland);
    for (int k = 0; k < 16; ++k) {
        const float c = std::cos(22.5f * kDegrees * k), s = std::sin(22.5f * kDegrees * k);
        SCOPED_TRACE(22.5f * k);
        EXPECT_NEAR(Height(600 * c, 600 * s, nullptr), 60, 0.5f) << "the plateau";
        EXPECT_NEAR(Height(1500 * c, 1500 * s, nullptr), 6, 1.5f) << "the beach begins";
        EXPECT_GT(Height(1900 * c, 1900 * s, &kind), 0.3f) << "the beach";
        EXPECT_EQ(kind, kSurfaceIsland);
        EXPECT_NEAR(Height(2100 * c, 2100 * s, &kind), 0.0f, 0.01f) << "the sea beyond the shore";
        EXPECT_EQ(kind, kSurfaceIsland) << "open sea inside the grid's box";
        EXPECT_EQ(Height(4500 * c, 4500 * s, &kind), 0.0f) << "outside the grid's box";
        EXPECT_EQ(kind, kSurfaceWater);
    }
    // The player stands 120 above the plateau's centre; a shot down onto the plateau hits the terrain.
    Vec3 hit;
    ASSERT_TRUE(ocean->IntersectSegment({300, 0, 200}, {300, 0, 30}, &hit, &kind));
    EXPECT_EQ(kind, kSurfaceIsland);
    EXPECT_NEAR(hit.z, 60, 0.5f);
    ASSERT_TRUE(ocean->IntersectSegment({0, 6000, 50}, {0, 6100, -10}, &hit, &kind));
    EXPECT_EQ(kind, kSurfaceWater);
    EXPECT_NEAR(hit.z, 0, 0.01f);
}

TEST_F(SampleEnvironmentTest, TheOtherIslandsAndTheRocksLieWithinThePathsObstacles) {
    MakeOcean();
    struct Box {
        const char* what;
        float x, y, halfX, halfY;
    } boxes[] = {
        {"island 2 in obstacle box 1", -7986.214f, -467.003f, 1086.341f, 2065.737f},
        {"island 3 in obstacle box 2", 16587.982f, 3606.819f, 1046.94f, 1902.504f},
    };
    int kind = -9;
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.what);
        EXPECT_GT(Height(b.x, b.y, &kind), 100);
        EXPECT_EQ(kind, kSurfaceRock);
        // Sea all round the box.
        for (auto [dx, dy] : {std::pair{1.05f, 0.0f}, {-1.05f, 0.0f}, {0.0f, 1.05f}, {0.0f, -1.05f}}) {
            EXPECT_EQ(Height(b.x + dx * b.halfX, b.y + dy * b.halfY, &kind), 0.0f);
            EXPECT_EQ(kind, kSurfaceWater);
        }
    }
    struct Sphere {
        const char* what;
        float x, y, radius;
    } spheres[] = {
        {"sphere 1", -7154.82f, -46.342f, 141.055f},  {"sphere 2", -6904.112f, 181.119f, 187.107f},
        {"sphere 3", 8915.67f, 3725.014f, 1026.393f}, {"sphere 4", 10368.262f, 6257.937f, 925.576f},
        {"sphere 5", 9129.945f, 6494.343f, 232.078f}, {"sphere 6", 10931.133f, 7530.025f, 306.235f},
    };
    for (const Sphere& s : spheres) {
        SCOPED_TRACE(s.what);
        EXPECT_GT(Height(s.x, s.y, &kind), 15);
        EXPECT_EQ(kind, kSurfaceRock);
    }
    // Island 4's peak, about 1,500 high, under the no-waypoint sphere.
    const float peak = Height(9662.152f, 4625.886f, &kind);
    EXPECT_NEAR(peak, 1500, 150);
    EXPECT_EQ(kind, kSurfaceRock);
    EXPECT_LT(peak - 362.175f, 2970.095f);
}

TEST_F(SampleEnvironmentTest, EachSkyHasItsDomeCloudsAndSunAtTheirDistancesAndTheFogColourAtTheHorizon) {
    Sky sky;
    for (int preset = 0; preset < 10; ++preset) {
        SCOPED_TRACE(preset);
        ASSERT_TRUE(sky.Load(preset, 1 + preset % 9));
        Model* model = sky.GetModel();
        ModelInstance* instance = sky.GetInstance();
        char cloudName[24]; // room for any int
        std::snprintf(cloudName, sizeof cloudName, "cloud%02d", preset);
        const int dome = model->FindNode("dome", -1, false), layer = model->FindNode(cloudName, -1, false);
        const int sun = model->FindNode("sun", -1, false);
        ASSERT_GE(dome, 0);
        ASSERT_GE(layer, 0);
        ASSERT_GE(sun, 0);
        ASSERT_GE(sky.GetCloudDummyNode(), 0);
        EXPECT_FALSE(model->IsNodeDrawable(sky.GetCloudDummyNode()));
        EXPECT_NE(model->GetNodeTexture(layer), nullptr);
        EXPECT_NE(model->GetNodeTexture(sun), nullptr);
        // The sky pass draws the farthest origin first: dome, sun, clouds.
        auto distance = [&](int node) {
            Vec3 p;
            instance->GetNodePosition(node, p);
            return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        };
        EXPECT_NEAR(distance(dome), 20000, 1);
        EXPECT_NEAR(distance(sun), 12000, 1);
        EXPECT_NEAR(distance(layer), 6000, 1);
        // The layer lies level above the eye at rest; turning the dummy about its y axis turns it about
        // the vertical.
        platform::Matrix world;
        instance->GetNodeWorldMatrix(layer, world);
        EXPECT_NEAR(world.m[2][2], 1, 1e-4f);
        EXPECT_NEAR(world.m[0][0], 1, 1e-4f);
        instance->RotateNodeY(sky.GetCloudDummyNode(), 30 * kDegrees);
        instance->GetNodeWorldMatrix(layer, world);
        EXPECT_NEAR(world.m[2][2], 1, 1e-4f);
        EXPECT_NEAR(world.m[0][0], std::cos(30 * kDegrees), 1e-4f);
        EXPECT_NEAR(distance(layer), 6000, 1);
        // The dome: radius 30,000 round the eye, the preset's fog colour at and below the horizon.
        const MeshNode* mesh = model->GetNode(dome);
        instance->GetNodeWorldMatrix(dome, world);
        int horizon = 0;
        for (int v = 0; v < mesh->vertexCount; ++v) {
            const Vec3 p = platform::TransformPoint(mesh->positions[v], world);
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 30000, 2);
            if (p.z <= 0.5f) {
                ++horizon;
                EXPECT_EQ(mesh->colors[v], Sky::GetPreset(preset).fogColor);
            } else {
                EXPECT_NE(mesh->colors[v], Sky::GetPreset(preset).fogColor) << "shaded above the horizon";
            }
        }
        EXPECT_GT(horizon, 0);
    }
}

TEST_F(SampleEnvironmentTest, EveryPresetHasItsIslandAndWaterTextures) {
    MakeOcean();
    Sky sky;
    for (int preset = 0; preset < 10; ++preset) {
        SCOPED_TRACE(preset);
        LogLines().clear();
        ASSERT_TRUE(sky.Load(preset, 0));
        IslandModel* model = ocean->GetIslandModel();
        for (int i = 1; i <= 4; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Sky%02d\\Island %d_Sky%02d.tga", preset, i, preset);
            EXPECT_EQ(model->GetNode(Node(("island " + std::to_string(i)).c_str()))->material->texturePath,
                      name);
            std::snprintf(name, sizeof name, "Sky%02d\\Water%d_Sky%02d.tga", preset, i, preset);
            ASSERT_NE(model->GetWaterTexture(i - 1), nullptr);
            EXPECT_EQ(model->GetWaterTexture(i - 1)->GetName(), name);
        }
    }
}

} // namespace
