// Game: the class of the one game object g_game. It derives from Engine and owns, as members and as
// children in the scene tree, the managers of the battlefield and the front end. Built in three steps:
// constructed by the shell, PreInit on the first frame (fonts and message lines, so the loading line can
// show), Init on the second frame (every manager, all definitions, the command line's first screen); from
// then on Update runs once per frame through Engine::Frame.
//
// Children, which is also the update order: the engine's managers, then network session, ocean, dialogue
// manager, fly camera, sky, missions, HUD, UI manager, newspaper, type database, bullets, players, paths,
// infantry, boats, tanks, airplanes, effects, war map. A manager whose class the program does not have yet
// is skipped at its place. In the model viewer the managers the viewer does not show are made but never
// added to the tree; Shutdown deletes them.
#pragma once

#include "engine/core/Engine.h"
#include "game/CommandLine.h"

#include <cstdint>
#include <string>

class ChaseCam;
class FlyCamera;
class GridLines;
class ModelInstance;
class TextObject;
class DialogueManager;
class IniFile;
class Model;
class NetSession;
class PathManager;
class TypeDatabase;
class UIManager;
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
    // Cancels the mission, deletes the managers the viewer never added, then the whole tree, then releases
    // the viewer model.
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
    // introduction. On makes the fly camera current; the battlefield's managers and the map itself take
    // part once the program has them.
    void SetWarMapMode(bool on, int province);
    // True while the war map is shown; false while the program has no war map.
    bool IsWarMapActive() const;
    // The sea surface height at (x, y); 0 while there is no active ocean.
    float GetTerrainHeight(float x, float y) const;
    // Loads the current [Model %d] section of "Viewer.ini" (the nearest existing one at or below the current
    // number), its chase node and animations, and shows it through a new looping instance.
    void LoadViewerModel();

    bool IsInitPending() const { return m_initPending; }
    // The choice the command line made in Init.
    const CommandLine& GetCommandLine() const { return m_commandLine; }
    // Every definition record; made and loaded by Init.
    TypeDatabase* GetTypeDatabase() const { return m_typeDatabase; }
    // The radio dialogue; made by Init in every mode.
    DialogueManager* GetDialogueManager() const { return m_dialogueManager; }
    // The menu screens; made by Init outside the viewer, null before and in the viewer.
    UIManager* GetUIManager() const { return m_uiManager; }
    // Every AI unit's path and the level's obstacles; made by Init outside the viewer, null before and in
    // the viewer.
    PathManager* GetPathManager() const { return m_pathManager; }
    // Viewer state: the model shown (null outside the viewer, the test for viewer mode), its section number
    // minus 1 in "Viewer.ini", the node the chase camera follows.
    Model* GetViewerModel() const { return m_viewerModel; }
    bool IsViewerMode() const { return m_viewerModel != nullptr; }
    int GetViewerModelNumber() const { return m_viewerModelNumber; }
    void SetViewerModelNumber(int number) { m_viewerModelNumber = number; }
    int GetChaseNode() const { return m_chaseNode; }
    ModelInstance* GetViewerInstance() const { return m_viewerInstance; }
    TextObject* GetViewerStatusText() const { return m_viewerStatusText; }
    TextObject* GetViewerHelpText() const { return m_viewerHelpText; }
    FlyCamera* GetFlyCamera() const { return m_flyCamera; }
    GridLines* GetGrid() const { return m_grid; }
    // The viewer's chase camera (from "Viewer.ini" with a [ChaseCam] category); null otherwise.
    ChaseCam* GetChaseCam() const { return m_chaseCam; }
    // "Viewer.ini" while the viewer runs from it (the game keeps it).
    IniFile* GetViewerSettings() const { return m_viewerSettings; }
    void SetViewerSettings(IniFile* settings) { m_viewerSettings = settings; }

protected:
    void SetUpViewerFromCommandLine();
    void SetUpViewerFromFile();
    void DeleteUnaddedManagers();
    TextObject* CreateViewerText(int red, int green, int blue, float y, bool visible);
    void UpdateViewer(float dt);

    bool m_initPending = false;
    CommandLine m_commandLine;
    IniFile* m_viewerSettings = nullptr;
    int m_viewerModelNumber = 0;
    int m_chaseNode = 0;
    Model* m_viewerModel = nullptr;
    TypeDatabase* m_typeDatabase = nullptr;
    DialogueManager* m_dialogueManager = nullptr;
    UIManager* m_uiManager = nullptr;
    PathManager* m_pathManager = nullptr;
    ChaseCam* m_chaseCam = nullptr;
    FlyCamera* m_flyCamera = nullptr;
    GridLines* m_grid = nullptr;
    ModelInstance* m_viewerInstance = nullptr;
    TextObject* m_viewerStatusText = nullptr;
    TextObject* m_viewerHelpText = nullptr;
    TextObject* m_messageLines[3] = {};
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
