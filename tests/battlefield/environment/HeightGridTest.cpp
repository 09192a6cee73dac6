// HeightGrid: sampling a terrain node into its grid, and HeightAt's box edges, bilinear middle, negative
// samples, the rounding case at the far edge, NaN and the empty grid.
#include "battlefield/environment/HeightGrid.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// "*island": the plane z = 0.1 x + 0.05 y + 20 over the box -1000 .. 1000, below 0 towards its (-x, -y)
// corner; "plain" has no mesh.
const char* const kTerrain = R"(
time 0 0
node level
node *island parent level mesh 0
vertex -1000 -1000 -130 0 0 1 0xFFFFFFFF 0 0
vertex 1000 -1000 70 0 0 1 0xFFFFFFFF 0 0
vertex 1000 1000 170 0 0 1 0xFFFFFFFF 0 0
vertex -1000 1000 -30 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
face 0 2 3
node plain parent level
)";

float Plane(float x, float y) {
    return 0.1f * x + 0.05f * y + 20;
}

class HeightGridTest : public modeltest::ModelTestBase {
protected:
    void SetUp() override {
        ModelTestBase::SetUp();
        WriteDescription("Terrain.zk3", kTerrain);
        model.SetPath("Terrain.zk3");
        model.Load();
        instance = std::make_unique<ModelInstance>(&model, false);
        grid = std::make_unique<HeightGrid>(64, instance.get(), model.FindNode("*island", -1, false));
    }
    void TearDown() override {
        grid.reset();
        instance.reset();
        ModelTestBase::TearDown();
    }
    Model model;
    std::unique_ptr<ModelInstance> instance;
    std::unique_ptr<HeightGrid> grid;
};

TEST_F(HeightGridTest, SamplesTheNodeOverItsWorldBox) {
    ASSERT_FALSE(grid->IsEmpty());
    EXPECT_EQ(grid->GetSize(), 64);
    EXPECT_FLOAT_EQ(grid->GetMinX(), -1000);
    EXPECT_FLOAT_EQ(grid->GetMaxX(), 1000);
    EXPECT_FLOAT_EQ(grid->GetMinY(), -1000);
    EXPECT_FLOAT_EQ(grid->GetMaxY(), 1000);
    EXPECT_FLOAT_EQ(grid->GetMinZ(), -130);
    EXPECT_FLOAT_EQ(grid->GetMaxZ(), 170);
    EXPECT_FLOAT_EQ(grid->GetStepX(), 2000.0f / 63);
    // Row i is y = minY + i stepY, column j is x = minX + j stepX.
    const float x = -1000 + 40 * grid->GetStepX(), y = -1000 + 20 * grid->GetStepY();
    EXPECT_NEAR(grid->GetSample(20, 40), Plane(x, y), 0.01f);
    // Where the plane lies below -1 the sample is raised to -1.
    EXPECT_EQ(grid->GetSample(1, 1), -1.0f);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            EXPECT_GE(grid->GetSample(i, j), -1.0f);
}

TEST_F(HeightGridTest, HeightAtTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float step = 2000.0f / 63;
    struct Case {
        const char* what;
        float x, y;
        float expected; // kNoHeight: outside
        float tolerance;
    } cases[] = {
        {"the box's min x edge counts as outside", -1000, 0, kNoHeight, 0},
        {"the box's max x edge counts as outside", 1000, 0, kNoHeight, 0},
        {"the box's min y edge counts as outside", 0, -1000, kNoHeight, 0},
        {"the box's max y edge counts as outside", 0, 1000, kNoHeight, 0},
        {"beyond the box", 5000, 5000, kNoHeight, 0},
        {"a NaN x counts as outside", nan, 0, kNoHeight, 0},
        {"a NaN y counts as outside", 0, nan, kNoHeight, 0},
        {"bilinear in the middle of a cell", -1000 + 40.5f * step, -1000 + 50.25f * step,
         Plane(-1000 + 40.5f * step, -1000 + 50.25f * step), 0.02f},
        {"on a sample", -1000 + 32 * step, -1000 + 32 * step, Plane(-1000 + 32 * step, -1000 + 32 * step),
         0.02f},
        {"negative samples read as sea level", -990, -990, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float h = grid->HeightAt(c.x, c.y);
        if (c.expected == kNoHeight)
            EXPECT_EQ(h, kNoHeight);
        else
            EXPECT_NEAR(h, c.expected, c.tolerance);
    }
}

TEST_F(HeightGridTest, APointJustInsideTheFarEdgeReadsTheLastSamplesNotTheNextRow) {
    // Float rounding puts x = 999.99994 (inside the open box) on cell 63 of 0 .. 62.
    const float x = 999.99994f, y = 999.99994f;
    ASSERT_LT(x, grid->GetMaxX());
    ASSERT_EQ(static_cast<int>((x - grid->GetMinX()) / grid->GetStepX()), 63);
    const float last = std::max(grid->GetSample(63, 63), 0.0f);
    EXPECT_NEAR(grid->HeightAt(x, y), last, 0.01f);
    // Only x at the edge: the last column of the row, not the first of the next row.
    const float yMid = -1000 + 10.5f * grid->GetStepY();
    const float expected =
        0.5f * (std::max(grid->GetSample(10, 63), 0.0f) + std::max(grid->GetSample(11, 63), 0.0f));
    EXPECT_NEAR(grid->HeightAt(x, yMid), expected, 0.01f);
}

TEST_F(HeightGridTest, WithoutBoundsTheGridSamplesNothingAndAnswersNoHeight) {
    struct Case {
        const char* what;
        ModelInstance* instance;
        int node;
    } cases[] = {
        {"no node", instance.get(), -1},
        {"a node without vertices", instance.get(), model.FindNode("plain", -1, false)},
        {"no instance", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeightGrid empty(64, c.instance, c.node);
        EXPECT_TRUE(empty.IsEmpty());
        for (float x : {-5000.0f, 0.0f, 3.0f, 5000.0f})
            EXPECT_EQ(empty.HeightAt(x, x), kNoHeight);
    }
}

TEST_F(HeightGridTest, AGridOfOneSampleReadsThatSample) {
    HeightGrid single(1, instance.get(), model.FindNode("*island", -1, false));
    ASSERT_FALSE(single.IsEmpty());
    EXPECT_EQ(single.GetStepX(), 1.0f);
    EXPECT_NEAR(single.HeightAt(-999, 0), 0.0f, 0.001f) << "the one sample, at (-1000, -1000), is -1";
}

} // namespace
