// The zk3 reader over files written by the writer: versions, winding, collision nodes, key merging and
// damaged files.
#include "engine/model/Model.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cstring>

namespace {

class ModelReaderTest : public modeltest::UnweldedModelTest {
protected:
    void SetUp() override {
        UnweldedModelTest::SetUp();
        g_loadModelTextures = true;
    }
    void TearDown() override {
        g_loadModelTextures = true;
        UnweldedModelTest::TearDown();
    }
};

size_t Find(const std::vector<uint8_t>& bytes, const void* pattern, size_t length) {
    for (size_t i = 0; i + length <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, pattern, length) == 0)
            return i;
    ADD_FAILURE() << "pattern not found";
    return 0;
}

size_t FindU32(const std::vector<uint8_t>& bytes, uint32_t value) {
    uint8_t p[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return Find(bytes, p, 4);
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

TEST_F(ModelReaderTest, ReadsEveryVersionWithItsFields) {
    struct Case {
        int version;
        int values;
        platform::Argb hullColour; // white vertices take the material's diffuse colour
        float diffuseGreen;
    } cases[] = {
        {1, 0, 0xFFFFFFFF, 1}, {2, 1, 0xFFFFFFFF, 1}, {3, 1, 0xFFFF0000, 0},
        {4, 1, 0xFFFF0000, 0}, {5, 1, 0xFFFF0000, 0}, {6, 1, 0xFFFF0000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        WriteDescription("boat.zk3", modeltest::kBoatDescription, c.version);
        Model model;
        model.SetPath("boat.zk3");
        ASSERT_TRUE(model.ReadFile("boat.zk3"));
        EXPECT_EQ(model.GetNodeCount(), 5);
        EXPECT_EQ(model.GetAnimationCount(), 1);
        EXPECT_EQ(model.GetAnimationEnd(0), 2.0f);
        const int hull = model.FindNode("hull", -1, false);
        ASSERT_EQ(hull, 1);
        EXPECT_EQ(model.GetNodeValueCount(hull), c.values);
        if (c.values) {
            EXPECT_EQ(model.GetNodeValue(hull, 0)->value, 3u);
        }
        EXPECT_EQ(model.GetNodeValue(hull, c.values), nullptr);
        const MeshNode* node = model.GetNode(hull);
        ASSERT_NE(node->material, nullptr);
        EXPECT_EQ(node->material->diffuse.g, c.diffuseGreen);
        EXPECT_EQ(node->material->diffuse.a, 1.0f);
        EXPECT_EQ(node->colors[0], c.hullColour);
        EXPECT_FALSE(node->vertexColors);
        EXPECT_EQ(node->drawPass, 2);
        EXPECT_EQ(node->material->twoSided, false);
        EXPECT_EQ(model.GetNode(2)->material->twoSided, c.version >= 3);
        EXPECT_EQ(model.GetNodeParent(3), 2);
        EXPECT_EQ(model.GetNode(3)->depth, 3);
    }
}

TEST_F(ModelReaderTest, MagicNeedsEveryMarkerBit) {
    struct Case {
        uint32_t magic;
        bool accepted;
    } cases[] = {
        {0xDAFA0003, true},  {0xDAFA0001, true},  {0xFFFF0005, true},  {0xDAFB0002, true},
        {0x5AFA0005, false}, {0xDAF80005, false}, {0xDAEA0003, false}, {0x00000005, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.magic);
        zk3::File file;
        std::string error;
        ASSERT_TRUE(zk3::ParseDescription(modeltest::kBoatDescription, file, error));
        file.version = static_cast<int>(c.magic & 0xFFFF);
        file.magic = c.magic;
        WriteBytes("m.zk3", zk3::Write(file));
        Model model;
        EXPECT_EQ(model.ReadFile("m.zk3"), c.accepted);
        EXPECT_EQ(model.GetNodeCount(), c.accepted ? 5 : 0);
    }
}

TEST_F(ModelReaderTest, VertexColoursAndAlphaFromVersionFour) {
    const char* description = R"(
material 1 diffuse 0 1 0
node a mesh 1
vertex 0 0 0 0 0 1 0x80FF0000 0 0
vertex 1 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 0 1 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 2
)";
    for (int version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        WriteDescription("c.zk3", description, version);
        Model model;
        ASSERT_TRUE(model.ReadFile("c.zk3"));
        const MeshNode* n = model.GetNode(0);
        EXPECT_EQ(n->vertexColors, version >= 4);
        EXPECT_EQ(n->vertexAlpha, version >= 4);
        EXPECT_EQ(n->drawPass, version >= 4 ? 4 : 2);
        EXPECT_EQ(n->colors[0], version >= 4 ? 0x80FF0000u : 0xFF00FF00u);
        EXPECT_EQ(n->colors[1], version >= 4 ? 0xFFFFFFFFu : 0xFF00FF00u);
    }
}

TEST_F(ModelReaderTest, DiffuseColoursAreClampedIntoTheirBytes) {
    WriteDescription("d.zk3", R"(
material 1 diffuse 2 -0.5 0.5
node a mesh 1
triangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF
)");
    Model model;
    ASSERT_TRUE(model.ReadFile("d.zk3"));
    EXPECT_EQ(model.GetNode(0)->colors[0], 0xFFFF007Fu);
}

TEST_F(ModelReaderTest, FacesAreTurnedAroundAndCutToSixteenBits) {
    WriteDescription("w.zk3", R"(
node a mesh 0
vertex 0 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 1 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 0 1 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 2 77
face 0x10002 0x20000 1
)");
    Model model;
    ASSERT_TRUE(model.ReadFile("w.zk3"));
    const MeshNode* n = model.GetNode(0);
    EXPECT_EQ(n->faceCount, 2);
    EXPECT_EQ(n->indices, (std::vector<uint16_t>{0, 2, 1, 2, 1, 0}));
    EXPECT_EQ(n->material, nullptr); // material id 0 matches no material
}

TEST_F(ModelReaderTest, MoreThan65536VerticesKeepTheLowIndexBits) {
    zk3::File file;
    file.hasRoot = true;
    file.root.type = zk3::kMeshNodeType;
    file.root.name = "big";
    file.root.vertices.resize(70000);
    for (size_t i = 0; i < file.root.vertices.size(); ++i)
        file.root.vertices[i].position[0] = static_cast<float>(i);
    zk3::Face f;
    f.index[0] = 65536 + 5;
    f.index[1] = 69999;
    f.index[2] = 3;
    file.root.faces.push_back(f);
    WriteBytes("big.zk3", zk3::Write(file));
    Model model;
    ASSERT_TRUE(model.ReadFile("big.zk3"));
    EXPECT_EQ(model.GetNode(0)->indices, (std::vector<uint16_t>{5, 3, 69999 - 65536}));
}

TEST_F(ModelReaderTest, CollisionAndEmptyMeshesAreNotDrawn) {
    WriteDescription("n.zk3", R"(
node root
node *hull parent root mesh 0
box 0 0 0 1 1 1 0xFFFFFFFF
node empty parent root mesh 0
vertex 0 0 0 0 0 1 0xFFFFFFFF 0 0
node *nofaces parent root mesh 0
vertex 0 0 0 0 0 1 0xFFFFFFFF 0 0
node hook parent root
)");
    Model model;
    ASSERT_TRUE(model.ReadFile("n.zk3"));
    struct Case {
        const char* name;
        bool drawable, collision;
        int pass;
    } cases[] = {
        {"*hull", false, true, 2},
        {"empty", false, false, 2},
        {"*nofaces", false, false, 2},
        {"hook", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int node = model.FindNode(c.name, -1, false);
        ASSERT_GE(node, 0);
        EXPECT_EQ(model.IsNodeDrawable(node), c.drawable);
        EXPECT_EQ(model.IsCollisionNode(node), c.collision);
        EXPECT_EQ(model.GetNode(node)->drawPass, c.pass);
    }
    EXPECT_EQ(model.GetNode(model.FindNode("*hull", -1, false))->layout.stride, 12);
    EXPECT_EQ(model.GetNode(model.FindNode("empty", -1, false))->layout.stride, 56);
    EXPECT_EQ(model.GetNode(model.FindNode("empty", -1, false))->vertexBuffer, nullptr);
    EXPECT_EQ(model.GetNode(model.FindNode("*nofaces", -1, false))->vertexBuffer, nullptr);
}

TEST_F(ModelReaderTest, AnimationFilesMergeKeysByNameAndLogMisses) {
    WriteDescription("boat.zk3", modeltest::kBoatDescription);
    WriteDescription("sink.zk3", R"(
time 5 9
node ROOT
key 5 0 0 -1 0 0 0 1 1
node GUN1 parent ROOT
key 5 0 0 0 0 0 0 1 1
key 9 0 0 9 0 0 0 1 1
node ghost parent ROOT mesh 0
key 5 0 0 0 0 0 0 1 1
key 6 0 0 0 0 0 0 1 1
box 0 0 0 1 1 1 0xFFFFFFFF
node phantom parent ROOT
key 5 0 0 0 0 0 0 1 1
)");
    Model model;
    model.SetPath("boat.zk3");
    model.Load();
    EXPECT_TRUE(LoggedLine("-Loading 'boat.zk3'"));
    LogLines().clear();
    EXPECT_EQ(model.LoadAnimation("sink.zk3"), 1);
    EXPECT_EQ(model.GetAnimationCount(), 2);
    EXPECT_EQ(model.GetAnimationStart(1), 5.0f);
    EXPECT_EQ(model.GetAnimationEnd(1), 9.0f);
    EXPECT_EQ(model.GetNodeCount(), 5);
    const MeshNode* gun = model.GetNode(2);
    ASSERT_EQ(gun->keys.size(), 4u);
    EXPECT_EQ(gun->keys[2].animation, 1);
    EXPECT_EQ(gun->keys[3].time, 9.0f);
    EXPECT_EQ(gun->keys[1].animation, 0);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "**No match for node ghost",
                  "WARNING: can't find match for animation object 'ghost'; it will NOT be visible",
                  "**No match for node phantom",
              }));
}

