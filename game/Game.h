// Game: the class of the one game object g_game. It derives from Engine and owns, as members and as
// children in the scene tree, the managers of the battlefield and the front end. Built in three steps:
// constructed by the shell, PreInit on the first frame (fonts and message lines, so the loading line can
// show), Init on the second frame (every manager, all definitions, the command line's first screen); from
// then on Update runs once per frame through Engine::Frame.
//
// Children, which is also the update order: the engine's managers, then network session, ocean, dialogue
// manager, fly camera, sky, missions, HUD, UI manager, newspaper, type database, bullets, players, paths,
// infantry, boats, tanks, airplanes, effects, war map. Init hands each family its links in one wiring step
// and stops with a fatal error when a manager lacks one. In the model viewer (ModelViewer) the viewer follows
// the fly camera and the menus are not made; the managers the viewer does not show are made but never added
// to the tree, and Shutdown deletes them.
#pragma once

#include "engine/core/Engine.h"
#include "game/CommandLine.h"

#include <cstdint>
#include <string>

class AirplaneManager;
class BulletManager;
class DialogueManager;
class EffectManager;
class FlyCamera;
class InfantryManager;
class Hud;
class MissionManager;
class ModelViewer;
class NetSession;
class BoatManager;
class NewspaperSplash;
class PathManager;
class PlayerManager;
class Ocean;
class Sky;
class TankManager;
class TextObject;
class TypeDatabase;
class StagingDialog;
class UIManager;
class WarMapScreen;
struct NetMessage;

class Game : public Engine {
public:
    Game();
    ~Game() override;

    // First-frame set-up; false only when Engine::Init fails.
    bool PreInit();
    // Second-frame set-up; does its work once (while the init is pending) and returns true. Failures are
    // fatal.
    bool Init() override;
    // Cancels the mission, deletes the managers Init never added, then the whole tree (the viewer with its
    // model among it); every manager pointer is null afterwards.
    void Shutdown() override;

    void OnKey(int key, bool down) override;
    void OnChar(int character) override;
    void Update(float dt) override;
    // The core band 0x0000-0x00FF and the session's system messages.
    void HandleNetMessage(NetMessage* message) override;

    // Message line 0 (top: status and screenshot lines), 1 (centre: loading and mission lines) or 2 (font 2,
    // placed by its users), for the caller to set its text. With a fade time above 0 the line fades from
    // alpha 255 to 0 between that time and half a second later on the real-time clock; otherwise any fade
    // is cancelled and the line stays at full alpha. Null for another line number or before PreInit.
    TextObject* GetMessageText(int line, float fadeSeconds);

    // Switches between the battlefield and the campaign war map; province below 0 shows the map's
    // introduction. On: the battlefield's managers switched off, the map on through the fly camera; off:
    // the battlefield back.
    void SetWarMapMode(bool on, int province);
    // True while the war map is shown; false while the program has no war map.
    bool IsWarMapActive() const;
    // The newspaper page after a won province and the campaign war map; made by Init outside the viewer,
    // null before and in the viewer.
    NewspaperSplash* GetNewspaper() const { return m_newspaper; }
    WarMapScreen* GetWarMap() const { return m_warMap; }
    // Ocean::SurfaceHeight at (x, y), without the surface kind; 0 without an ocean.
    float GetTerrainHeight(float x, float y) const;
    // Loads the current [Model %d] section of "Viewer.ini" in the viewer (ModelViewer::LoadModel); nothing
    // outside the viewer.
    void LoadViewerModel();

