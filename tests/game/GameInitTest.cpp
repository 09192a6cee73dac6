// Game::Init on the recording device: the children in update order for a normal start, the command-line
// viewer and the viewer from "Viewer.ini"; the managers the viewer makes but never adds; the viewer's
// status line, chase camera and looping animation; a refused argument stopping after the managers exist.
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/environment/Sky.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "engine/core/GameText.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetSession.h"
#include "engine/particles/ParticleManager.h"
#include "engine/render/ChaseCam.h"
#include "engine/render/FlyCamera.h"
#include "engine/render/GridLines.h"
#include "engine/render/TextureManager.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/ModelViewer.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/MainMenuDialog.h"
#include "game/frontend/ScoringDialog.h"
#include "game/hud/Hud.h"
#include "game/hud/HudMessage.h"
#include "game/missions/GameMissionBattlefield.h"
#include "game/missions/MissionManager.h"
#include "game/multiplayer/ConnectingDialog.h"
#include "game/multiplayer/StagingDialog.h"
#include "game/newspaper/NewspaperSplash.h"
#include "game/player/PlayerManager.h"
#include "game/warmap/WarMapScreen.h"
#include "tests/support/battlefield/TankFixtures.h"
#include "tests/support/engine/ScriptedSession.h"
#include "tests/support/files/Files.h"
#include "tests/support/game/GameFixtures.h"
#include "tests/support/writers/ModelFixtures.h"
#include "tests/support/writers/TgaBytes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <typeinfo>

namespace {

const char* kCircuit = R"(
time 0 2
node plane
key 0 0 0 0 0 0 0 1 1
key 2 400 0 0 0 0 0 1 1
)";

class GameInitTest : public gametest::GameDeviceTest {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        GameDeviceTest::SetUp();
        WriteText("Dialogue.ini", "// no dialogue groups\r\n");
        LinkMenuScreens();
        modeltest::WriteDescription("Models/Plane.zk3", modeltest::kPlaneWithTail);
        modeltest::WriteDescription("Models/Circuit.zk3", kCircuit);
    }
    void TearDown() override {
        GameDeviceTest::TearDown();
        g_fogColor = 0xFF000000;
        g_ambientColor = 0xFF404040;
        g_fogStart = 8000.0f;
        g_fogEnd = 36000.0f;
        g_argc = 0;
        g_argv = nullptr;
        _MemShutdown();
    }
    // Runs Init with the arguments (after the program's name); returns the fatal text, empty when none.
    std::string Init(const std::vector<std::string>& args) {
        m_args = {"korvane"};
        m_args.insert(m_args.end(), args.begin(), args.end());
        m_argv.clear();
        for (std::string& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        g_argc = static_cast<int>(m_args.size());
        g_argv = m_argv.data();
        try {
            game->Init();
        } catch (const FatalErrorThrown& fatal) {
            return fatal.what();
        }
        return "";
    }
    // The children of the game object, or of another node, in update order.
    std::vector<std::string> Children(SceneNode* parent = nullptr) const {
        std::vector<std::string> names;
        for (SceneNode* child = (parent ? parent : game.get())->GetFirstChild(); child;
             child = child->GetNextSibling())
            names.push_back(Name(child));
        return names;
    }
    static std::string Name(SceneNode* node) {
        if (dynamic_cast<TextureManager*>(node))
            return "textures";
        if (dynamic_cast<TextManager*>(node))
            return "text";
        if (dynamic_cast<ModelCache*>(node))
            return "models";
        if (dynamic_cast<ParticleManager*>(node))
            return "particles";
        if (dynamic_cast<SoundManager*>(node))
            return "sound";
        if (dynamic_cast<NetSession*>(node))
            return "session";
        if (dynamic_cast<Ocean*>(node))
            return "ocean";
        if (dynamic_cast<Sky*>(node))
            return "sky";
        if (dynamic_cast<DialogueManager*>(node))
            return "dialogue";
        if (dynamic_cast<FlyCamera*>(node))
            return "fly camera";
        if (dynamic_cast<ChaseCam*>(node))
            return "chase camera";
        if (dynamic_cast<ModelInstance*>(node))
            return "viewer instance";
        if (dynamic_cast<GridLines*>(node))
            return "grid";
        if (dynamic_cast<TypeDatabase*>(node))
            return "types";
        if (dynamic_cast<UIManager*>(node))
            return "ui";
        if (dynamic_cast<Hud*>(node))
            return "hud";
        if (dynamic_cast<BoatManager*>(node))
            return "boats";
        if (dynamic_cast<PathManager*>(node))
            return "paths";
        if (dynamic_cast<InfantryManager*>(node))
            return "infantry";
        if (dynamic_cast<MissionManager*>(node))
            return "missions";
        if (dynamic_cast<ModelViewer*>(node))
            return "viewer";
        if (dynamic_cast<EffectManager*>(node))
            return "effects";
        if (dynamic_cast<BulletManager*>(node))
            return "bullets";
        if (dynamic_cast<PlayerManager*>(node))
            return "players";
        if (dynamic_cast<TankManager*>(node))
            return "tanks";
        if (dynamic_cast<NewspaperSplash*>(node))
            return "newspaper";
        if (dynamic_cast<WarMapScreen*>(node))
            return "war map";
        if (dynamic_cast<AirplaneManager*>(node))
            return "airplanes";
        return typeid(*node).name();
    }

    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
};

