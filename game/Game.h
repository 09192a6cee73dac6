// Game: the class of the one game object g_game. It derives from Engine and owns, as members and as
// children in the scene tree, the managers of the battlefield and the front end. Built in three steps:
// constructed by the shell, PreInit on the first frame, Init on the second frame.
#pragma once

#include "engine/Engine.h"

class DialogueManager;
class TypeDatabase;

class Game : public Engine {
public:
    Game();
    ~Game() override;

    // First-frame set-up; false only when Engine::Init fails.
    bool PreInit();
    // Second-frame set-up; does its work once (while the init is pending) and returns true.
    bool Init() override;
    void Shutdown() override;

    void OnKey(int key, bool down) override;
    void OnChar(int character) override;
    void Update(float dt) override;

    bool IsInitPending() const { return m_initPending; }
    // Every definition record; made and loaded by Init, deleted with the children at shutdown.
    TypeDatabase* GetTypeDatabase() const { return m_typeDatabase; }
    // The radio dialogue; made by Init in every mode, deleted with the children at shutdown.
    DialogueManager* GetDialogueManager() const { return m_dialogueManager; }

protected:
    bool m_initPending = false;
    TypeDatabase* m_typeDatabase = nullptr;
    DialogueManager* m_dialogueManager = nullptr;
};

// The one game object: made by the shell's Init, deleted by its Cleanup; null before and after.
extern Game* g_game;

// How korvane's main() hands the game object to the shell.
struct GameFactory;
const GameFactory& GetGameFactory();
