// Model instances: time and animation, lazy matrices and overrides, detaching, hit tests and heights.
#include "engine/model/ModelInstance.h"
#include "engine/model/Model.h"
#include "platform/math/VectorMath.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class ModelInstanceTest : public modeltest::UnweldedModelTest {
protected:
    std::unique_ptr<Model> Read(const std::string& description) {
        WriteDescription("i.zk3", description);
        auto model = std::make_unique<Model>();
        model->SetPath("i.zk3");
        model->Load();
        return model;
    }
};

void ExpectNear(const platform::Vec3& a, const platform::Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

const char* const kMoving = R"(
time 0 2
node root
key 0 0 0 0 0 0 0 1 1
key 2 20 0 0 0 0 0 1 1
node child parent root
key 0 0 5 0 0 0 0 1 1
)";

TEST_F(ModelInstanceTest, AdvanceTimeLoopsClampsAndInvalidates) {
    auto model = Read(kMoving);
    struct Case {
        bool loop;
        float start, delta, expected;
        bool stale;
    } cases[] = {
        {true, 1.9f, 0.3f, 0, true},  // past the end: back to the start, no remainder
        {true, 0.1f, -0.3f, 2, true}, // below the start: to the end
        {true, 1.0f, 0.5f, 1.5f, true},
        {false, 1.9f, 0.3f, 2, true},
        {false, 0.1f, -0.3f, 0, true},
        {false, 2.0f, 1.0f, 2, false},              // held at the end: nothing moves
        {false, 1.0f, 0.000005f, 1.000005f, false}, // below 0.00001: still valid
        {false, 1.0f, 0.00002f, 1.00002f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta << (c.loop ? " loop" : ""));
        ModelInstance instance(model.get(), false);
        instance.SetLoop(c.loop);
        instance.SetTime(c.start);
        instance.ComputeNodeMatrix(1);
        ASSERT_TRUE(instance.GetNodeState(1)->valid);
        instance.AdvanceTime(c.delta);
        EXPECT_FLOAT_EQ(instance.GetTime(), c.expected);
        EXPECT_EQ(!instance.GetNodeState(1)->valid, c.stale);
    }
}

TEST_F(ModelInstanceTest, UpdateUsesTheSpeedAndSetAnimationRewinds) {
    auto model = Read(kMoving);
    WriteDescription("a.zk3", "time 5 7\nnode root\nkey 5 0 0 100 0 0 0 1 1\n");
    model->LoadAnimation("a.zk3");
    ModelInstance instance(model.get(), false);
    EXPECT_EQ(instance.GetTime(), 0.0f);
    instance.ComputeNodeMatrix(0);
    instance.Update(1.0f); // speed 0
    EXPECT_TRUE(instance.GetNodeState(0)->valid);
    EXPECT_EQ(instance.GetAnimationDuration(), 0.0f);
    instance.SetSpeed(2);
    instance.Update(0.5f);
    EXPECT_FLOAT_EQ(instance.GetTime(), 1.0f);
    EXPECT_FLOAT_EQ(instance.GetAnimationDuration(), 1.0f);
    EXPECT_FALSE(instance.IsAtAnimationEnd());
    instance.AdvanceTime(0.9995f);
    EXPECT_TRUE(instance.IsAtAnimationEnd());
    EXPECT_FALSE(instance.IsAtAnimationStart());

    instance.ComputeNodeMatrix(0);
    instance.SetAnimation(1);
    EXPECT_EQ(instance.GetAnimation(), 1);
    EXPECT_EQ(instance.GetTime(), 5.0f);
    EXPECT_TRUE(instance.IsAtAnimationStart());
    EXPECT_FALSE(instance.GetNodeState(0)->valid);
    platform::Vec3 p;
    instance.GetNodePosition(0, p);
    EXPECT_EQ(p, (platform::Vec3{0, 0, 100}));

    for (int bad : {2, -1}) {
        LogLines().clear();
        instance.SetAnimation(bad);
        EXPECT_EQ(instance.GetAnimation(), 1);
        EXPECT_EQ(LogLines().size(), 1u);
    }
}