const std::vector<std::string> kEngineChildren = {"textures", "text", "models", "particles", "sound"};

std::vector<std::string> After(const std::vector<std::string>& first, const std::vector<std::string>& rest) {
    std::vector<std::string> all = first;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

TEST_F(GameInitTest, ANormalStartAddsTheManagersInUpdateOrder) {
    WriteText("Effects.ini", "[Particle Effect]\r\nname = Quiet Particles\r\n");
    ASSERT_EQ(Init({}), "");
    EXPECT_EQ(Children(),
              After(kEngineChildren, {"session", "ocean", "dialogue", "fly camera", "sky", "missions", "hud",
                                      "ui", "newspaper", "types", "bullets", "players", "paths", "infantry",
                                      "boats", "tanks", "airplanes", "effects", "war map"}));
    EXPECT_FALSE(game->IsViewerMode());
    // The HUD is made hidden, its node active so that its fades run; the missions reach it.
    ASSERT_NE(game->GetHud(), nullptr);
    EXPECT_FALSE(game->GetHud()->IsShown());
    EXPECT_TRUE(game->GetHud()->IsActive());
    game->GetMissionManager()->StartSinglePlayerMission(0, 0, 0);
    EXPECT_TRUE(game->GetHud()->GetPanel(0).used);
    EXPECT_FALSE(game->GetHud()->GetPanel(1).used);
    // The front end's screens are the UI manager's dialogs.
    EXPECT_NE(dynamic_cast<MainMenuDialog*>(game->GetUIManager()->FindDialog("MainMenu")), nullptr);
    EXPECT_NE(dynamic_cast<ScoringDialog*>(game->GetUIManager()->FindDialog("Scoring")), nullptr);
    EXPECT_NE(dynamic_cast<StagingDialog*>(game->GetUIManager()->FindDialog("Staging")), nullptr);
    EXPECT_EQ(game->GetStagingDialog(), game->GetUIManager()->FindDialog("Staging"));
    EXPECT_NE(dynamic_cast<ConnectingDialog*>(game->GetUIManager()->FindDialog("Connecting")), nullptr);
    // The path manager serves the units' paths through the global pointer, with the level's obstacles.
    ASSERT_NE(game->GetPathManager(), nullptr);
    EXPECT_EQ(g_pathManager, game->GetPathManager());
    EXPECT_EQ(game->GetPathManager()->GetObstacleBoxes().size(), 2u);
    // The effect kinds are read, and the effect manager plays them through its global pointer.
    EXPECT_NE(dynamic_cast<ParticleEffectType*>(
                  game->GetTypeDatabase()->Find("Quiet Particles", ParticleEffectType::kCategory, false)),
              nullptr);
    ASSERT_NE(game->GetEffectManager(), nullptr);
    EXPECT_EQ(g_effectManager, game->GetEffectManager());
    EXPECT_TRUE(game->GetEffectManager()->HasRippleBuffers());
    ASSERT_NE(game->GetBoatManager(), nullptr);
    EXPECT_EQ(g_boatManager, game->GetBoatManager());
    // The landing craft put their troops and tanks ashore through the game's cargo link.
    EXPECT_NE(game->GetBoatManager()->GetCargoLink(), nullptr);
    // The carriers launch their planes through the airplane manager.
    EXPECT_EQ(game->GetBoatManager()->GetAirLink(), static_cast<BoatAirLink*>(game->GetAirplaneManager()));
    EXPECT_FALSE(game->IsInitPending());
    EXPECT_EQ(game->GetCommandLine().mode, StartMode::kMainMenu);
    // The first screen is the main menu.
    ASSERT_NE(game->GetUIManager(), nullptr);
    EXPECT_NE(game->GetUIManager()->GetActiveDialog(), nullptr);
    // A second call does nothing.
    ASSERT_EQ(Init({}), "");
    EXPECT_EQ(Children().size(), kEngineChildren.size() + 19);
    // The tanks are reached through their global pointer and answer the bullets' player shots.
    ASSERT_NE(game->GetTankManager(), nullptr);
    EXPECT_EQ(g_tankManager, game->GetTankManager());
    EXPECT_EQ(game->GetBulletManager()->GetTarget(kTargetTanks), game->GetTankManager());
    // The bullets are reached through their global pointer.
    ASSERT_NE(game->GetBulletManager(), nullptr);
    EXPECT_EQ(g_bulletManager, game->GetBulletManager());
    // The players are the current camera, the bullets' player target and the battlefield's player link.
    ASSERT_NE(game->GetPlayerManager(), nullptr);
    EXPECT_EQ(game->GetCamera(), game->GetPlayerManager());
    EXPECT_EQ(game->GetBulletManager()->GetTarget(kTargetPlayer), game->GetPlayerManager());
    EXPECT_EQ(GetPlayerLink(), game->GetPlayerManager());
    // The airplanes are reached through their global pointer.
    ASSERT_NE(game->GetAirplaneManager(), nullptr);
    EXPECT_EQ(g_airplaneManager, game->GetAirplaneManager());
    ASSERT_NE(game->GetInfantryManager(), nullptr);
    EXPECT_EQ(g_infantryManager, game->GetInfantryManager());
    game->Shutdown();
    EXPECT_EQ(g_bulletManager, nullptr);
    EXPECT_EQ(game->GetBulletManager(), nullptr);
    EXPECT_EQ(g_infantryManager, nullptr);
    EXPECT_EQ(game->GetInfantryManager(), nullptr);
    EXPECT_EQ(g_tankManager, nullptr);
    EXPECT_EQ(game->GetTankManager(), nullptr);
    EXPECT_EQ(g_pathManager, nullptr);
    EXPECT_EQ(game->GetPathManager(), nullptr);
    EXPECT_EQ(g_airplaneManager, nullptr);
    EXPECT_EQ(game->GetAirplaneManager(), nullptr);
    EXPECT_EQ(g_effectManager, nullptr);
    EXPECT_EQ(game->GetEffectManager(), nullptr);
    EXPECT_EQ(game->GetPlayerManager(), nullptr);
    EXPECT_EQ(g_playerManager, nullptr);
    EXPECT_EQ(GetPlayerLink(), nullptr);
    EXPECT_EQ(g_boatManager, nullptr);
    EXPECT_EQ(game->GetBoatManager(), nullptr);
    EXPECT_EQ(game->GetNewspaper(), nullptr);
    EXPECT_EQ(game->GetWarMap(), nullptr);
}

TEST_F(GameInitTest, TheNewspaperAndTheWarMapStartSwitchedOff) {
    ASSERT_EQ(Init({}), "");
    ASSERT_NE(game->GetNewspaper(), nullptr);
    ASSERT_NE(game->GetWarMap(), nullptr);
    EXPECT_FALSE(game->GetNewspaper()->IsActive());
    EXPECT_FALSE(game->GetWarMap()->IsActive());
    EXPECT_FALSE(game->IsWarMapActive());
    EXPECT_FLOAT_EQ(game->GetWarMap()->GetFieldOfView(), 0.76794487f);
}

TEST_F(GameInitTest, InfantryDefinitionsAreReadAndTheBulletsTestTheirStepsAgainstTheSoldiers) {
    WriteText("TroopB.ini", "[Strips]\r\nnumStrips = 1\r\nstrip = Walk\r\nnumTextures = 1\r\n"
                            "texture0 = Models\\Troop.tga\r\n[Walk]\r\nnumFrames = 1\r\nt0 = 0\r\n"
                            "s0 = 1, 1\r\no0 = 0, -0.5\r\nu0 = 0, 1\r\nv0 = 0, 1\r\n");
    WriteText("Models/Troop.tga", tga_bytes::Build({}, {0xFF00FF00, 0xFF00FF00, 0, 0}));
    WriteText("Scoring.ini", "[ScoringGroup]\r\nname = Any\r\nicon = None\r\nposition = 0\r\npoints = 5\r\n");
    WriteText(
        "Infantry.ini",
        "[Bullet]\r\nname = Shell\r\ngravity = 1\r\nlife = 5\r\ndamage = 10\r\ntype = SPRITE\r\n"
        "textureFile = Models\\Troop.tga\r\nradius = 5\r\n"
        "[Infantry]\r\nname = Gunner\r\nanimInfo = 1\r\ntype = MORTAR_GUY\r\nscoringGroup = Any\r\n"
        "walkSpeed = 30\r\nhealth = 20\r\nsize = 60\r\noffsetZ = 0\r\nrange = 1200, 1500\r\n"
        "timeTillSetup = 1, 2\r\ntimeTillFire = 1, 2\r\nwalkingLeft = Walk\r\nwalkingFastLeft = Walk\r\n"
        "walkingRight = Walk\r\nwalkingFastRight = Walk\r\nsettingUpMortar = Walk\r\n"
        "reloadingAndFiring = Walk\r\nidlingWhileSetup = Walk\r\ndyingWhileSetupFromShot = Walk\r\n"
        "dyingWhileSetupFromExplosion = Walk\r\ndyingWhileStandingFromShot = Walk\r\n"
        "dyingWhileStandingFromExplosion = Walk\r\nmortarBulletType = Shell\r\nmortarFireFrame = 0\r\n"
        "mortarOffset = 0, 0.5\r\n");
    ASSERT_EQ(Init({}), "");
    auto* gunner =
        dynamic_cast<InfantryInfo*>(game->GetTypeDatabase()->Find("Gunner", InfantryInfo::kCategory, false));
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(gunner->kind, MORTAR_GUY);
    EXPECT_NE(gunner->mortarBulletType, nullptr);
    EXPECT_EQ(game->GetBulletManager()->GetTarget(kTargetInfantry), game->GetInfantryManager());
    game->Shutdown();
}

TEST_F(GameInitTest, TheUnitsKillLinesShowOnTheHudUntilShutdown) {
    ASSERT_EQ(Init({}), "");
    {
        ScriptedSession net;
        net.Host();
        ShowKillLine(ScriptedSession::kClientId, "Fighter");
    }
    ASSERT_EQ(game->GetHud()->GetMessages().size(), 1u);
    EXPECT_STREQ(game->GetHud()->GetMessages().back()->text->GetText(), "Ivo destroyed Fighter");
    game->Shutdown();
    ScriptedSession net;
    net.Host();
    // The HUD went with the tree: the line is dropped.
    ShowKillLine(ScriptedSession::kClientId, "Fighter");
}

TEST_F(GameInitTest, TheMissionManagerLoadsAtStartAndShutdownCancelsItsMissionFirst) {
    ASSERT_EQ(Init({}), "");
    MissionManager* missions = game->GetMissionManager();
    ASSERT_NE(missions, nullptr);
    EXPECT_EQ(missions->GetParent(), game.get());
    EXPECT_EQ(missions->GetState(), MissionState::Idle);
    EXPECT_EQ(missions->GetDifficulty(), 1);
    // The fixture's campaign files hold no mission.
    EXPECT_EQ(missions->GetMissionCount(), 0);
    EXPECT_EQ(std::count(LogLines().begin(), LogLines().end(), "Started loading mission manager"), 2);
    EXPECT_FALSE(LoggedLine("CancelMission()"));
    game->Shutdown();
    EXPECT_TRUE(LoggedLine("CancelMission()"));
    EXPECT_EQ(game->GetMissionManager(), nullptr);
}

TEST_F(GameInitTest, MissionFilesNamingUnitsTheGameDoesNotKnowStopTheStartWithTheirErrors) {
    OpenIniErrorLog();
    const std::string mission =
        "[Mission]\r\nname = Only\r\nplayerHealth = 100\r\nresupplyHealth = [20, 40]\r\n"
        "resupplyAmmo = [10, 20]\r\ngunType = 100, 30cal Machine Gun\r\n"
        "[Mission Wave]\r\ntime = 30\r\n";
    for (const char* difficulty : {"Recruit", "Soldier", "Veteran"}) {
        WriteText(std::string("Missions/Missions") + difficulty + ".ini", mission);
        WriteText(std::string("Missions/SpecialMissions") + difficulty + ".ini", "");
    }
    EXPECT_EQ(Init({}), "INI File Errors, see error.ini");
    EXPECT_EQ(game->GetMissionManager()->GetMissions(2).Count(), 1);
    std::vector<std::string> lines = ReadLines(kIniErrorFileName);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "failed to load gun 30cal Machine Gun, see file Missions/MissionsRecruit.ini");
    EXPECT_EQ(lines[1], "'Cargo Ship' boat not found, you must have a CARGO_BOAT named 'Cargo Ship'");
    EXPECT_EQ(lines[2], "'Junkers' airplane not found, you must have a TRANSPORT airplane named 'Junkers'");
    // Emptied again, so that these errors are not taken for a later test's.
    OpenIniErrorLog();
    CloseIniErrorLog();
}