    bool IsInitPending() const { return m_initPending; }
    // Leaves one link of Init's wiring unhanded ("BoatManager", "cargo link"): the tests' way to see that
    // a start missing a link stops at Init with a fatal error naming it.
    void LeaveLinkOut(const char* owner, const char* link);
    // The choice the command line made in Init.
    const CommandLine& GetCommandLine() const { return m_commandLine; }
    // Every definition record; made and loaded by Init.
    TypeDatabase* GetTypeDatabase() const { return m_typeDatabase; }
    // The radio dialogue; made by Init in every mode.
    DialogueManager* GetDialogueManager() const { return m_dialogueManager; }
    // Every projectile in flight; made and initialised by Init in every mode (the viewer never adds it to
    // the tree).
    BulletManager* GetBulletManager() const { return m_bulletManager; }
    // The menu screens; made by Init outside the viewer, null before and in the viewer.
    UIManager* GetUIManager() const { return m_uiManager; }
    // The heads-up display; made by Init outside the viewer (not shown), null before and in the viewer.
    Hud* GetHud() const { return m_hud; }
    // The lobby screen while it exists (it sets and clears itself).
    StagingDialog* GetStagingDialog() const { return m_stagingDialog; }
    void SetStagingDialog(StagingDialog* dialog) { m_stagingDialog = dialog; }
    // The missions; made and loaded by Init in every mode (the viewer never adds it to the tree).
    MissionManager* GetMissionManager() const { return m_missionManager; }
    // Every AI unit's path and the level's obstacles; made by Init outside the viewer, null before and in
    // the viewer.
    PathManager* GetPathManager() const { return m_pathManager; }
    // The soldiers; made and registered by Init in every mode (the viewer never adds it to the tree).
    InfantryManager* GetInfantryManager() const { return m_infantryManager; }
    BoatManager* GetBoatManager() const { return m_boatManager; }
    // The level and the sky; made by Init in every mode (the viewer hides the level, and the sky unless it
    // runs from "Viewer.ini").
    Ocean* GetOcean() const { return m_ocean; }
    Sky* GetSky() const { return m_sky; }
    // Effects, single sounds, creaks, ripples and the ambient sounds; made by Init outside the viewer, null
    // before and in the viewer.
    EffectManager* GetEffectManager() const { return m_effectManager; }
    // The tanks; made by Init in every mode (the viewer never adds it to the tree).
    TankManager* GetTankManager() const { return m_tankManager; }
    // Every airplane of the mission; made by Init in every mode (the viewer never adds it to the tree, and
    // Shutdown deletes it).
    AirplaneManager* GetAirplaneManager() const { return m_airplaneManager; }
    // The model viewer: made by Init when the command line starts it, null otherwise.
    ModelViewer* GetModelViewer() const { return m_modelViewer; }
    // True once the viewer shows a model.
    bool IsViewerMode() const;
    // The free camera: the viewer's, and the war map's.
    FlyCamera* GetFlyCamera() const { return m_flyCamera; }
    // The players, their seats, guns and scores; made by Init in every mode (the viewer never adds it to the
    // tree), before the type database.
    PlayerManager* GetPlayerManager() const { return m_playerManager; }

protected:
    // Deletes the managers Init made but did not add to the tree (the viewer's type database, and any made
    // before a set-up step stopped).
    void DeleteUnaddedManagers();
    // Makes the sky on preset 0 and adds it to the tree.
    void AddSky();
    // Init's steps that register the definition kinds and hand each family its links, in Init's order.
    void RegisterDefinitionKinds();
    void WireMissions();
    void WirePlayers();
    void WireInfantry();
    void WireAirplanes();
    void WireBoats();
    void WireTanks();
    void WireScreens();
    void WireEffects();
    // A fatal error naming the first link a manager needs and was not handed (a normal start only: the
    // viewer updates none of the managers).
    void CheckLinks() const;
    // False for the link a test left out.
    bool Hands(const char* owner, const char* link) const;

    bool m_initPending = false;
    CommandLine m_commandLine;
    TypeDatabase* m_typeDatabase = nullptr;
    DialogueManager* m_dialogueManager = nullptr;
    BulletManager* m_bulletManager = nullptr;
    UIManager* m_uiManager = nullptr;
    Hud* m_hud = nullptr;
    StagingDialog* m_stagingDialog = nullptr;
    MissionManager* m_missionManager = nullptr;
    PathManager* m_pathManager = nullptr;
    InfantryManager* m_infantryManager = nullptr;
    BoatManager* m_boatManager = nullptr;
    Ocean* m_ocean = nullptr;
    Sky* m_sky = nullptr;
    EffectManager* m_effectManager = nullptr;
    TankManager* m_tankManager = nullptr;
    AirplaneManager* m_airplaneManager = nullptr;
    FlyCamera* m_flyCamera = nullptr;
    PlayerManager* m_playerManager = nullptr;
    ModelViewer* m_modelViewer = nullptr;
    NewspaperSplash* m_newspaper = nullptr;
    WarMapScreen* m_warMap = nullptr;
    TextObject* m_messageLines[3] = {};
    std::string m_linkLeftOut;
};

// The one game object: made by the shell's Init, deleted by its Cleanup; null before and after.
extern Game* g_game;

// The address given to -Join, kept for the connection screen; set by Game::Init, empty otherwise.
extern char g_joinAddress[kJoinAddressSize];

// True when the network session is neither host nor client (also when there is no session).
bool IsSinglePlayerSession();

// The text of a HUD-text message (0x0002): the bytes from offset 6 up to the terminator or the end of the
// message, whichever comes first. False when the message has no text bytes at all.
bool ReadHudText(const NetMessage& message, std::string& text);
// The new time scale of a time-scale message (0x0001): true only for a message of exactly 10 bytes whose
// value is finite and within [0, 8].
bool ReadTimeScale(const NetMessage& message, float& scale);

// How korvane's main() hands the game object to the shell.
struct GameFactory;
const GameFactory& GetGameFactory();