TEST_F(ModelInstanceTest, ChildrenFollowTheirParentAndOverrides) {
    auto model = Read(kMoving);
    ModelInstance instance(model.get(), false);
    instance.SetTime(1);
    platform::Vec3 p;
    instance.GetNodePosition(1, p);
    EXPECT_EQ(p, (platform::Vec3{10, 5, 0}));
    instance.SetNodeTime(0, 2, false);
    EXPECT_EQ(instance.GetNodeTime(0), 2.0f);
    instance.GetNodePosition(1, p);
    EXPECT_EQ(p, (platform::Vec3{20, 5, 0})); // the child went stale with its parent
    instance.TranslateNode(1, 0, 0, 7);
    instance.GetNodePosition(1, p);
    ExpectNear(p, {20, 5, 7});
    instance.RotateNodeZ(0, 3.14159265f / 2); // the custom matrix comes before the sampled one
    instance.GetNodePosition(0, p);
    ExpectNear(p, {20, 0, 0});
    instance.GetNodePosition(1, p);
    ExpectNear(p, {15, 0, 7}); // (0, 5, 7) turned a quarter about z, then moved by 20
    platform::Matrix m;
    instance.GetNodeWorldMatrix(1, m);
    ExpectNear(platform::TransformPoint({1, 0, 0}, m), {15, 1, 7});
    instance.ClearOverrides();
    instance.GetNodePosition(1, p);
    EXPECT_EQ(p, (platform::Vec3{10, 5, 0}));
    EXPECT_EQ(instance.GetNodeOverride(0, false), nullptr);
}

TEST_F(ModelInstanceTest, IdentityKeepsTheNodeOwnScaleUnderAScaledParent) {
    auto model = Read("node root\nkey 0 0 0 0 0 0 0 1 2\nnode child parent root\nkey 0 1 0 0 0 0 0 1 3\n");
    ModelInstance instance(model.get(), false);
    instance.ComputeNodeMatrix(1);
    EXPECT_FLOAT_EQ(instance.GetNodeState(1)->worldScale, 6);
    instance.SetNodeIdentity(1, true);
    for (int round = 0; round < 3; ++round) {
        instance.InvalidateAll();
        instance.ComputeNodeMatrix(1);
        EXPECT_FLOAT_EQ(instance.GetNodeState(1)->worldScale, 6) << round;
    }
    platform::Vec3 p;
    instance.GetNodePosition(1, p);
    EXPECT_EQ(p, (platform::Vec3{0, 0, 0})); // the identity drops the child's own offset
}

TEST_F(ModelInstanceTest, ADetachedNodeStaysWhileItsChildrenFollowIt) {
    auto model = Read(R"(
time 0 2
node root
key 0 0 0 0 0 0 0 1 1
key 2 100 0 0 0 0 0 1 1
node wing parent root
key 0 0 10 0 0 0 0 1 1
node tip parent wing
key 0 0 5 0 0 0 0 1 1
)");
    for (bool computedBefore : {true, false}) {
        SCOPED_TRACE(computedBefore);
        ModelInstance instance(model.get(), false);
        instance.SetTime(1);
        if (computedBefore) {
            platform::Vec3 p;
            instance.GetNodePosition(2, p);
            // Breaking off as the airplane code does it: the identity first, then detached where it was.
            instance.SetNodeIdentity(1, true);
        }
        instance.DetachNode(1);
        EXPECT_FALSE(instance.IsNodeAttached(1));
        EXPECT_TRUE(instance.IsNodeAttached(2));
        if (!computedBefore)
            instance.SetNodeIdentity(1, true);
        instance.SetTime(2);
        instance.InvalidateAll();
        platform::Vec3 wing, tip, base;
        instance.GetNodePosition(0, base);
        instance.GetNodePosition(1, wing);
        instance.GetNodePosition(2, tip);
        EXPECT_EQ(base, (platform::Vec3{100, 0, 0}));
        EXPECT_EQ(wing, (platform::Vec3{50, 10, 0}));
        EXPECT_EQ(tip, (platform::Vec3{50, 15, 0}));
        instance.TranslateNode(1, 0, 0, -30); // falling away
        instance.GetNodePosition(2, tip);
        EXPECT_EQ(tip, (platform::Vec3{50, 15, -30}));
    }
}