TEST_F(GameInitTest, EachOfTheSixCampaignFilesMustExist) {
    std::vector<std::string> files;
    for (const char* difficulty : {"Recruit", "Soldier", "Veteran"})
        for (const char* kind : {"Missions", "SpecialMissions"})
            files.push_back(std::string("Missions/") + kind + difficulty + ".ini");
    // Without the folder the first of them is missing; then each one alone.
    std::vector<std::string> missing = {"Missions"};
    missing.insert(missing.end(), files.begin(), files.end());
    for (const std::string& gone : missing) {
        SCOPED_TRACE(gone);
        WorkFolder::WriteEmptyCampaignsTo(".");
        std::filesystem::remove_all(gone);
        game->Shutdown();
        game = MakeGame();
        g_engine = game.get();
        g_game = game.get();
        ASSERT_TRUE(game->PreInit());
        const std::string& file = gone == "Missions" ? files[0] : gone;
        EXPECT_EQ(Init({}), "Can't open ini file '" + file + "'");
    }
}

TEST_F(GameInitTest, AJoinThatFailsStopsWithTheTextTablesLineNamingTheAddressAndTheFailure) {
    // The failure's own text stands where the line's second %s does (here no network peer can be made).
    char filled[256];
    std::snprintf(filled, sizeof filled, GetGameText(GameTextId::kJoinFailed), "999.1.2.3", "\x01");
    const std::string line = filled;
    const std::string before = line.substr(0, line.find('\x01'));
    const std::string after = line.substr(line.find('\x01') + 1);
    const std::string fatal = Init({"-Join", "Ann", "999.1.2.3"});
    ASSERT_GT(fatal.size(), before.size() + after.size()) << fatal;
    EXPECT_EQ(fatal.substr(0, before.size()), before);
    EXPECT_EQ(fatal.substr(fatal.size() - after.size()), after);
}

