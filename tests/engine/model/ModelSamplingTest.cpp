// Key sampling, rest and world matrices, node search, bounds and normal welding of a Model.
#include "engine/model/Model.h"
#include "platform/math/VectorMath.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cmath>

namespace {

class ModelSamplingTest : public modeltest::UnweldedModelTest {
protected:
    void Read(Model& model, const std::string& description) {
        WriteDescription("s.zk3", description);
        model.SetPath("s.zk3");
        model.Load();
    }
};

platform::Vec3 Origin(const platform::Matrix& m) {
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

TEST_F(ModelSamplingTest, SamplesClampLerpAndKeys) {
    Model model;
    // Animation 0 spans [-1, 3]; keys at 0.5 and 1.5; the node "bare" has no keys.
    Read(model, R"(
time -1 3
node a
key 0.5 0 0 0 0 0 0 1 1
key 1.5 10 20 0 0 0 0 1 3
node bare parent a
)");
    struct Case {
        float time;
        float x, scale;
    } cases[] = {
        {-5, 0, 1},                     // clamped to the start, before the first key: the first key alone
        {0, 0, 1},                      // before the first key
        {0.5, 0, 1},                    // on a key
        {1, 5, 2},                      // halfway
        {1.25, 7.5, 2.5}, {1.5, 10, 3}, // on the last key
        {2.5, 10, 3},                   // after the last key
        {99, 10, 3},                    // after the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        platform::Matrix m;
        float scale = 0;
        model.GetNodeLocalMatrix(0, m, scale, c.time, 0);
        EXPECT_FLOAT_EQ(m.m[3][0], c.x);
        EXPECT_FLOAT_EQ(m.m[3][1], 2 * c.x);
        EXPECT_FLOAT_EQ(scale, c.scale);
        EXPECT_FLOAT_EQ(m.m[0][0], c.scale);
    }
    platform::Matrix m;
    float scale = 0;
    model.GetNodeLocalMatrix(1, m, scale, 1, 0);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_TRUE(m.m[3][0] == 0 && m.m[0][0] == 1 && m.m[1][1] == 1);
    model.GetNodeLocalMatrix(-1, m, scale, 1, 0);
    EXPECT_EQ(scale, 1.0f);
    model.GetNodeLocalMatrix(7, m, scale, 1, 0);
    EXPECT_EQ(m.m[3][0], 0.0f);
}

TEST_F(ModelSamplingTest, OtherAnimationsUseTheirOwnKeysOrTheFirstKey) {
    Model model;
    Read(model, "time 0 1\nnode a\nkey 0 1 0 0 0 0 0 1 1\nkey 1 2 0 0 0 0 0 1 1\nnode b parent a\nkey 0 7 0 "
                "0 0 0 0 1 1\n");
    WriteDescription("anim.zk3", "time 10 20\nnode a\nkey 12 100 0 0 0 0 0 1 1\nkey 20 200 0 0 0 0 0 1 1\n");
    ASSERT_EQ(model.LoadAnimation("anim.zk3"), 1);
    struct Case {
        int node;
        float time;
        int animation;
        float x;
    } cases[] = {
        {0, 10, 1, 100}, // every key of animation 1 lies after the time: its first key
        {0, 16, 1, 150},
        {0, 0.5f, 0, 1.5f},
        {1, 15, 1, 7}, // no key of animation 1: the very first key
    };
    for (const Case& c : cases) {
        platform::Matrix m;
        float scale;
        model.GetNodeLocalMatrix(c.node, m, scale, c.time, c.animation);
        EXPECT_FLOAT_EQ(m.m[3][0], c.x) << c.node << " at " << c.time;
    }
}

TEST_F(ModelSamplingTest, SlerpTakesTheShorterArc) {
    // 90 degrees about z, stored once as q and once as -q: both halfway samples are 45 degrees.
    const float h = std::sqrt(0.5f);
    for (float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(sign);
        Model model;
        // The file stores the conjugate: x, y, z negated.
        std::string d = "time 0 1\nnode a\nkey 0 0 0 0 0 0 0 1 1\nkey 1 0 0 0 0 0 " +
                        std::to_string(-h * sign) + " " + std::to_string(h * sign) + " 1\n";
        Read(model, d);
        platform::Matrix m;
        float scale;
        model.GetNodeLocalMatrix(0, m, scale, 0.5f, 0);
        platform::Vec3 x = platform::TransformDirection({1, 0, 0}, m);
        EXPECT_NEAR(x.x, std::cos(0.785398f), 1e-4);
        EXPECT_NEAR(std::fabs(x.y), std::sin(0.785398f), 1e-4);
        model.GetNodeLocalMatrix(0, m, scale, 1, 0);
        platform::Vec3 end = platform::TransformDirection({1, 0, 0}, m);
        EXPECT_NEAR(end.x, 0, 1e-4);
        EXPECT_NEAR(std::fabs(end.y), 1, 1e-4);
        EXPECT_NEAR(x.y * end.y > 0 ? 1 : 0, 1, 0); // halfway turns the same way as the end
    }
}

TEST_F(ModelSamplingTest, WorldAndRestMatricesChainToTheRoot) {
    Model model;
    Read(model, R"(
time 0 2
node root
key 0 100 0 0 0 0 0 1 2
key 2 100 0 0 0 0 0 1 2
node arm parent root
key 0 0 10 0 0 0 0 1 3
key 2 0 20 0 0 0 0 1 3
node tip parent arm
)");
    platform::Matrix m;
    float scale;
    model.GetNodeWorldMatrixAt(1, m, scale, 1, 0);
    EXPECT_EQ(Origin(m), (platform::Vec3{100, 30, 0})); // (0, 15) scaled by the root's 2, moved by 100
    EXPECT_FLOAT_EQ(scale, 3);
    model.GetNodeRestMatrix(2, m, scale);
    EXPECT_EQ(Origin(m), (platform::Vec3{100, 20, 0}));
    EXPECT_FLOAT_EQ(scale, 6);
    EXPECT_FLOAT_EQ(m.m[0][0], 6);
}

TEST_F(ModelSamplingTest, FindNodeModes) {
    Model model;
    // Slots depth-first: 0 root, 1 gun1, 2 gun, 3 barrel, 4 turret, 5 GUN, 6 gunner, 7 aft.
    Read(model, R"(
node root
node gun1 parent root
node gun parent gun1
node barrel parent gun
node turret parent root
node GUN parent turret
node gunner parent turret
node aft parent root
)");
    struct Case {
        const char* name;
        int parent;
        bool wholeSubtree;
        int expected;
    } cases[] = {
        {"gun", -1, false, 1}, // prefix, slot order: gun1 comes first
        {"GUN1", -1, false, 1},     {"barrel", -1, true, 3},
        {"nothing", -1, false, -1}, {"gun", 1, true, 1},     // the parent itself begins with 'gun'
        {"gun", 4, true, 5},                                 // a descendant named exactly 'gun', any case
        {"gunn", 4, true, -1},                               // descendants match exactly, not by prefix
        {"gunner", 4, true, 6},     {"barrel", 4, true, -1}, // outside the subtree
        {"gun", 4, false, 5},                                // direct child by prefix
        {"barrel", 1, false, -1},                            // a grandchild is no direct child
        {"gun", 0, false, 1},       {"aft", 4, false, -1},
        {"gun", 99, false, -1},     {"gun", 99, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.FindNode(c.name, c.parent, c.wholeSubtree), c.expected)
            << c.name << " under " << c.parent << (c.wholeSubtree ? " whole" : "");
}

TEST_F(ModelSamplingTest, QueriesOnEmptyAndOutOfRangeSlots) {
    Model model;
    Read(model, "nodes 3\nnode a slot 0\nvalue v 1\nnode b parent a slot 2\n");
    for (int node : {-1, 1, 3, 1000}) {
        SCOPED_TRACE(node);
        EXPECT_EQ(model.GetNodeParent(node), -1);
        EXPECT_FALSE(model.IsNodeDrawable(node));
        EXPECT_FALSE(model.IsCollisionNode(node));
        EXPECT_STREQ(model.GetNodeName(node), "");
        EXPECT_EQ(model.GetNodeValueCount(node), 0);
        EXPECT_EQ(model.GetNodeValue(node, 0), nullptr);
        EXPECT_EQ(model.GetNodeTexture(node), nullptr);
        EXPECT_FALSE(model.SetNodeTexture(node, "x.tga"));
        model.SetNodeAdditive(node, true);
    }
    EXPECT_EQ(model.GetNodeParent(2), 0);
    EXPECT_EQ(model.FindNode("b", 0, false), -1); // the empty slot 1 ends the subtree of a
}

TEST_F(ModelSamplingTest, BoundsCoverEveryVertexAtTheStart) {
    Model empty;
    Read(empty, "node a\n");
    float b[6];
    empty.GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(b[0], 3.4028235e38f);
    EXPECT_EQ(b[1], -3.4028235e38f);

    Model model;
    Read(model, R"(
time 0 1
node root
key 0 0 0 10 0 0 0 1 1
key 1 0 0 99 0 0 0 1 1
node *c parent root mesh 0
key 0 5 0 0 0 0 0 1 2
box 0 0 0 2 2 2 0xFFFFFFFF
)");
    model.GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_FLOAT_EQ(b[0], 3);
    EXPECT_FLOAT_EQ(b[1], 7);
    EXPECT_FLOAT_EQ(b[2], -2);
    EXPECT_FLOAT_EQ(b[3], 2);
    EXPECT_FLOAT_EQ(b[4], 8);
    EXPECT_FLOAT_EQ(b[5], 12);
}

TEST_F(ModelSamplingTest, WeldingMakesSeamNormalsEqual) {
    // Two quads meeting along x = 1 (the right one placed by its key), tilted apart, and a far quad.
    const char* description = R"(
node root
node left parent root mesh 0
vertex 0 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 1 0 0 1 0 0 0xFFFFFFFF 0 0
vertex 1 1 0 1 0 0 0xFFFFFFFF 0 0
face 0 1 2
node right parent root mesh 0
key 0 1 0 0 0 0 0 1 1
vertex 0 0 0 0 1 0 0xFFFFFFFF 0 0
vertex 0 1 0 0 1 0 0xFFFFFFFF 0 0
vertex 1 0 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
node far parent root mesh 0
key 0 50 0 0 0 0 0 1 1
vertex 0 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 1 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 0 1 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
)";
    g_weldNormals = true;
    Model model;
    Read(model, description);
    const MeshNode* left = model.GetNode(1);
    const MeshNode* right = model.GetNode(2);
    const MeshNode* far = model.GetNode(3);
    EXPECT_EQ(left->normals[1], (platform::Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(right->normals[0], (platform::Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(left->normals[2], (platform::Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(right->normals[1], (platform::Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(left->normals[0], (platform::Vec3{0, 0, 1})); // not on the seam
    EXPECT_EQ(right->normals[2], (platform::Vec3{0, 0, 1}));
    for (const platform::Vec3& n : far->normals)
        EXPECT_EQ(n, (platform::Vec3{0, 0, 1}));

    g_weldNormals = false;
    Model plain;
    Read(plain, description);
    EXPECT_EQ(plain.GetNode(1)->normals[1], (platform::Vec3{1, 0, 0}));

    // One corner of the first triangle lies on two vertices of the second: it is averaged with the second's
    // vertex 1 first, then with its vertex 2.
    const char* twice = R"(
node root
node one parent root mesh 0
vertex 5 5 0 1 0 0 0xFFFFFFFF 0 0
vertex 6 5 0 1 0 0 0xFFFFFFFF 0 0
vertex 5 6 0 1 0 0 0xFFFFFFFF 0 0
face 0 1 2
node other parent root mesh 0
vertex 7 7 0 0 0 1 0xFFFFFFFF 0 0
vertex 5 5 0 0 1 0 0xFFFFFFFF 0 0
vertex 5 5 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
)";
    g_weldNormals = true;
    Model welded;
    Read(welded, twice);
    EXPECT_EQ(welded.GetNode(1)->normals[0], (platform::Vec3{0.25f, 0.25f, 0.5f}));
    EXPECT_EQ(welded.GetNode(2)->normals[1], (platform::Vec3{0.5f, 0.5f, 0}));
    EXPECT_EQ(welded.GetNode(2)->normals[2], (platform::Vec3{0.25f, 0.25f, 0.5f}));
    EXPECT_EQ(welded.GetNode(2)->normals[0], (platform::Vec3{0, 0, 1}));
}

} // namespace
