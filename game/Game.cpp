// The game object: pre-initialisation, initialisation, update and shutdown.
#include "game/Game.h"

#include "engine/DialogueManager.h"
#include "engine/IniErrors.h"
#include "engine/Log.h"
#include "engine/NetSession.h"
#include "engine/Shell.h"
#include "engine/TypeDatabase.h"
#include "platform/Clock.h"

#include <cstdlib>
#include <ctime>

Game* g_game = nullptr;

Game::Game() = default;

Game::~Game() = default;

bool Game::PreInit() {
    if (!Engine::Init())
        return false;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_initPending = true;
    return true;
}

bool Game::Init() {
    if (!m_initPending)
        return true;
    m_initPending = false;
    uint32_t t0 = platform::TimeGetTime();
    // The network session comes first: it delivers received messages before the other managers update.
    AddChild(new NetSession);
    m_typeDatabase = new TypeDatabase;
    m_typeDatabase->LoadAll();
    m_dialogueManager = new DialogueManager;
    // The children in update order: the dialogue comes before the type database.
    AddChild(m_dialogueManager);
    AddChild(m_typeDatabase);
    // Any data error found while setting up stops the program here, with the report shown.
    CheckIniErrors();
    ResetFrameClock();
    Log("Load time = %f secs", static_cast<double>(platform::TimeGetTime() - t0) * 0.001);
    return true;
}

void Game::Shutdown() {
    Engine::Shutdown();
}

void Game::OnKey(int key, bool down) {
    Engine::OnKey(key, down);
}

void Game::OnChar(int character) {
    Engine::OnChar(character);
}

void Game::Update(float dt) {
    Engine::Update(dt);
}

namespace {
Engine* CreateGame() {
    g_game = new Game;
    return g_game;
}

bool PreInitGame() {
    return g_game && g_game->PreInit();
}

void GameDestroyed() {
    g_game = nullptr;
}
} // namespace

const GameFactory& GetGameFactory() {
    static const GameFactory factory{CreateGame, PreInitGame, GameDestroyed};
    return factory;
}