TEST_F(GameInitTest, ARefusedArgumentStopsOnceTheManagersExist) {
    EXPECT_EQ(Init({"-SkipVideoMode"}), "Invalid Command Line Argument '-SkipVideoMode'");
    EXPECT_EQ(Children(),
              After(kEngineChildren, {"session", "ocean", "dialogue", "fly camera", "sky", "missions", "hud",
                                      "ui", "newspaper", "types", "bullets", "players", "paths", "infantry",
                                      "boats", "tanks", "airplanes", "effects", "war map"}));
}

TEST_F(GameInitTest, TheViewerRefusesAMissingModelBeforeTheRest) {
    EXPECT_EQ(Init({"-viewer", "Models/None.zk3"}), "Viewer: Can't load model 'Models/None.zk3'");
    EXPECT_EQ(Children(), After(kEngineChildren, {"session", "ocean", "dialogue", "fly camera"}));
}

TEST_F(GameInitTest, TheCommandLineViewerShowsTheModelOnItsGrid) {
    g_hideCursor = true;
    ASSERT_EQ(Init({"-viewer", "Models/Plane.zk3", "Models/Circuit.zk3"}), "");
    EXPECT_EQ(Children(),
              After(kEngineChildren, {"session", "ocean", "dialogue", "fly camera", "viewer", "sky"}));
    ASSERT_TRUE(game->IsViewerMode());
    EXPECT_EQ(game->GetHud(), nullptr);
    ModelViewer* viewer = game->GetModelViewer();
    EXPECT_EQ(Children(viewer), (std::vector<std::string>{"viewer instance", "grid"}));
    EXPECT_FALSE(g_hideCursor);
    // Made, but never a child: never updated or drawn, and deleted by Shutdown.
    ASSERT_NE(game->GetTypeDatabase(), nullptr);
    EXPECT_EQ(game->GetTypeDatabase()->GetParent(), nullptr);
    ASSERT_NE(game->GetMissionManager(), nullptr);
    EXPECT_EQ(game->GetMissionManager()->GetParent(), nullptr);
    ASSERT_NE(game->GetBulletManager(), nullptr);
    EXPECT_EQ(game->GetBulletManager()->GetParent(), nullptr);
    ASSERT_NE(game->GetPlayerManager(), nullptr);
    EXPECT_EQ(game->GetPlayerManager()->GetParent(), nullptr);
    ASSERT_NE(game->GetInfantryManager(), nullptr);
    EXPECT_EQ(game->GetInfantryManager()->GetParent(), nullptr);
    ASSERT_NE(game->GetTankManager(), nullptr);
    EXPECT_EQ(game->GetTankManager()->GetParent(), nullptr);
    EXPECT_EQ(game->GetNewspaper(), nullptr);
    EXPECT_EQ(game->GetWarMap(), nullptr);
    ASSERT_NE(game->GetAirplaneManager(), nullptr);
    EXPECT_EQ(game->GetAirplaneManager()->GetParent(), nullptr);
    EXPECT_EQ(game->GetCamera(), game->GetFlyCamera());
    EXPECT_EQ(game->GetUIManager(), nullptr);
    EXPECT_EQ(game->GetPathManager(), nullptr);
    EXPECT_EQ(g_pathManager, nullptr);
    EXPECT_EQ(game->GetEffectManager(), nullptr);
    EXPECT_EQ(g_effectManager, nullptr);
    ASSERT_NE(game->GetBoatManager(), nullptr);
    EXPECT_EQ(game->GetBoatManager()->GetParent(), nullptr);
    EXPECT_TRUE(viewer->GetGrid()->IsActive());
    EXPECT_EQ(viewer->GetModel()->GetAnimationCount(), 2);
    EXPECT_EQ(viewer->GetChaseCam(), nullptr);

    ModelInstance* instance = viewer->GetInstance();
    EXPECT_EQ(instance->GetAnimation(), 0);
    EXPECT_FALSE(instance->GetLoop());
    EXPECT_EQ(instance->GetSpeed(), 1.0f);
    RunFramesFor(0.25f);
    ASSERT_NE(viewer->GetStatusText(), nullptr);
    EXPECT_STREQ(viewer->GetStatusText()->GetText(), "Model 'Models/Plane.zk3' - Anim 0: 0.1/4.0");
    EXPECT_TRUE(viewer->GetStatusText()->visible);
    // Without looping the animation stops at its end.
    RunFramesFor(5.0f);
    EXPECT_NEAR(instance->GetTime(), 4.0f, 1e-4f);
    // The unadded bullet, tank and airplane managers go with Shutdown.
    game->Shutdown();
    EXPECT_EQ(g_bulletManager, nullptr);
    EXPECT_EQ(g_tankManager, nullptr);
    EXPECT_EQ(g_airplaneManager, nullptr);
    EXPECT_EQ(game->GetAirplaneManager(), nullptr);
}