TEST_F(ModelInstanceTest, ALooseNodeUnderTheIdentityKeepsItsWorldScale) {
    struct Case {
        float parentScale, childScale;
        bool identityFirst; // the identity before the node is cut loose, or after
    } cases[] = {
        {2, 3, true},
        {2, 3, false},
        {0.5f, 1, true},
        {1, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parentScale << " x " << c.childScale
                                        << (c.identityFirst ? " identity first" : " detached first"));
        const std::string description = "time 0 2\nnode root\nkey 0 0 0 0 0 0 0 1 " +
                                        std::to_string(c.parentScale) + "\nkey 2 100 0 0 0 0 0 1 " +
                                        std::to_string(c.parentScale) +
                                        "\nnode piece parent root mesh 0\nkey 0 0 10 0 0 0 0 1 " +
                                        std::to_string(c.childScale) + "\nbox 0 0 0 2 2 2 0xFFFFFFFF\n";
        auto model = Read(description);
        ModelInstance instance(model.get(), false);
        instance.SetTime(1);
        float radius = 0;
        platform::Vec3 centre;
        instance.GetNodeSphere(1, &radius, &centre);
        ASSERT_NEAR(radius, model->GetNode(1)->sphereRadius * c.parentScale * c.childScale, 1e-4);
        if (c.identityFirst)
            instance.SetNodeIdentity(1, true);
        instance.DetachNode(1);
        if (!c.identityFirst)
            instance.SetNodeIdentity(1, true);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            instance.SetTime(round * 0.5f); // the former parent moves on
            instance.InvalidateAll();
            float after = 0;
            platform::Vec3 where;
            instance.GetNodeSphere(1, &after, &where);
            EXPECT_FLOAT_EQ(after, radius);
            ExpectNear(where, centre);
            EXPECT_FLOAT_EQ(instance.GetNodeState(1)->worldScale, c.parentScale * c.childScale);
        }
    }
}

TEST_F(ModelInstanceTest, SlotsOutsideTheArrayAnswerAsEmptyNodes) {
    auto model = Read(kMoving);
    ModelInstance instance(model.get(), false);
    for (int bad : {-1, 2, 99}) {
        SCOPED_TRACE(bad);
        platform::Matrix m;
        m.m[3][0] = 9;
        instance.GetNodeWorldMatrix(bad, m);
        EXPECT_EQ(m.m[3][0], 0.0f);
        EXPECT_EQ(m.m[0][0], 1.0f);
        platform::Vec3 p{1, 1, 1};
        instance.GetNodePosition(bad, p);
        EXPECT_EQ(p, (platform::Vec3{}));
        float radius = 5;
        instance.GetNodeSphere(bad, &radius, nullptr);
        EXPECT_EQ(radius, 0.0f);
        EXPECT_FALSE(instance.IsNodeAttached(bad));
        EXPECT_FALSE(instance.IsNodeVisible(bad));
        EXPECT_EQ(instance.GetNodeOverride(bad, true), nullptr);
        EXPECT_EQ(instance.GetNodeTime(bad), 0.0f);
        float b[6];
        EXPECT_FALSE(instance.GetNodeBounds(bad, b[0], b[1], b[2], b[3], b[4], b[5]));
        EXPECT_EQ(b[0], 3.4028235e38f);
        EXPECT_FALSE(instance.IntersectSphere(bad, {0, 0, 0}, 100, nullptr, nullptr));
        EXPECT_EQ(instance.GetHeightAt(bad, 0, 0), -3.4028235e38f);
        instance.SetNodeMatrix(bad, platform::Matrix{});
        instance.RotateNodeX(bad, 1);
        instance.DetachNode(bad);
        instance.ShowNode(bad, false);
        instance.SetNodeTime(bad, 1, true);
        instance.GetNodeMatrix(bad, m);
        EXPECT_EQ(m.m[0][0], 1.0f);
    }
}

// Slot 1 "*far": a box of local size 0.2 scaled 100 times (20 units) around x = -30; slot 2 "*near": a
// 2-unit box around x = 5; slot 3 "*off": a 2-unit box around x = 12; slot 4 "hull": drawn, not collision.
const char* const kTargets = R"(
node root
node *far parent root mesh 0
key 0 -30 0 0 0 0 0 1 100
box 0 0 0 0.2 0.2 0.2 0xFFFFFFFF
node *near parent root mesh 0
key 0 5 0 0 0 0 0 1 1
box 0 0 0 2 2 2 0xFFFFFFFF
node *off parent root mesh 0
key 0 12 0 0 0 0 0 1 1
box 0 0 0 2 2 2 0xFFFFFFFF
node hull parent root mesh 0
box 0 0 0 100 100 100 0xFFFFFFFF
)";