TEST_F(ModelReaderTest, KeysStoreTheConjugateRotation) {
    WriteDescription("q.zk3", R"(
node a
key 0 1 2 3 0.1 0.2 0.3 0.9 2
)");
    Model model;
    ASSERT_TRUE(model.ReadFile("q.zk3"));
    const AnimationKey& k = model.GetNode(0)->keys[0];
    EXPECT_EQ(k.rotation.x, -0.1f);
    EXPECT_EQ(k.rotation.y, -0.2f);
    EXPECT_EQ(k.rotation.z, -0.3f);
    EXPECT_EQ(k.rotation.w, 0.9f);
    EXPECT_EQ(k.position, (platform::Vec3{1, 2, 3}));
    EXPECT_EQ(k.scale, 2.0f);
}

TEST_F(ModelReaderTest, DamagedFilesFailCleanly) {
    const std::vector<uint8_t> good = Bytes(modeltest::kBoatDescription);
    const char gunName[] = "gun1";
    const size_t gunAt = Find(good, gunName, 5);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto patched = [&](const char* what, size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        PutU32(b, at, value);
        cases.push_back({what, b});
    };
    patched("bad materials marker", FindU32(good, 0xF00D8345), 0xF00D8344);
    patched("bad node marker", FindU32(good, 0xFF0D8455), 0x12345678);
    patched("bad mesh end marker", FindU32(good, 0xBEED9393), 0);
    patched("absurd node count", 4, 0xFFFFFFFF);
    patched("node count below the slots", 4, 3);
    patched("slot out of range", gunAt - 12, 5);
    patched("slot named twice", gunAt - 12, 1);
    patched("absurd key count", gunAt + 5, 0x7FFFFFFF);
    patched("absurd name length", gunAt - 4, 0xFFFFFFF0);
    patched("zero name length", gunAt - 4, 0);
    patched("absurd vertex count", FindU32(good, 0xBEEDDEEB) + 4, 0x40000000);
    patched("absurd material count", FindU32(good, 0xF00D8345) + 4, 0x10000000);
    {
        std::vector<uint8_t> b = good;
        b[gunAt + 4] = 'x';
        cases.push_back({"name without its zero", b});
    }
    {
        // The triangle of gun1: its first face index follows the vertex data.
        std::vector<uint8_t> b = Bytes(R"(
node a mesh 0
vertex 0 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 1 0 0 0 0 1 0xFFFFFFFF 0 0
vertex 0 1 0 0 0 1 0xFFFFFFFF 0 0
face 0 1 0x10003
)");
        cases.push_back({"face index beyond the vertices", b});
    }
    {
        std::vector<uint8_t> b = Bytes("node a mesh 0\nface 0 0 0\n");
        cases.push_back({"faces without vertices", b});
    }
    {
        std::string deep = "node n0\n";
        for (int i = 1; i < 400; ++i)
            deep += "node n" + std::to_string(i) + " parent n" + std::to_string(i - 1) + "\n";
        cases.push_back({"nodes nested too deeply", Bytes(deep)});
    }
    for (size_t cut : {size_t(0), size_t(3), size_t(17), good.size() / 3, good.size() / 2, good.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + cut)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("bad.zk3", c.bytes);
        Model model;
        model.SetPath("bad.zk3");
        EXPECT_FALSE(model.ReadFile("bad.zk3"));
        EXPECT_EQ(model.GetNodeCount(), 0);
        EXPECT_EQ(model.GetAnimationCount(), 0);
        try {
            model.Load();
            ADD_FAILURE() << "Load returned";
        } catch (const FatalErrorThrown& e) {
            EXPECT_STREQ(e.what(), "Failed to load model file 'bad.zk3'");
        }
    }
}