TEST_F(GameInitTest, TheViewerFromViewerIniFollowsTheChaseNodeWithTheChaseCamera) {
    WriteText("Viewer.ini",
              "[ChaseCam]\r\nRadius=300\r\nZRange=-200\r\n[Model 1]\r\nModel=Models/Plane.zk3\r\n"
              "ChaseNode=tail\r\nAnim1=Models/Circuit.zk3\r\n");
    g_hideCursor = true;
    ASSERT_EQ(Init({}), "");
    EXPECT_EQ(Children(),
              After(kEngineChildren, {"session", "ocean", "dialogue", "fly camera", "viewer", "sky"}));
    ModelViewer* viewer = game->GetModelViewer();
    EXPECT_EQ(Children(viewer), (std::vector<std::string>{"chase camera", "viewer instance", "grid"}));
    EXPECT_TRUE(g_hideCursor);
    ChaseCam* chase = viewer->GetChaseCam();
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(game->GetCamera(), chase);
    EXPECT_FALSE(viewer->GetGrid()->IsActive());
    EXPECT_FALSE(viewer->GetStatusText()->visible);
    EXPECT_FALSE(viewer->GetHelpText()->visible);
    EXPECT_NE(viewer->GetSettings(), nullptr);

    ModelInstance* instance = viewer->GetInstance();
    EXPECT_EQ(instance->GetAnimation(), 1);
    EXPECT_TRUE(instance->GetLoop());
    EXPECT_EQ(instance->GetSpeed(), 0.0f);
    EXPECT_EQ(viewer->GetChaseNode(), viewer->GetModel()->FindNode("tail", -1, true));

    // The model stands at x = 20000; the circuit moves it 400 along x in 2 s, and the camera looks at the
    // tail (30 behind the hull, 5 up) wherever it is: the game advances the animation by the frame's time
    // and moves the camera's centre before the camera updates.
    RunFramesFor(1.0f);
    EXPECT_NEAR(instance->GetTime(), 1.0f, 1e-3f);
    RunFramesFor(0.125f);
    platform::Vec3 at = chase->GetAt();
    EXPECT_NEAR(at.x, 20000.0f + 400.0f * (1.125f / 2.0f), 1.0f);
    EXPECT_NEAR(at.y, -30.0f, 1e-3f);
    EXPECT_NEAR(at.z, 5.0f, 1e-3f);
    // The eye orbits 300 away and 0.3 x 200 above the centre.
    platform::Vec3 eye = chase->GetEye();
    EXPECT_NEAR(std::hypot(eye.x - at.x, eye.y - at.y), 300.0f, 0.5f);
    EXPECT_NEAR(eye.z - at.z, 60.0f, 1e-3f);
    EXPECT_STREQ(viewer->GetHelpText()->GetText(),
                 "Use '[' and ']' to cycle animations; '+' and '-' to cycle models");

    // Looping: after the end the circuit starts again.
    RunFramesFor(2.0f);
    EXPECT_LT(instance->GetTime(), 2.0f);
}

