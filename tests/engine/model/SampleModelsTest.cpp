// The data set's models, written at build time by the zk3 tool: they load with their animations, carry the
// nodes their users look for, and their keys move the moving parts.
#include "engine/model/Model.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cmath>
#include <filesystem>

namespace {

class SampleModelsTest : public modeltest::ModelTestBase {};

platform::Vec3 Corner(const Model& model, int node, float time, int animation, const platform::Vec3& local) {
    platform::Matrix m;
    float scale;
    model.GetNodeWorldMatrixAt(node, m, scale, time, animation);
    return {local.x * m.m[0][0] + local.y * m.m[1][0] + local.z * m.m[2][0] + m.m[3][0],
            local.x * m.m[0][1] + local.y * m.m[1][1] + local.z * m.m[2][1] + m.m[3][1],
            local.x * m.m[0][2] + local.y * m.m[1][2] + local.z * m.m[2][2] + m.m[3][2]};
}

TEST_F(SampleModelsTest, ModelsLoadWithTheirAnimationsAndMove) {
    const std::string models = std::string(KORVANE_GAME_DIR) + "/Models/";
    struct Case {
        const char* model;
        const char* animation;
        const char* moving;
        float time0, time1;
        platform::Vec3 probe; // a point of the moving node, in its own space
        const char* collision;
    } cases[] = {
        {"Fighter.zk3", "FighterBank.zk3", "propeller", 0, 0.1f, {170, 0, 0}, "*body"},
        {"Fighter.zk3", "FighterBank.zk3", "aileronL", 0, 3, {0, -44, 0}, "*wings"},
        {"Fighter.zk3", "FighterBank.zk3", "elevator", 0, 2, {0, -40, 0}, "*body"},
        {"LandingCraft.zk3", "LandingCraftClose.zk3", "ramp", 0, 9, {0, 0, 200}, "*hull"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moving);
        Model model;
        model.SetPath((models + c.model).c_str());
        model.Load();
        EXPECT_EQ(model.LoadAnimation((models + c.animation).c_str()), 1);
        EXPECT_FALSE(LoggedLine(std::string("**No match for node ") + c.moving));
        const int node = model.FindNode(c.moving, -1, false);
        ASSERT_GE(node, 0);
        EXPECT_TRUE(model.IsNodeDrawable(node));
        EXPECT_TRUE(model.IsCollisionNode(model.FindNode(c.collision, -1, false)));
        const platform::Vec3 a = Corner(model, node, c.time0, 0, c.probe);
        const platform::Vec3 b = Corner(model, node, c.time1, 0, c.probe);
        const platform::Vec3 d = b - a;
        EXPECT_GT(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 10.0f);
        float box[6];
        model.GetBounds(box[0], box[1], box[2], box[3], box[4], box[5]);
        EXPECT_GT(box[3] - box[2], 800.0f); // long enough to read at viewing distance
        EXPECT_LT(box[3] - box[2], 2000.0f);
    }
}

TEST_F(SampleModelsTest, TheRampFallsForwardAndTheCloseAnimationRaisesIt) {
    const std::string models = std::string(KORVANE_GAME_DIR) + "/Models/";
    Model model;
    model.SetPath((models + "LandingCraft.zk3").c_str());
    model.Load();
    model.LoadAnimation((models + "LandingCraftClose.zk3").c_str());
    const int ramp = model.FindNode("ramp", -1, false);
    const platform::Vec3 closed = Corner(model, ramp, 0, 0, {0, 0, 200});
    const platform::Vec3 open = Corner(model, ramp, 9, 0, {0, 0, 200});
    EXPECT_GT(open.y, closed.y + 150); // the top of the ramp went out over the bow
    EXPECT_LT(open.z, closed.z - 150);
    const platform::Vec3 raised = Corner(model, ramp, 5, 1, {0, 0, 200});
    EXPECT_NEAR(raised.y, closed.y, 1);
    EXPECT_NEAR(raised.z, closed.z, 1);
}

TEST_F(SampleModelsTest, TheCircuitFliesTheFighterNoseFirstAroundTheOrigin) {
    const std::string models = std::string(KORVANE_GAME_DIR) + "/Models/";
    Model model;
    model.SetPath((models + "Fighter.zk3").c_str());
    model.Load();
    ASSERT_EQ(model.LoadAnimation((models + "FighterCircuit.zk3").c_str()), 1);
    EXPECT_FALSE(LoggedLine("**No match for node fighter"));
    const int fighter = model.FindNode("fighter", -1, false);
    struct Case {
        float time;
        platform::Vec3 position, nose;
    } cases[] = {
        {0, {3000, 0, 1500}, {0, 1, 0}},
        {5, {0, 3000, 1500}, {-1, 0, 0}},
        {10, {-3000, 0, 1500}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const platform::Vec3 at = Corner(model, fighter, c.time, 1, {0, 0, 0});
        const platform::Vec3 nose = Corner(model, fighter, c.time, 1, {0, 100, 0}) - at;
        EXPECT_NEAR(at.x, c.position.x, 1);
        EXPECT_NEAR(at.y, c.position.y, 1);
        EXPECT_NEAR(at.z, c.position.z, 1);
        EXPECT_NEAR(nose.x / 100, c.nose.x, 0.01);
        EXPECT_NEAR(nose.y / 100, c.nose.y, 0.01);
        EXPECT_LT(std::fabs(nose.z), 1); // banked, not pitched
    }
}

} // namespace
