// Loading the viewer's model from "Viewer.ini": the nearest existing section at or below the current
// number, consecutive animation keys only, the chase node, and the fatal texts of missing pieces.
#include "engine/defs/IniFile.h"
#include "engine/model/Model.h"
#include "game/ModelViewer.h"
#include "tests/support/game/GameFixtures.h"
#include "tests/support/writers/ModelFixtures.h"

namespace {

// A root, a hull and a propeller; the single animation key file moves the propeller.
const char* kModel = R"(
time 0 4
material 1 diffuse 1 0 0
node plane
key 0 0 0 0 0 0 0 1 1
node hull parent plane mesh 1
box 0 0 0 10 40 10 0xFFFFFFFF
node propeller parent hull mesh 1
key 0 0 20 0 0 0 0 1 1
box 0 0 0 30 2 4 0xFFFFFFFF
)";

const char* kAnimation = R"(
time 0 2
node plane
key 0 0 0 0 0 0 0 1 1
node hull parent plane
key 0 0 0 0 0 0 0 1 1
node propeller parent hull
key 0 0 20 0 0 0 0 1 1
key 2 0 20 5 0 0 0 1 1
)";

class ViewerModelTest : public gametest::GameTestBase {
protected:
    void SetUp() override {
        GameTestBase::SetUp();
        modeltest::WriteDescription("Models/A.zk3", kModel);
        modeltest::WriteDescription("Models/B.zk3", kModel);
        modeltest::WriteDescription("Models/Spin.zk3", kAnimation);
        modeltest::WriteDescription("Models/Spin2.zk3", kAnimation);
    }
    // Loads "Viewer.ini" with the given text and the starting model number; returns the fatal text, empty
    // when the load went through.
    std::string Load(ModelViewer& viewer, const std::string& ini, int number) {
        WriteText("Viewer.ini", ini);
        viewer.SetSettings(new IniFile("Viewer.ini"));
        viewer.SetModelNumber(number);
        try {
            viewer.LoadModel();
        } catch (const FatalErrorThrown& fatal) {
            return fatal.what();
        }
        return "";
    }
};

TEST_F(ViewerModelTest, TakesTheNearestSectionAtOrBelowTheNumber) {
    struct Case {
        int number;
        int storedNumber;
        const char* model;
    };
    const std::string ini = "[Model 1]\r\nModel=Models/A.zk3\r\n[Model 3]\r\nModel=Models/B.zk3\r\n";
    for (const Case& c : std::vector<Case>{{4, 2, "Models/B.zk3"},
                                           {2, 2, "Models/B.zk3"},
                                           {1, 0, "Models/A.zk3"},
                                           {0, 0, "Models/A.zk3"},
                                           {-3, 0, "Models/A.zk3"}}) {
        gametest::TestGame game;
        ModelViewer viewer(game);
        ASSERT_EQ(Load(viewer, ini, c.number), "") << c.number;
        EXPECT_EQ(viewer.GetModelNumber(), c.storedNumber) << c.number;
        ASSERT_NE(viewer.GetModel(), nullptr);
        EXPECT_EQ(viewer.GetModel()->GetPath(), c.model) << c.number;
    }
}

TEST_F(ViewerModelTest, LoadsConsecutiveAnimationKeysOnly) {
    struct Case {
        const char* keys;
        int animations;
    };
    for (const Case& c : std::vector<Case>{
             {"", 1},
             {"Anim1=Models/Spin.zk3\r\n", 2},
             {"Anim1=Models/Spin.zk3\r\nAnim2=Models/Spin2.zk3\r\n", 3},
             {"Anim1=Models/Spin.zk3\r\nAnim3=Models/Spin2.zk3\r\n", 2},
             {"Anim2=Models/Spin.zk3\r\n", 1},
         }) {
        gametest::TestGame game;
        ModelViewer viewer(game);
        ASSERT_EQ(Load(viewer, std::string("[Model 1]\r\nModel=Models/A.zk3\r\n") + c.keys, 0), "") << c.keys;
        EXPECT_EQ(viewer.GetModel()->GetAnimationCount(), c.animations) << c.keys;
    }
}

TEST_F(ViewerModelTest, FindsTheChaseNodeInTheWholeModel) {
    gametest::TestGame game;
    ModelViewer viewer(game);
    ASSERT_EQ(Load(viewer, "[Model 1]\r\nModel=Models/A.zk3\r\nChaseNode=propeller\r\n", 0), "");
    EXPECT_EQ(viewer.GetChaseNode(), viewer.GetModel()->FindNode("propeller", -1, true));
    EXPECT_GT(viewer.GetChaseNode(), 0);

    gametest::TestGame plainGame;
    ModelViewer plain(plainGame);
    ASSERT_EQ(Load(plain, "[Model 1]\r\nModel=Models/A.zk3\r\n", 0), "");
    EXPECT_EQ(plain.GetChaseNode(), 0);
}

TEST_F(ViewerModelTest, StopsWithItsTextWhenAPieceIsMissing) {
    struct Case {
        std::string ini;
        std::string fatal;
    };
    for (const Case& c : std::vector<Case>{
             {"[ChaseCam]\r\nRadius=100\r\nZRange=-50\r\n", "Viewer.ini doesn't have any [Model #] sections"},
             {"[Model 2]\r\nModel=Models/A.zk3\r\n", "Viewer.ini doesn't have any [Model #] sections"},
             {std::string("\xFF\xFE[\0M\0o\0d\0e\0l\0 \0001\0]\0", 20),
              "Viewer.ini is UTF-16 text, save it as ANSI or UTF-8"},
             {"[Model 1]\rModel=Models/None.zk3\r", "Couldn't load model Models/None.zk3"},
             {"[Model 1]\r\nModel=Models/None.zk3\r\n", "Couldn't load model Models/None.zk3"},
             {"[Model 1]\r\nModel=Models/A.zk3\r\nChaseNode=rudder\r\n",
              "Can't find node rudder in model Models/A.zk3"},
             {"[Model 1]\r\nModel=Models/A.zk3\r\nAnim1=Models/Gone.zk3\r\n",
              "Couldn't load animation Models/Gone.zk3"},
         }) {
        gametest::TestGame game;
        ModelViewer viewer(game);
        EXPECT_EQ(Load(viewer, c.ini, 0), c.fatal) << c.ini;
    }
}

} // namespace