TEST_F(GameInitTest, TheWarMapIsSeenThroughTheFlyCameraWithoutTheLevelAndTheSky) {
    ASSERT_EQ(Init({}), "");
    EXPECT_FALSE(game->IsWarMapActive());
    game->GetFlyCamera()->SetActive(false);
    ModelInstance* level = game->GetOcean()->GetInstance();
    ModelInstance* dome = game->GetSky()->GetInstance();
    ASSERT_NE(game->GetHud(), nullptr);
    game->GetHud()->SetShown(true);
    game->SetWarMapMode(true, -1);
    // The HUD shows only while the battlefield does.
    EXPECT_FALSE(game->GetHud()->IsShown());
    EXPECT_EQ(game->GetCamera(), game->GetFlyCamera());
    EXPECT_TRUE(game->GetFlyCamera()->IsActive());
    EXPECT_FALSE(game->GetPlayerManager()->IsActive());
    EXPECT_FALSE(game->GetOcean()->IsActive());
    EXPECT_FALSE(level->IsActive());
    EXPECT_FALSE(dome->IsActive());
    EXPECT_FALSE(game->GetTankManager()->IsActive());
    // The soldiers are neither updated nor drawn under the map.
    EXPECT_FALSE(game->GetInfantryManager()->IsActive());
    // The war map sets its own colours; leaving it puts the sky's back.
    g_fogColor = 0xFF000000;
    g_fogStart = 1;
    game->SetWarMapMode(false, 0);
    EXPECT_EQ(game->GetCamera(), game->GetPlayerManager()) << "the battlefield's view again";
    EXPECT_TRUE(game->GetPlayerManager()->IsActive());
    EXPECT_TRUE(game->GetHud()->IsShown());
    EXPECT_TRUE(game->GetOcean()->IsActive());
    EXPECT_TRUE(game->GetInfantryManager()->IsActive());
    EXPECT_TRUE(level->IsActive());
    EXPECT_TRUE(dome->IsActive());
    EXPECT_TRUE(game->GetTankManager()->IsActive());
    EXPECT_EQ(g_fogColor, 0xFFBAD6E3u);
    EXPECT_EQ(g_fogStart, 8000.0f);
}