TEST_F(ModelInstanceTest, SegmentHitsFirstAndNearest) {
    auto model = Read(kTargets);
    struct Case {
        platform::Vec3 from, to;
        int offNode; // made not collidable, -1 none
        int first, nearest;
        platform::Vec3 nearestPoint; // in the hit node's space
    } cases[] = {
        {{20, 0, 0}, {-50, 0, 0}, -1, 1, 3, {1, 0, 0}},
        {{20, 0, 0}, {-50, 0, 0}, 3, 1, 2, {1, 0, 0}},
        {{20, 0, 0}, {-50, 0, 0}, 1, 2, 3, {1, 0, 0}},
        {{-50, 0, 0}, {20, 0, 0}, -1, 1, 1, {0.1f, 0, 0}}, // each node's first triangle: its +x side
        {{20, 0, 0}, {7, 0, 0}, -1, 3, 3, {1, 0, 0}},
        {{20, 0, 50}, {-50, 0, 50}, -1, -1, -1, {}},   // over everything
        {{5, 0, 0.5f}, {5, 0, -0.5f}, -1, -1, -1, {}}, // both ends inside a box: no triangle crossed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.z << " off " << c.offNode);
        ModelInstance instance(model.get(), false);
        if (c.offNode >= 0)
            instance.SetNodeCollidable(c.offNode, false);
        int node = -7;
        platform::Vec3 point;
        EXPECT_EQ(
            instance.IntersectSegment(c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z, &node, &point),
            c.first >= 0);
        if (c.first >= 0) {
            EXPECT_EQ(node, c.first);
        }
        node = -7;
        EXPECT_EQ(instance.IntersectSegmentNearest(c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z,
                                                   &node, &point),
                  c.nearest >= 0);
        if (c.nearest >= 0) {
            EXPECT_EQ(node, c.nearest);
            ExpectNear(point, c.nearestPoint);
        }
    }
}

TEST_F(ModelInstanceTest, SphereAgainstTheTrianglesOfAnyNode) {
    auto model = Read(kTargets);
    struct Case {
        int node;
        platform::Vec3 centre;
        float radius;
        bool hit;
        platform::Vec3 contact; // node space
        float depth;
    } cases[] = {
        {2, {6.5f, 0, 0}, 1, true, {1, 0, 0}, 0.5f},     // collision node, touching its +x side
        {2, {8.5f, 0, 0}, 1, false, {}, 0},              // beyond it
        {4, {55, 0, 0}, 10, true, {50, 0, 0}, 0.5f},     // the drawn hull (depths are parts of the radius)
        {4, {0, 40, 0}, 12, true, {0, 50, 0}, 1 / 6.0f}, // from inside, reaching its +y side
        {4, {0, 0, 0}, 10, false, {}, 0},                // inside it, touching no side
        {0, {0, 0, 0}, 100, false, {}, 0},               // a node without triangles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "node " << c.node << " at " << c.centre.x << "," << c.centre.y);
        ModelInstance instance(model.get(), false);
        platform::Vec3 contact{-1, -1, -1};
        float depth = -7;
        EXPECT_EQ(instance.IntersectSphere(c.node, c.centre, c.radius, &contact, &depth), c.hit);
        if (c.hit) {
            ExpectNear(contact, c.contact);
            EXPECT_NEAR(depth, c.depth, 1e-4);
        }
    }
}

