// The front end's shared state: the globals the screens and the mission flow read, the links to the
// managers the screens drive, and the factory that makes the UI manager's dialogs.
#pragma once

// g_selectedMission and g_campaignMissionPending.
#include "game/missions/MissionSelection.h"

class DialogueManager;
class FrontEndPlayers;
class Hud;
class MissionManager;
class UIDialog;
class UIManager;

constexpr int kFrontEndNameSize = 24;
constexpr int kFrontEndScreenSize = 64;
constexpr int kErrorLineSize = 256;

// The current player name ("Username").
extern char g_playerName[kFrontEndNameSize];
// The dialog Options returns to: "MainMenu" or "IngameMenu".
extern char g_optionsReturnDialog[kFrontEndScreenSize];
// Set by the network screens before they open ErrorMsg: where its OK leads, and the two lines it shows.
extern char g_errorReturnDialog[kFrontEndScreenSize];
extern char g_errorLine1[kErrorLineSize];
extern char g_errorLine2[kErrorLineSize];
// The profile DeleteChar asks about.
extern char g_deleteName[kFrontEndNameSize];

// What the screens drive; a null member answers as a game without it.
struct FrontEndLinks {
    MissionManager* missions = nullptr;
    Hud* hud = nullptr;
    FrontEndPlayers* players = nullptr;
    // Shows the campaign war map's introduction; false when the game has none (LevelSelect opens instead).
    bool (*showWarMapIntro)() = nullptr;
};
void SetFrontEndLinks(const FrontEndLinks& links);
const FrontEndLinks& GetFrontEndLinks();
// The links' player manager, or the stand-in for a game without one.
FrontEndPlayers& GetFrontEndPlayers();

// Leaves the networked game (nothing without a session).
void FrontEndLeaveSession();

// The UI manager's dialog factory: the screens of the front end by name, a plain dialog for the others.
UIDialog* CreateFrontEndDialog(UIManager* manager, const char* name);
