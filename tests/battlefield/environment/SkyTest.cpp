// Sky: the preset table, loading presets and cloud choices, the setting LoadSky, clamping, the war map's
// switch, following the camera and turning the clouds, deletion in either order, and the island and water
// textures the sky asks of the ocean.
#include "battlefield/environment/Sky.h"
#include "battlefield/environment/IslandModel.h"
#include "battlefield/environment/Ocean.h"
#include "engine/core/GameText.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/RenderItem.h"
#include "engine/render/Texture.h"
#include "tests/support/battlefield/EnvironmentFixtures.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr float kSkyDegrees = 0.017453292f;

// A sky model of the preset: a dome (origin 20,000 up), the turning cloud dummy with the preset's cloud
// layer 6,000 above the root, and the sun.
std::string SkyDescription(int preset) {
    char text[1024];
    std::snprintf(text, sizeof text, R"(
time 0 0
material 1 diffuse 1 1 1
material 2 texture Clouds1.tga
material 3 texture Sun.tga
node sky
node dome parent sky mesh 1
key 0 0 0 20000 0 0 0 1 1
box 0 0 -20000 1000 1000 1000 0xFF8090A0
node cloudDummy parent sky
turn 0 0 0 0 1 0 0 90 1
node cloud%02d parent cloudDummy mesh 2
turn 0 0 6000 0 1 0 0 -90 1
box 0 0 0 100 100 1 0xFFFFFFFF
node sun parent sky mesh 3
key 0 0 12000 0 0 0 0 1 1
box 0 0 0 10 10 10 0xFFFFFFFF
)",
                  preset);
    return text;
}

class SkyTest : public envtest::EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        for (int preset = 0; preset < 10; ++preset) {
            char name[24]; // room for any int
            std::snprintf(name, sizeof name, "Sky%02d.zk3", preset);
            WriteModel(name, SkyDescription(preset));
        }
        for (const char* name : {"Clouds1.tga", "Clouds3.tga"})
            WriteTexture(name, true);
        WriteTexture("Sun.tga");
        sky = std::make_unique<Sky>();
    }
    void TearDown() override {
        sky.reset();
        ocean.reset();
        EnvironmentTest::TearDown();
    }
    int Node(const char* name) const { return sky->GetModel()->FindNode(name, -1, false); }
    int Children() const {
        int count = 0;
        for (SceneNode* child = sky->GetFirstChild(); child; child = child->GetNextSibling())
            ++count;
        return count;
    }
    std::unique_ptr<Sky> sky;
    std::unique_ptr<Ocean> ocean;
};

TEST_F(SkyTest, ThePresetTable) {
    struct Row {
        platform::Argb fog, ambient;
        float start, end;
        bool daytime;
        const char* name;
    } rows[] = {
        {0xFFBAD6E3, 0xFF8EA3AD, 8000, 36000, true, "Morning Haze"},
        {0xFF7EB8D8, 0xFF608CA4, 15000, 36000, true, "Clear Day"},
        {0xFF6B96B9, 0xFF6B96B9, 8000, 36000, true, "Overcast"},
        {0xFF9AE1D6, 0xFF75ABA3, 2000, 36000, true, "Sea Fog"},
        {0xFFE1CB7A, 0xFFA29563, 4000, 36000, true, "Hazy Noon"},
        {0xFFFDB549, 0xFFB28543, 8000, 36000, true, "Afternoon"},
        {0xFFFFA67A, 0xFFB78065, 2000, 36000, true, "Dusk Mist"},
        {0xFFFF8041, 0xFFB3643E, 4000, 36000, true, "Sunset"},
        {0xFF274284, 0xFF40408C, 15000, 36000, false, "Moonlight"},
        {0xFF18437C, 0xFF1D1D5A, 35000, 36000, false, "Dark Night"},
    };
    EXPECT_EQ(Sky::Count(), 10);
    for (int preset = 0; preset < 10; ++preset) {
        SCOPED_TRACE(preset);
        const Row& row = rows[preset];
        ASSERT_TRUE(sky->Load(preset, 1));
        EXPECT_EQ(sky->GetPresetIndex(), preset);
        EXPECT_EQ(g_fogColor, row.fog);
        EXPECT_EQ(g_ambientColor, row.ambient);
        EXPECT_EQ(g_fogStart, row.start);
        EXPECT_EQ(g_fogEnd, row.end);
        EXPECT_EQ(sky->IsDaytime(), row.daytime) << "7 is the last daytime preset";
        EXPECT_STREQ(Sky::Name(preset), row.name);
        // The names are the texts of the game's own table, in preset order.
        EXPECT_EQ(Sky::Name(preset),
                  GetGameText(static_cast<GameTextId>(static_cast<int>(GameTextId::kSkyPreset0) + preset)));
    }
    EXPECT_TRUE(LogLines().end() ==
                std::find_if(LogLines().begin(), LogLines().end(), [](const std::string& l) {
                    return l.find("is not 0 to 9") != std::string::npos;
                }));
}