TEST_F(ModelInstanceTest, HeightOfTheUpperLevel) {
    auto model = Read(R"(
node root
node *ground parent root mesh 0
key 0 100 0 0 0 0 0 1 1
vertex -10 -10 0 0 0 1 0xFFFFFFFF 0 0
vertex 10 -10 0 0 0 1 0xFFFFFFFF 0 0
vertex 10 10 0 0 0 1 0xFFFFFFFF 0 0
vertex -10 10 0 0 0 1 0xFFFFFFFF 0 0
vertex -10 -10 5 0 0 1 0xFFFFFFFF 0 0
vertex 10 -10 5 0 0 1 0xFFFFFFFF 0 0
vertex 10 10 5 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
face 0 2 3
face 4 5 6
node deck parent root mesh 0
box 0 0 0 2 2 2 0xFFFFFFFF
)");
    ModelInstance instance(model.get(), false);
    struct Case {
        float x, y, height;
    } cases[] = {
        {105, -5, 5},             // over both levels: the upper one
        {95, 5, 0},               // only the lower triangle pair
        {100, 0, 5},              // on the diagonal of the upper triangle
        {200, 0, -3.4028235e38f}, // beyond the node's horizontal radius
        {111, 8, -3.4028235e38f}, // inside the radius, over no triangle
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(instance.GetHeightAt(1, c.x, c.y), c.height) << c.x << ", " << c.y;
    EXPECT_EQ(instance.GetHeightAt(2, 0, 0), -3.4028235e38f); // not a collision node
}

TEST_F(ModelInstanceTest, NodeBoundsInTheWorld) {
    auto model = Read(kTargets);
    ModelInstance instance(model.get(), false);
    instance.TranslateNode(0, 0, 0, 10);
    float b[6];
    ASSERT_TRUE(instance.GetNodeBounds(2, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_FLOAT_EQ(b[0], 4);
    EXPECT_FLOAT_EQ(b[1], 6);
    EXPECT_FLOAT_EQ(b[4], 9);
    EXPECT_FLOAT_EQ(b[5], 11);
    EXPECT_FALSE(instance.GetNodeBounds(0, b[0], b[1], b[2], b[3], b[4], b[5]));
}

// A rough terrain of 16 x 16 cells with random heights, steep cliff slivers standing on it, under the node
// key given (position, rotation quaternion).
std::string RoughTerrain(const std::string& key) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> height(-40.0f, 160.0f);
    std::string text = "node root\nnode *ground parent root mesh 0\nkey 0 " + key + " 1\n";
    const int side = 17;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            text += "vertex " + std::to_string(-800 + 100 * j) + " " + std::to_string(-800 + 100 * i) + " " +
                    std::to_string(height(random)) + " 0 0 1 0xFFFFFFFF 0 0\n";
    for (int i = 0; i + 1 < side; ++i)
        for (int j = 0; j + 1 < side; ++j) {
            int a = i * side + j, b = a + 1, c = a + side, d = c + 1;
            text += "face " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + "\n";
            text += "face " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\n";
        }
    // Nearly vertical slivers: a segment can pass them within a hair.
    for (int k = 0; k < 6; ++k) {
        float x = -500.0f + 190.0f * static_cast<float>(k), y = -300.0f + 110.0f * static_cast<float>(k);
        int first = side * side + 3 * k;
        text += "vertex " + std::to_string(x) + " " + std::to_string(y) + " 0 1 0 0 0xFFFFFFFF 0 0\n";
        text += "vertex " + std::to_string(x + 0.01f) + " " + std::to_string(y + 150) +
                " 300 1 0 0 0xFFFFFFFF 0 0\n";
        text += "vertex " + std::to_string(x) + " " + std::to_string(y + 150) + " 0 1 0 0 0xFFFFFFFF 0 0\n";
        text += "face " + std::to_string(first) + " " + std::to_string(first + 1) + " " +
                std::to_string(first + 2) + "\n";
    }
    return text;
}

TEST_F(ModelInstanceTest, HeightsOfAGridAreTheHeightsOfItsPoints) {
    const float s15 = std::sin(0.2617994f), c15 = std::cos(0.2617994f);
    const float s5 = std::sin(0.0872665f), c5 = std::cos(0.0872665f);
    struct Case {
        const char* name;
        std::string key; // position, then the rotation quaternion
    } cases[] = {
        {"in place", "0 0 0 0 0 0 1"},
        {"moved", "530 -270 35 0 0 0 1"},
        {"turned 30 degrees about z", "0 0 0 0 0 " + std::to_string(s15) + " " + std::to_string(c15)},
        {"tilted 10 degrees about x and moved",
         "-120 80 10 " + std::to_string(s5) + " 0 0 " + std::to_string(c5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = Read(RoughTerrain(c.key));
        ModelInstance instance(model.get(), false);
        const int node = 1, size = 64;
        std::vector<float> xs(size), ys(size);
        for (int k = 0; k < size; ++k) {
            xs[static_cast<size_t>(k)] = -1100.0f + static_cast<float>(k) * (2200.0f / 63.0f);
            ys[static_cast<size_t>(k)] = -1050.0f + static_cast<float>(k) * (2100.0f / 63.0f);
        }
        std::vector<float> heights(size * size, 0.0f);
        instance.GetHeightsAt(node, xs.data(), size, ys.data(), size, heights.data());
        int surfaced = 0;
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j) {
                float expected =
                    instance.GetHeightAt(node, xs[static_cast<size_t>(j)], ys[static_cast<size_t>(i)]);
                surfaced += expected > -1e30f;
                ASSERT_EQ(heights[static_cast<size_t>(i * size + j)], expected)
                    << "row " << i << " column " << j;
            }
        EXPECT_GT(surfaced, size * size / 3) << "most points lie over the terrain";
    }
    auto model = Read(RoughTerrain("0 0 0 0 0 0 1"));
    ModelInstance instance(model.get(), false);
    float x = 0, y = 0, height = 7;
    instance.GetHeightsAt(0, &x, 1, &y, 1, &height);
    EXPECT_EQ(height, -3.4028235e38f) << "not a collision node";
}

} // namespace