// A new profile's OK goes through this link: the campaign's introduction on the war map.
TEST_F(GameInitTest, ANewProfileIsShownTheWarMapsIntroduction) {
    ASSERT_EQ(Init({}), "");
    const FrontEndLinks& links = GetFrontEndLinks();
    ASSERT_NE(links.showWarMapIntro, nullptr);
    game->GetWarMap()->ShowProvince(3);
    EXPECT_TRUE(links.showWarMapIntro());
    EXPECT_TRUE(game->IsWarMapActive());
    EXPECT_EQ(game->GetCamera(), game->GetFlyCamera());
    EXPECT_EQ(game->GetWarMap()->GetProvince(), -1);
    EXPECT_EQ(game->GetWarMap()->GetState(), WarMapScreen::kLoadNotice);
    game->SetWarMapMode(false, -1);
}

TEST_F(GameInitTest, EveryStartBuildsTheLevelAndLoadsSkyPresetZero) {
    ASSERT_EQ(Init({}), "");
    ASSERT_NE(game->GetOcean(), nullptr);
    ASSERT_NE(game->GetSky(), nullptr);
    EXPECT_EQ(g_ocean, game->GetOcean());
    EXPECT_EQ(g_sky, game->GetSky());
    EXPECT_EQ(game->GetSky()->GetPresetIndex(), 0);
    EXPECT_EQ(game->GetSky()->GetClouds(), 1);
    EXPECT_EQ(game->GetSky()->GetModel()->GetPath(), "Sky00.zk3");
    EXPECT_EQ(g_fogColor, 0xFFBAD6E3u);
    EXPECT_EQ(g_ambientColor, 0xFF8EA3ADu);
    EXPECT_TRUE(game->GetOcean()->IsActive());
    EXPECT_TRUE(game->GetSky()->GetInstance()->IsActive());
    // The terrain height is the ocean's surface height: the fort's plateau, the open sea, nothing.
    EXPECT_NEAR(game->GetTerrainHeight(0.0f, 0.0f), 60.0f, 0.01f);
    EXPECT_EQ(game->GetTerrainHeight(20000.0f, -20000.0f), 0.0f);
    EXPECT_EQ(game->GetTerrainHeight(50000.0f, 50000.0f), 0.0f);
    // Shutdown deletes both with the tree.
    game->Shutdown();
    EXPECT_EQ(g_ocean, nullptr);
    EXPECT_EQ(g_sky, nullptr);
    EXPECT_EQ(game->GetOcean(), nullptr);
    EXPECT_EQ(game->GetTerrainHeight(0.0f, 0.0f), 0.0f);
}

// The viewer hides the level (and the sky unless it runs from "Viewer.ini"); its model stands on the level
// only while the level is shown (the plateau is 60 high at x = 0).
void ExpectViewerEnvironment(Game& game, bool fromFile) {
    EXPECT_FALSE(game.GetOcean()->IsActive());
    EXPECT_FALSE(game.GetOcean()->GetInstance()->IsActive());
    EXPECT_TRUE(game.GetSky()->IsActive());
    EXPECT_EQ(game.GetSky()->GetInstance()->IsActive(), fromFile);
    EXPECT_EQ(g_fogColor, 0xFFBAD6E3u) << "the sky is loaded either way";
    const float x = fromFile ? 20000.0f : 0.0f;
    platform::Vec3 position;
    game.GetModelViewer()->GetInstance()->GetNodePosition(0, position);
    EXPECT_EQ(position.x, x);
    EXPECT_EQ(position.z, 0.0f);
    game.GetOcean()->SetActive(true);
}

TEST_F(GameInitTest, TheCommandLineViewerHidesTheLevelAndTheSky) {
    ASSERT_EQ(Init({"-viewer", "Models/Plane.zk3"}), "");
    RunFramesFor(0.25f);
    ExpectViewerEnvironment(*game, false);
    RunFramesFor(0.25f);
    platform::Vec3 position;
    game->GetModelViewer()->GetInstance()->GetNodePosition(0, position);
    EXPECT_NEAR(position.z, 60.0f, 0.01f);
}

TEST_F(GameInitTest, TheViewerFromViewerIniHidesTheLevelButShowsTheSky) {
    WriteText("Viewer.ini", "[Model 1]\r\nModel=Models/Plane.zk3\r\n");
    ASSERT_EQ(Init({}), "");
    RunFramesFor(0.25f);
    ExpectViewerEnvironment(*game, true);
    RunFramesFor(0.25f);
    platform::Vec3 position;
    game->GetModelViewer()->GetInstance()->GetNodePosition(0, position);
    EXPECT_EQ(position.z, game->GetTerrainHeight(20000.0f, 0.0f)) << "the open sea";
}

TEST_F(GameInitTest, WithLoadSkyOffTheFrameClearsToBlack) {
    SetSettingInt("", "LoadSky", 0);
    g_fogColor = 0xFF000000;
    ASSERT_EQ(Init({}), "");
    EXPECT_EQ(game->GetSky()->GetInstance(), nullptr);
    EXPECT_EQ(g_fogColor, 0xFF000000u);
}