TEST_F(SkyTest, LoadingMakesTheDomeAChildDrawnInTheSkyPassWithAnAdditiveSun) {
    ASSERT_TRUE(sky->Load(2, 1));
    ASSERT_NE(sky->GetInstance(), nullptr);
    EXPECT_EQ(sky->GetInstance()->GetParent(), sky.get());
    EXPECT_EQ(sky->GetModel()->GetPath(), "Sky02.zk3");
    for (const char* name : {"dome", "cloud02", "sun"})
        EXPECT_EQ(sky->GetModel()->GetNode(Node(name))->drawPass, kRenderSky) << name;
    EXPECT_TRUE(sky->GetModel()->GetNode(Node("sun"))->additive);
    EXPECT_FALSE(sky->GetModel()->GetNode(Node("dome"))->additive);
    EXPECT_EQ(sky->GetCloudDummyNode(), Node("cloudDummy"));
    EXPECT_EQ(sky->GetClouds(), 1);
}

TEST_F(SkyTest, CloudChoices) {
    struct Case {
        const char* what;
        int clouds;
        bool shown;
        const char* texture;
        int stored;
    } cases[] = {
        {"0 hides the layer", 0, false, ".\\Clouds1.tga", 0},
        {"3 puts Clouds3.tga on it", 3, true, "Clouds3.tga", 3},
        {"a negative choice counts as 0", -2, false, "Clouds3.tga", 0},
        {"a choice without its file keeps the layer's texture", 12, true, "Clouds3.tga", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines().clear();
        ASSERT_TRUE(sky->Load(5, c.clouds));
        const int layer = Node("cloud05");
        EXPECT_EQ(sky->GetInstance()->IsNodeVisible(layer), c.shown);
        EXPECT_EQ(sky->GetModel()->GetNode(layer)->material->texturePath, c.texture);
        EXPECT_EQ(sky->GetClouds(), c.stored);
    }
    EXPECT_TRUE(Logged("Sky::Load: no cloud texture 'Clouds12.tga'; the cloud layer keeps its texture"));
}

TEST_F(SkyTest, LoadingAPresetTwiceKeepsOneInstanceAndOneReference) {
    ASSERT_TRUE(sky->Load(4, 1));
    Model* first = sky->GetModel();
    ASSERT_TRUE(sky->Load(4, 1));
    EXPECT_EQ(sky->GetModel(), first);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(Children(), 1);
    // Another preset takes its own model and lets the old one go.
    ASSERT_TRUE(sky->Load(6, 0));
    EXPECT_EQ(Children(), 1);
    EXPECT_EQ(models->GetFirst(), sky->GetModel());
    EXPECT_EQ(models->GetFirst()->m_next, nullptr);
}

TEST_F(SkyTest, PresetsOutsideZeroToNineAreClampedAndLogged) {
    ASSERT_TRUE(sky->Load(12, 1));
    EXPECT_EQ(sky->GetPresetIndex(), 9);
    EXPECT_EQ(sky->GetModel()->GetPath(), "Sky09.zk3");
    EXPECT_TRUE(Logged("Sky::Load: sky preset 12 is not 0 to 9; 9 is used"));
    ASSERT_TRUE(sky->Load(-1, 1));
    EXPECT_EQ(sky->GetPresetIndex(), 0);
    EXPECT_EQ(g_fogColor, 0xFFBAD6E3u);
    EXPECT_TRUE(Logged("Sky::Load: sky preset -1 is not 0 to 9; 0 is used"));
    EXPECT_STREQ(Sky::Name(12), "Dark Night");
    EXPECT_TRUE(Logged("Sky::Name: sky preset 12 is not 0 to 9; 9 is used"));
    EXPECT_STREQ(Sky::Name(-1), "Morning Haze");
}

TEST_F(SkyTest, WithLoadSkyOffNothingIsLoadedAndSetActiveOnlySetsTheValues) {
    SetSettingInt("", "LoadSky", 0);
    g_fogColor = 0xFF000000;
    ASSERT_TRUE(sky->Load(3, 1));
    EXPECT_EQ(sky->GetModel(), nullptr);
    EXPECT_EQ(sky->GetInstance(), nullptr);
    EXPECT_EQ(Children(), 0);
    EXPECT_EQ(g_fogColor, 0xFF000000u) << "the fog and light stay as they are";
    sky->Update(0.5f);
    sky->SetActive(false);
    EXPECT_EQ(g_fogColor, 0xFF000000u);
    sky->SetActive(true);
    EXPECT_EQ(g_fogColor, 0xFFBAD6E3u) << "preset 0, the sky's preset at construction";
    EXPECT_TRUE(sky->IsActive());
}

TEST_F(SkyTest, TheWarMapsSwitchRestoresTheScenesValues) {
    ASSERT_TRUE(sky->Load(7, 1));
    sky->SetActive(false);
    EXPECT_FALSE(sky->GetInstance()->IsActive());
    EXPECT_TRUE(sky->IsActive()) << "the sky's own update keeps running";
    // The war map sets its own colours while it is shown.
    g_fogColor = 0xFF102030;
    g_ambientColor = 0xFF405060;
    g_fogStart = 1;
    g_fogEnd = 2;
    sky->SetActive(true);
    EXPECT_TRUE(sky->GetInstance()->IsActive());
    EXPECT_EQ(g_fogColor, 0xFFFF8041u);
    EXPECT_EQ(g_ambientColor, 0xFFB3643Eu);
    EXPECT_EQ(g_fogStart, 4000.0f);
    EXPECT_EQ(g_fogEnd, 36000.0f);
}

TEST_F(SkyTest, TheDomeFollowsTheCameraAndTheCloudsTurnHalfADegreeASecond) {
    ASSERT_TRUE(sky->Load(0, 1));
    camera.SetEye({100, 200, 300});
    for (int i = 0; i < 100; ++i)
        sky->Update(0.1f);
    ModelInstance* instance = sky->GetInstance();
    platform::Vec3 root, layer;
    instance->GetNodePosition(0, root);
    EXPECT_NEAR(root.x, 100, 1e-3f);
    EXPECT_NEAR(root.y, 200, 1e-3f);
    EXPECT_NEAR(root.z, 300, 1e-3f);
    instance->GetNodePosition(Node("cloud00"), layer);
    EXPECT_NEAR(layer.x, 100, 0.05f);
    EXPECT_NEAR(layer.y, 200, 0.05f);
    EXPECT_NEAR(layer.z, 6300, 0.05f);
    // After 10 s the layer has turned 5 degrees about the vertical.
    platform::Matrix world;
    instance->GetNodeWorldMatrix(Node("cloud00"), world);
    EXPECT_NEAR(world.m[0][0], std::cos(5 * kSkyDegrees), 1e-4f);
    EXPECT_NEAR(std::fabs(world.m[0][1]), std::sin(5 * kSkyDegrees), 1e-4f);
    EXPECT_NEAR(world.m[0][2], 0, 1e-4f);
    EXPECT_NEAR(world.m[2][2], 1, 1e-4f);
    // The draw items: the dome's origin 20,000 away, drawn first in the sky pass.
    const NodeState* dome = instance->GetNodeState(Node("dome"));
    ASSERT_NE(dome->drawItem, nullptr);
    EXPECT_EQ(dome->drawItem->mode, kRenderSky);
    EXPECT_NEAR(dome->drawItem->position.z, 20300, 0.05f);
}

TEST_F(SkyTest, WithoutACameraTheDomeStaysWhereItIs) {
    ASSERT_TRUE(sky->Load(0, 1));
    engine->SetCamera(nullptr);
    sky->Update(10);
    platform::Matrix world;
    sky->GetInstance()->GetNodeWorldMatrix(Node("cloud00"), world);
    EXPECT_NEAR(world.m[0][0], 1, 1e-5f);
    platform::Vec3 root;
    sky->GetInstance()->GetNodePosition(0, root);
    EXPECT_EQ(root.z, 0.0f);
}

TEST_F(SkyTest, DeletedAloneOrWithTheTreeTheInstanceGoesBeforeTheModel) {
    for (bool throughTree : {true, false}) {
        SCOPED_TRACE(throughTree ? "through the tree" : "alone");
        sky.reset();
        Sky* made = new Sky;
        ASSERT_TRUE(made->Load(1, 1));
        made->Update(0.1f);
        EXPECT_GT(engine->GetDrawList().Count(), 0);
        if (throughTree) {
            SceneNode parent;
            parent.AddChild(made);
            parent.DeleteChildren();
        } else {
            delete made;
        }
        EXPECT_EQ(engine->GetDrawList().Count(), 0);
        EXPECT_EQ(models->GetFirst(), nullptr) << "the model is released";
        EXPECT_EQ(g_sky, nullptr);
    }
}

TEST_F(SkyTest, ApplySkyTexturesAsksForThePresetsIslandAndWaterTexturesAndSkipsAbsentIslands) {
    WriteFixtureIsland();
    for (int i = 1; i <= 4; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Sky03/Island %d_Sky03.tga", i);
        WriteTexture(name);
        std::snprintf(name, sizeof name, "Sky03/Water%d_Sky03.tga", i);
        WriteTexture(name);
    }
    ocean = std::make_unique<Ocean>();
    LogLines().clear();
    // Loading a preset gives the islands and the sea its textures through the ocean.
    ASSERT_TRUE(sky->Load(3, 1));
    EXPECT_TRUE(Logged("-Attempting to load texture 'Sky03\\Island 1_Sky03.tga'"));
    EXPECT_TRUE(Logged("-Attempting to load texture 'Sky03\\Island 3_Sky03.tga'"));
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("Island 2_Sky03"), std::string::npos) << "the level has no island 2";
    IslandModel* model = ocean->GetIslandModel();
    EXPECT_EQ(model->GetNode(model->FindNode("island 1", -1, false))->material->texturePath,
              "Sky03\\Island 1_Sky03.tga");
    EXPECT_EQ(model->GetNode(model->FindNode("island 3", -1, false))->material->texturePath,
              "Sky03\\Island 3_Sky03.tga");
    for (int j = 0; j < 4; ++j) {
        char name[64];
        std::snprintf(name, sizeof name, "Sky03\\Water%d_Sky03.tga", j + 1);
        ASSERT_NE(model->GetWaterTexture(j), nullptr);
        EXPECT_EQ(model->GetWaterTexture(j)->GetName(), name);
    }
    EXPECT_EQ(CountLogged("-Attempting to load texture 'water1.tga'"), 0) << "the root textures were let go";
}