TEST_F(ModelReaderTest, ADamagedAnimationIsFatalAndLeavesTheModel) {
    WriteDescription("boat.zk3", modeltest::kBoatDescription);
    std::vector<uint8_t> anim = Bytes("time 0 1\nnode gun1\nkey 0 0 0 0 0 0 0 1 1\n");
    anim.resize(anim.size() - 2);
    WriteBytes("anim.zk3", anim);
    Model model;
    model.SetPath("boat.zk3");
    model.Load();
    try {
        model.LoadAnimation("anim.zk3");
        ADD_FAILURE() << "LoadAnimation returned";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "Failed to load animation file 'anim.zk3'");
    }
    EXPECT_EQ(model.GetAnimationCount(), 1);
    EXPECT_EQ(model.GetNode(2)->keys.size(), 2u);
    try {
        model.LoadAnimation("missing.zk3");
        ADD_FAILURE() << "LoadAnimation returned";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "Failed to load animation file 'missing.zk3'");
    }
}

TEST_F(ModelReaderTest, TexturePathsFollowTheModelFolder) {
    g_loadModelTextures = false;
    struct Case {
        const char* modelPath;
        const char* texturePath;
    } cases[] = {
        {"Models\\boat.zk3", "Models\\wood.tga"},
        {"boat.zk3", ".\\wood.tga"},
        {"Models/boat.zk3", "Models/wood.tga"},
        {"Models\\Sub\\boat.zk3", "Models\\Sub\\wood.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelPath);
        std::string file = c.modelPath;
        for (char& ch : file)
            if (ch == '\\')
                ch = '/';
        WriteDescription(
            file, "material 1 texture wood.tga\nnode a mesh 1\ntriangle 0 0 0 1 0 0 0 1 0 0xFFFFFFFF\n");
        LogLines().clear();
        Model model;
        model.SetPath(c.modelPath);
        model.Load();
        EXPECT_TRUE(LoggedLine(std::string("***FAILED to load texture '") + c.texturePath + "'"));
        const MeshNode* n = model.GetNode(0);
        EXPECT_EQ(n->material->texturePath, c.texturePath);
        EXPECT_EQ(n->material->texture, nullptr);
        EXPECT_EQ(model.GetNodeTexture(0), nullptr);
    }
}

TEST_F(ModelReaderTest, DirectoryFromPath) {
    struct Case {
        const char* path;
        const char* directory;
    } cases[] = {
        {"Models\\boat.zk3", "Models\\"}, {"boat.zk3", ".\\"}, {"a/b\\c.zk3", "a/b\\"}, {"x/y.zk3", "x/"}};
    for (const Case& c : cases) {
        Model model;
        model.SetPath(c.path);
        EXPECT_EQ(model.GetDirectory(), c.directory) << c.path;
    }
}

} // namespace