TEST_F(GameInitTest, TheMissionsAskTheGamesTankManagerAndReadATanksValue) {
    modeltest::WriteDescription("Models/Tank.zk3", tanktest::ModelDescription({}));
    const std::string picture = tga_bytes::Build({}, {0xFF708040, 0xFF708040, 0xFF708040, 0xFF708040});
    for (const char* texture : {"Models/Tank_512.tga", "Models/Tank_Charred_512.tga", "Models/Tracks.tga"})
        WriteText(texture, picture);
    WriteText("Effects.ini", "[Bullet]\r\nname = Test Shell\r\ngravity = 1\r\nlife = 5\r\ndamage = 60\r\n"
                             "type = SPRITE\r\ntextureFile = Models\\Tracks.tga\r\nradius = 4\r\n");
    std::string record = tanktest::TankRecord("Game Tank", "Models\\Tank.zk3", "unitValue = 3\r\n");
    WriteText("Tanks.ini", record);
    ASSERT_EQ(Init({}), "");
    auto* type =
        dynamic_cast<TankType*>(game->GetTypeDatabase()->Find("Game Tank", TankType::kCategory, false));
    ASSERT_NE(type, nullptr);
    type->Load();
    GameMissionBattlefield battlefield;
    EXPECT_FLOAT_EQ(battlefield.UnitValue(*type), 3.0f);
    EXPECT_TRUE(battlefield.AllTanksDead());
    Tank* tank = game->GetTankManager()->SpawnTank(type, -1);
    EXPECT_FALSE(battlefield.AllTanksDead());
    RunFramesFor(0.25f);
    EXPECT_TRUE(tank->Kill(false));
    EXPECT_TRUE(battlefield.AllTanksDead());
    battlefield.ClearTanks();
    EXPECT_EQ(game->GetTankManager()->GetTankCount(), 0);
    type->Unload();
}

} // namespace

namespace {

TEST_F(GameInitTest, TheViewerOpensEveryAirplaneModelOfTheDataSet) {
    for (const char* name : {"EnemyFighter", "Transport", "Bomber", "DiveBomber", "Kamikaze", "FlyingBomb",
                             "AlliedFighter", "AlliedTorpedoBomber", "AlliedBomber"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string("Models/") + name + ".zk3";
        std::filesystem::create_symlink(std::filesystem::path(KORVANE_GAME_DIR) / file, file);
        game->Shutdown();
        game = MakeGame();
        g_engine = game.get();
        g_game = game.get();
        ASSERT_TRUE(game->PreInit());
        ASSERT_EQ(Init({"-viewer", file}), "");
        ASSERT_TRUE(game->IsViewerMode());
        const Model* model = game->GetModelViewer()->GetModel();
        EXPECT_GE(model->FindNode("thrust", -1, false), 0);
        EXPECT_GE(model->FindNode("*", -1, false), 0);
        EXPECT_EQ(model->GetAnimationEnd(0), 1.5f);
    }
}

} // namespace

// Every link Init hands a manager, each left out in turn: the start stops at Init with a fatal error that
// names it, instead of a manager answering as a game without that part.
TEST_F(GameInitTest, AStartWithALinkLeftOutStopsAtInitNamingTheLink) {
    const std::pair<const char*, const char*> links[] = {
        {"battlefield", "player link"},
        {"battlefield", "kill line sink"},
        {"MissionManager", "battlefield"},
        {"MissionManager", "players"},
        {"MissionManager", "screens"},
        {"PlayerManager", "gunfire"},
        {"PlayerManager", "HUD"},
        {"PlayerManager", "air support"},
        {"BulletManager", "player target"},
        {"BulletManager", "infantry target"},
        {"BulletManager", "airplane target"},
        {"BulletManager", "boat target"},
        {"BulletManager", "tank target"},
        {"InfantryManager", "mission link"},
        {"InfantryManager", "type database"},
        {"AirplaneManager", "mission link"},
        {"AirplaneManager", "type database"},
        {"BoatManager", "mission link"},
        {"BoatManager", "type database"},
        {"BoatManager", "cargo link"},
        {"BoatManager", "air link"},
        {"TankManager", "mission link"},
        {"TankManager", "type database"},
        {"TankManager", "landing craft link"},
        {"Hud", "players"},
        {"Hud", "links"},
        {"front end", "links"},
        {"NewspaperSplash", "screens"},
        {"WarMapScreen", "screens"},
        {"EffectManager", "mission link"},
    };
    for (const auto& [owner, link] : links) {
        SCOPED_TRACE(std::string(owner) + ": " + link);
        game->LeaveLinkOut(owner, link);
        EXPECT_EQ(Init({}), std::string("Game::Init: ") + owner + ": " + link + " not set");
        // The next start begins from a new game object, as a new run of the program would.
        game->Shutdown();
        game.reset();
        game = MakeGame();
        g_game = game.get();
        g_engine = game.get();
        ASSERT_TRUE(game->PreInit());
    }
}