TEST_F(SkyTest, AMissingIslandOrWaterTextureIsLoggedAndDrawnUntexturedUntilAPresetHasIt) {
    WriteFixtureIsland();
    // Preset 3 has every texture; preset 5 lacks island 3's and its second water texture.
    for (const char* name : {"Sky03/Island 1_Sky03.tga", "Sky03/Island 3_Sky03.tga", "Sky03/Water1_Sky03.tga",
                             "Sky03/Water2_Sky03.tga", "Sky03/Water3_Sky03.tga", "Sky03/Water4_Sky03.tga",
                             "Sky05/Island 1_Sky05.tga", "Sky05/Water1_Sky05.tga", "Sky05/Water3_Sky05.tga",
                             "Sky05/Water4_Sky05.tga"})
        WriteTexture(name);
    ocean = std::make_unique<Ocean>();
    IslandModel* model = ocean->GetIslandModel();
    auto islandTexture = [model](const char* island) {
        return model->GetNode(model->FindNode(island, -1, false))->material->texture;
    };
    LogLines().clear();
    ASSERT_TRUE(sky->Load(5, 1));
    EXPECT_TRUE(Logged("Ocean: no texture 'Sky05\\Island 3_Sky05.tga'; island 3 is drawn untextured"));
    EXPECT_TRUE(Logged(
        "IslandModel: no water texture 'Sky05\\Water2_Sky05.tga'; the water is drawn untextured with it"));
    EXPECT_NE(islandTexture("island 1"), nullptr);
    EXPECT_EQ(islandTexture("island 3"), nullptr);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(model->GetWaterTexture(j) == nullptr, j == 1) << "water " << j + 1;

    // A preset that has them gives them back.
    ASSERT_TRUE(sky->Load(3, 1));
    ASSERT_NE(islandTexture("island 3"), nullptr);
    EXPECT_EQ(islandTexture("island 3")->GetName(), "Sky03\\Island 3_Sky03.tga");
    for (int j = 0; j < 4; ++j)
        EXPECT_NE(model->GetWaterTexture(j), nullptr) << "water " << j + 1;
}

} // namespace
