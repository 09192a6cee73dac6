// The game object: pre-initialisation, initialisation in the fixed order of the managers, the command
// line's first screen, update, input, the core network messages and shutdown.
#include "game/Game.h"

#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/EffectKinds.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/environment/Sky.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "engine/core/FatalError.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "engine/render/FlyCamera.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/DialogueManager.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/ModelViewer.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/PlayerManagerFrontEnd.h"
#include "game/hud/Hud.h"
#include "game/hud/HudScreens.h"
#include "game/hud/PlayerManagerHud.h"
#include "game/missions/GameBoatCargo.h"
#include "game/missions/GameMissionBattlefield.h"
#include "game/missions/GameMissionScreens.h"
#include "game/missions/MissionManager.h"
#include "game/newspaper/NewspaperSplash.h"
#include "game/player/GameAirSupport.h"
#include "game/player/GameGunfire.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerManager.h"
#include "game/warmap/WarMapScreen.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Random.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

Game* g_game = nullptr;

namespace {
// The battlefield's managers as the missions reach them; lives for the whole run.
GameMissionBattlefield s_missionBattlefield;
// The landing craft's troops and tanks; lives for the whole run.
GameBoatCargo s_boatCargo;
// The player's shots as the bullet manager flies them; lives for the whole run.
GameGunfire s_gunfire;
// The player's special attacks through the airplane manager; lives for the whole run.
GameAirSupport s_airSupport;
// The screens the missions, the newspaper and the war map show and fade through.
HudScreens s_missionScreens;
// The HUD and the menu screens reading the player manager, and the player manager telling the HUD.
PlayerManagerHudPlayers s_hudPlayers;
HudPlayerLink s_hudPlayerLink;
PlayerManagerFrontEnd s_frontEndPlayers;
// What the HUD asks of the game.
HudLinks MakeHudLinks() {
    HudLinks links;
    links.isNetworked = [] { return !IsSinglePlayerSession(); };
    links.isDialogShown = [] {
        return g_game && g_game->GetUIManager() && g_game->GetUIManager()->GetActiveDialog();
    };
    links.isWarMapActive = [] { return g_game && g_game->IsWarMapActive(); };
    links.finishMission = [] {
        return g_game && g_game->GetMissionManager() && g_game->GetMissionManager()->FinishMissionNow();
    };
    return links;
}
} // namespace
char g_joinAddress[kJoinAddressSize] = "";

namespace {
// The shell's way to the message lines (screenshot lines).
void SetGameMessageLine(int line, const char* text, float fadeSeconds) {
    if (TextObject* message = g_game ? g_game->GetMessageText(line, fadeSeconds) : nullptr)
        message->SetText(text);
}

constexpr int kMsgNull = 0x0000;
constexpr int kMsgTimeScale = 0x0001;
constexpr int kMsgHudText = 0x0002;

// A message line of the HUD.
void PrintHudLine(Hud* hud, const char* text) {
    if (TextObject* line = hud->AddMessage()) {
        line->SetText(text);
        line->Refresh();
    }
}
constexpr int kTimeScaleMessageSize = 10;
constexpr float kMaxTimeScale = 8.0f;
constexpr int kEscape = 27;
} // namespace

Game::Game() = default;

Game::~Game() = default;

// The manager pointers start null (their initialisers) and Shutdown nulls them again, so PreInit finds
// them null.
bool Game::PreInit() {
    SetUIActive(false);
    if (!Engine::Init())
        return false;
    // Every run draws its own sequence: the seed is the wall-clock second the run started in.
    const unsigned seed = static_cast<unsigned>(std::time(nullptr));
    platform::GameSeed(seed);
    Log("Random seed = %u", seed);
    if (TextManager* text = GetTextManager()) {
        text->AddFont("TypewriterFont.tga", g_typewriterFontGlyphs, nullptr);
        text->AddFont("ArialBlackFont.tga", g_arialBlackFontGlyphs, g_arialBlackFontKerning);
        text->AddFont("ArialSmallFont.tga", g_arialSmallFontGlyphs, g_arialSmallFontKerning);
    }
    const float centreX = static_cast<float>(g_screenWidth) * 0.5f;
    const float lineY[2] = {15.0f, static_cast<float>(g_screenHeight) * 0.5f};
    for (int i = 0; i < 2; ++i) {
        TextObject* line = CreateText(1, 128);
        if (!line)
            continue;
        line->SetColor(255, 255, 255, 255);
        line->SetShadowColor(0, 0, 0, 255);
        line->shadow = true;
        line->centred = true;
        line->x = centreX;
        line->y = lineY[i];
        line->depth = 998.0f;
        line->visible = true;
        line->Refresh();
        m_messageLines[i] = line;
    }
    if (TextObject* line = CreateText(2, 128)) {
        line->SetColor(255, 255, 255, 178);
        m_messageLines[2] = line;
    }
    g_setMessageLine = SetGameMessageLine;
    m_initPending = true;
    if (TextObject* loading = GetMessageText(1, 4.0f))
        loading->SetText(GetGameText(GameTextId::kLoading));
    return true;
}

TextObject* Game::GetMessageText(int line, float fadeSeconds) {
    if (line < 0 || line > 2 || !m_messageLines[line])
        return nullptr;
    TextObject* text = m_messageLines[line];
    if (fadeSeconds > 0.0f) {
        text->FadeAlpha(fadeSeconds, fadeSeconds + 0.5f, 255, 0);
    } else {
        text->FadeAlpha(-1.0f, -1.0f, 255, 255);
        text->SetAlpha(255);
    }
    return text;
}

// The sky on preset 0 with its first cloud layer, as every start shows it until a mission sets its own.
void Game::AddSky() {
    m_sky = new Sky;
    m_sky->Load(0, 1);
    AddChild(m_sky);
}

// The wiring of each family, in the order Init makes them. Every link goes through Hands, so that a test
// can leave one out and see CheckLinks stop the start.
bool Game::Hands(const char* owner, const char* link) const {
    return m_linkLeftOut != std::string(owner) + ": " + link;
}

void Game::LeaveLinkOut(const char* owner, const char* link) {
    m_linkLeftOut = std::string(owner) + ": " + link;
}

// The definition kinds, registered before LoadAll reads the files.
void Game::RegisterDefinitionKinds() {
    RegisterBulletKinds(*m_typeDatabase);
    RegisterEffectKinds(*m_typeDatabase);
    RegisterGunKind(*m_typeDatabase);
    RegisterBoatKinds(*m_typeDatabase);
    RegisterTankKind(*m_typeDatabase);
    RegisterAirplaneKinds(*m_typeDatabase);
    m_typeDatabase->RegisterKind(InfantryInfo::kCategory, InfantryInfo::Create);
}

void Game::WireMissions() {
    if (Hands("MissionManager", "battlefield"))
        m_missionManager->SetBattlefield(&s_missionBattlefield);
    if (Hands("MissionManager", "players"))
        m_missionManager->SetPlayers(m_playerManager);
    if (Hands("MissionManager", "screens"))
        m_missionManager->SetScreens(&s_missionScreens);
}

void Game::WirePlayers() {
    if (Hands("BulletManager", "player target"))
        m_bulletManager->SetTarget(kTargetPlayer, m_playerManager);
}

void Game::WireInfantry() {
    if (Hands("InfantryManager", "mission link"))
        m_infantryManager->SetMissionLink(m_missionManager);
    if (Hands("InfantryManager", "type database"))
        m_infantryManager->SetTypeDatabase(m_typeDatabase);
    if (Hands("BulletManager", "infantry target"))
        m_bulletManager->SetTarget(kTargetInfantry, m_infantryManager);
}

void Game::WireAirplanes() {
    if (Hands("AirplaneManager", "type database"))
        m_airplaneManager->SetTypeDatabase(m_typeDatabase);
    if (Hands("AirplaneManager", "mission link"))
        m_airplaneManager->SetMissionLink(m_missionManager);
    if (Hands("BulletManager", "airplane target"))
        m_bulletManager->SetTarget(kTargetAirplanes, m_airplaneManager);
    // The player's special attacks are flown by the airplane manager.
    if (Hands("PlayerManager", "air support"))
        m_playerManager->SetAirSupport(&s_airSupport);
}

void Game::WireBoats() {
    if (Hands("BoatManager", "mission link"))
        m_boatManager->SetMissionLink(m_missionManager);
    if (Hands("BoatManager", "type database"))
        m_boatManager->SetTypeDatabase(m_typeDatabase);
    if (Hands("BulletManager", "boat target"))
        m_bulletManager->SetTarget(kTargetBoats, m_boatManager);
    if (Hands("BoatManager", "cargo link"))
        m_boatManager->SetCargoLink(&s_boatCargo);
    // The carriers' planes and the anti-aircraft guns' targets are the airplane manager's.
    if (Hands("BoatManager", "air link"))
        m_boatManager->SetAirLink(m_airplaneManager);
}

void Game::WireTanks() {
    if (Hands("TankManager", "mission link"))
        m_tankManager->SetMissionLink(m_missionManager);
    if (Hands("TankManager", "type database"))
        m_tankManager->SetTypeDatabase(m_typeDatabase);
    if (Hands("TankManager", "landing craft link"))
        m_tankManager->SetLandingCraftLink(m_boatManager);
    if (Hands("BulletManager", "tank target"))
        m_bulletManager->SetTarget(kTargetTanks, m_tankManager);
}

// The HUD, the menu screens, the newspaper and the war map, and what they read of the players.
void Game::WireScreens() {
    s_hudPlayers.SetPlayerManager(m_playerManager);
    s_hudPlayerLink.SetHud(m_hud);
    if (Hands("PlayerManager", "HUD"))
        m_playerManager->SetHud(&s_hudPlayerLink);
    s_frontEndPlayers.SetPlayerManager(m_playerManager);
    s_missionScreens.SetHud(m_hud);
    if (Hands("battlefield", "kill line sink")) {
        SetKillLineSink([this](const char* text) {
            if (!m_hud)
                return;
            if (TextObject* line = m_hud->AddMessage())
                line->SetText(text);
        });
    }
    FrontEndLinks links;
    links.missions = m_missionManager;
    links.hud = m_hud;
    links.players = &s_frontEndPlayers;
    // A new profile's OK shows the campaign's introduction on the war map, which opens the level list.
    links.showWarMapIntro = [] {
        if (!g_game || !g_game->GetWarMap())
            return false;
        g_game->SetWarMapMode(true, -1);
        return true;
    };
    if (Hands("front end", "links"))
        SetFrontEndLinks(links);
    if (Hands("NewspaperSplash", "screens"))
        m_newspaper->SetScreens(&s_missionScreens);
    if (Hands("WarMapScreen", "screens"))
        m_warMap->SetScreens(&s_missionScreens);
}

void Game::WireEffects() {
    if (Hands("EffectManager", "mission link"))
        m_effectManager->SetMissionLink(m_missionManager);
}

// A manager left without a link would answer as a game without that part (a kill-all wave that ends at
// once, shots that hit nothing): a start that missed one stops here, naming it.
void Game::CheckLinks() const {
    const FrontEndLinks& frontEnd = GetFrontEndLinks();
    const std::pair<const char*, const char*> owners[] = {
        {"battlefield", GetPlayerLink() ? HasKillLineSink() ? nullptr : "kill line sink" : "player link"},
        {"MissionManager", m_missionManager->MissingLink()},
        {"PlayerManager", m_playerManager->MissingLink()},
        {"BulletManager", m_bulletManager->MissingLink()},
        {"InfantryManager", m_infantryManager->MissingLink()},
        {"AirplaneManager", m_airplaneManager->MissingLink()},
        {"BoatManager", m_boatManager->MissingLink()},
        {"TankManager", m_tankManager->MissingLink()},
        {"Hud", m_hud->MissingLink()},
        {"front end", frontEnd.missions && frontEnd.hud && frontEnd.players && frontEnd.showWarMapIntro
                          ? nullptr
                          : "links"},
        {"NewspaperSplash", m_newspaper->MissingLink()},
        {"WarMapScreen", m_warMap->MissingLink()},
        {"EffectManager", m_effectManager->MissingLink()},
    };
    for (const auto& [owner, missing] : owners) {
        if (missing)
            FatalError("Game::Init: %s: %s not set", owner, missing);
    }
}

bool Game::Init() {
    if (!m_initPending)
        return true;
    m_initPending = false;
    uint32_t t0 = platform::TimeGetTime();
    // A save killed midway leaves its temporary file beside the saved players or the derived-data cache.
    for (const char* folder : {"Saved", "."})
        if (int removed = platform::RemoveStaleTemporaryFiles(platform::ResolvePath(folder)))
            Log("Removed %d temporary file(s) of an unfinished save in %s", removed, folder);

    // The network session comes first: it delivers received messages before the other managers update.
    NetSession* session = new NetSession;
    AddChild(session);
    session->AddListener(this, 0xFF00, 0, true);
    int checksumFiles = 0, checksumBytes = 0;
    uint32_t checksum = 0;
    session->ComputeFileChecksum(&checksumFiles, &checksum, &checksumBytes);

    m_ocean = new Ocean;
    AddChild(m_ocean);

    // The players come before the definitions: their scoring groups are looked up while the units load.
    m_playerManager = new PlayerManager;
    if (Hands("battlefield", "player link"))
        SetPlayerLink(m_playerManager);

    m_typeDatabase = new TypeDatabase;
    RegisterDefinitionKinds();
    m_typeDatabase->LoadAll();
    m_dialogueManager = new DialogueManager;
    m_bulletManager = new BulletManager(IsSinglePlayerSession);
    m_bulletManager->Init(*m_typeDatabase);
    m_missionManager = new MissionManager;
    WireMissions();
    m_missionManager->Load();
    // The start position stands 120 above the surface at the centre of the island.
    m_playerManager->Init(Hands("PlayerManager", "gunfire") ? &s_gunfire : nullptr,
                          platform::Vec3{0.0f, 0.0f, GetTerrainHeight(0.0f, 0.0f) + 120.0f});
    WirePlayers();
    SetCamera(m_playerManager);
    // The unit managers: made in the viewer too, where they never join the tree.
    m_infantryManager = new InfantryManager;
    m_infantryManager->RegisterNetHandler();
    WireInfantry();
    m_airplaneManager = new AirplaneManager;
    m_airplaneManager->RegisterNetHandler();
    WireAirplanes();
    m_boatManager = new BoatManager;
    m_boatManager->Init();
    WireBoats();
    m_tankManager = new TankManager;
    m_tankManager->RegisterNetHandler();
    WireTanks();
    AddChild(m_dialogueManager);

    m_flyCamera = new FlyCamera;
    m_flyCamera->SetPose(0.0f, -2000.0f, 2000.0f);
    AddChild(m_flyCamera);

    m_commandLine = ParseCommandLine(g_argc, g_argv, FileExists("Viewer.ini"));
    if (m_commandLine.mode == StartMode::kRefused && m_commandLine.viewerRefusal)
        FatalError("%s", m_commandLine.refusal.c_str());
    if (m_commandLine.mode == StartMode::kViewer || m_commandLine.mode == StartMode::kViewerFromFile) {
        // The viewer joins the tree once its set-up went through; until then Shutdown deletes it.
        m_modelViewer = new ModelViewer(*this);
        if (m_commandLine.mode == StartMode::kViewer)
            m_modelViewer->SetUpFromCommandLine(m_commandLine.model, m_commandLine.animations);
        else
            m_modelViewer->SetUpFromFile();
        AddChild(m_modelViewer);
        SetCamera(m_modelViewer->GetViewCamera());
        AddSky();
        m_modelViewer->AddGrid(m_commandLine.mode == StartMode::kViewer);
        // The viewer shows no level; the sky only when it runs from "Viewer.ini".
        m_ocean->SetActive(false);
        if (m_commandLine.mode == StartMode::kViewer)
            m_sky->SetActive(false);
        // The viewer examines no data-error report and opens no screen.
        Log("Load time = %f secs", static_cast<double>(platform::TimeGetTime() - t0) * 0.001);
        return true;
    }
    AddSky();

    // The HUD starts hidden; a mission or the battlefield view shows it.
    m_hud = new Hud(Hands("Hud", "players") ? &s_hudPlayers : nullptr,
                    Hands("Hud", "links") ? MakeHudLinks() : HudLinks{});
    m_hud->SetShown(false);
    m_newspaper = new NewspaperSplash;
    m_newspaper->SetActive(false);
    m_uiManager = new UIManager(IsSinglePlayerSession, CreateFrontEndDialog);
    m_effectManager = new EffectManager;
    m_effectManager->Init(*m_typeDatabase);
    m_pathManager = new PathManager;
    m_pathManager->SetupObstacles();
    m_warMap = new WarMapScreen;
    m_warMap->SetActive(false);
    WireScreens();
    WireEffects();
    CheckLinks();
    AddChild(m_missionManager);
    AddChild(m_hud);
    AddChild(m_uiManager);
    AddChild(m_newspaper);
    AddChild(m_typeDatabase);
    AddChild(m_bulletManager);
    AddChild(m_playerManager);
    AddChild(m_pathManager);
    AddChild(m_infantryManager);
    AddChild(m_boatManager);
    AddChild(m_tankManager);
    AddChild(m_airplaneManager);
    AddChild(m_effectManager);
    AddChild(m_warMap);
    CheckIniErrors();
    ResetFrameClock();
    switch (m_commandLine.mode) {
    case StartMode::kHost: {
        session->SetPlayerName(m_commandLine.playerName.c_str());
        session->SetSessionName(m_commandLine.playerName.c_str());
        ErrorResult result = session->Host(NetSession::kTcpIpPort);
        if (result.Failed())
            FatalError("Unable to Host: '%s'", result.text.c_str());
        session->SetAccepting(true);
        m_uiManager->ActivateDialog("Staging", false);
        break;
    }
    case StartMode::kJoin: {
        session->SetPlayerName(m_commandLine.playerName.c_str());
        std::snprintf(g_joinAddress, sizeof g_joinAddress, "%s", m_commandLine.address.c_str());
        ErrorResult result = session->Connect(g_joinAddress, NetSession::kTcpIpPort);
        if (result.Failed())
            FatalError(GetGameText(GameTextId::kJoinFailed), g_joinAddress, result.text.c_str());
        m_uiManager->ActivateDialog("Connecting", false);
        break;
    }
    case StartMode::kRefused:
        FatalError("%s", m_commandLine.refusal.c_str());
    case StartMode::kMainMenu:
        m_uiManager->ActivateDialog("MainMenu", true);
        break;
    default:
        break;
    }
    if (TextureManager* textures = GetTextureManager())
        textures->LogTextures();
    Log("Load time = %f secs", static_cast<double>(platform::TimeGetTime() - t0) * 0.001);
    return true;
}

void Game::DeleteUnaddedManagers() {
    auto deleteUnadded = [](auto*& manager) {
        if (manager && !manager->GetParent()) {
            SceneNode::DeleteNode(manager);
            manager = nullptr;
        }
    };
    deleteUnadded(m_missionManager);
    deleteUnadded(m_bulletManager);
    // The players let go of their guns before the definitions go.
    deleteUnadded(m_playerManager);
    deleteUnadded(m_typeDatabase);
    deleteUnadded(m_hud);
    deleteUnadded(m_uiManager);
    deleteUnadded(m_airplaneManager);
    deleteUnadded(m_effectManager);
    deleteUnadded(m_pathManager);
    deleteUnadded(m_infantryManager);
    deleteUnadded(m_boatManager);
    deleteUnadded(m_tankManager);
    deleteUnadded(m_modelViewer);
    deleteUnadded(m_newspaper);
    deleteUnadded(m_warMap);
}

bool Game::IsViewerMode() const {
    return m_modelViewer && m_modelViewer->GetModel();
}

void Game::LoadViewerModel() {
    if (m_modelViewer)
        m_modelViewer->LoadModel();
}

void Game::Shutdown() {
    if (!IsViewerMode() && m_missionManager)
        m_missionManager->CancelMission();
    // The HUD goes with the tree: nothing may reach it afterwards.
    if (m_missionManager)
        m_missionManager->SetScreens(nullptr);
    s_missionScreens.SetHud(nullptr);
    if (m_playerManager)
        m_playerManager->SetHud(nullptr);
    s_hudPlayerLink.SetHud(nullptr);
    s_hudPlayers.SetPlayerManager(nullptr);
    s_frontEndPlayers.SetPlayerManager(nullptr);
    SetKillLineSink(nullptr);
    SetFrontEndLinks({});
    DeleteUnaddedManagers();
    Engine::Shutdown();
    m_typeDatabase = nullptr;
    m_dialogueManager = nullptr;
    m_bulletManager = nullptr;
    m_uiManager = nullptr;
    m_hud = nullptr;
    m_missionManager = nullptr;
    m_pathManager = nullptr;
    m_infantryManager = nullptr;
    m_boatManager = nullptr;
    m_ocean = nullptr;
    m_sky = nullptr;
    m_effectManager = nullptr;
    m_tankManager = nullptr;
    m_airplaneManager = nullptr;
    m_flyCamera = nullptr;
    m_modelViewer = nullptr;
    if (GetPlayerLink() == m_playerManager)
        SetPlayerLink(nullptr);
    m_playerManager = nullptr;
    m_newspaper = nullptr;
    m_warMap = nullptr;
    for (TextObject*& line : m_messageLines)
        line = nullptr;
    if (g_setMessageLine == SetGameMessageLine)
        g_setMessageLine = nullptr;
}

void Game::OnKey(int key, bool down) {
    Engine::OnKey(key, down);
}

void Game::OnChar(int character) {
    if (!m_initPending && character == kEscape && m_uiManager && !m_uiManager->GetActiveDialog() &&
        !IsWarMapActive() && !(m_newspaper && m_newspaper->IsActive()))
        m_uiManager->ActivateDialog("IngameMenu", false);
    // An open typing line takes every key typed into it: the Enter that ends it must not also press the
    // hotkey of a screen the finished line opened (the score screen after "hop wagon").
    if (m_hud && m_hud->IsTyping() && m_hud->IsActive()) {
        m_hud->OnChar(character);
        return;
    }
    Engine::OnChar(character);
}

void Game::Update(float dt) {
    if (!m_initPending && m_uiManager) {
        bool noDialog = !m_uiManager->GetActiveDialog();
        for (TextObject* line : m_messageLines)
            if (line) {
                line->visible = noDialog;
                line->Refresh();
            }
    }
    // The viewer's step comes before the children's update, so that the model stands at its place and the
    // particle systems attached to its nodes follow it before the particle manager moves them.
    if (!m_initPending && m_modelViewer)
        m_modelViewer->Advance(dt);
    Engine::Update(dt);
}

void Game::HandleNetMessage(NetMessage* message) {
    switch (message->id) {
    case kMsgNull:
        break;
    case kMsgTimeScale: {
        NetPlayer* player = g_netSession ? g_netSession->FindPlayer(message->sender) : nullptr;
        bool fromPlayer = player && !player->gone && !message->isLocal;
        if (player)
            g_netSession->ReleasePlayerRecord(player);
        float scale = 0;
        if (fromPlayer && ReadTimeScale(*message, scale))
            SetTimeScale(scale);
        else
            Log("Game: refused time-scale message from %u (%d bytes)", message->sender, message->size);
        break;
    }
    case kMsgHudText: {
        std::string text;
        if (!ReadHudText(*message, text))
            Log("Game: refused HUD-text message from %u (%d bytes)", message->sender, message->size);
        else if (m_hud)
            PrintHudLine(m_hud, text.c_str());
        break;
    }
    case MSG_PLAYER_CREATED:
    case MSG_PLAYER_DESTROYED:
    case MSG_SESSION_TERMINATED:
        if (NetPlayer* player = message->Player()) {
            if (message->id == MSG_PLAYER_DESTROYED && m_hud && !player->isLocal &&
                !(m_uiManager && m_uiManager->GetActiveDialog())) {
                char line[NetPlayer::kNameSize + 32];
                std::snprintf(line, sizeof line, GetGameText(GameTextId::kPlayerLeft), player->name);
                PrintHudLine(m_hud, line);
            }
            if (g_netSession)
                g_netSession->ReleasePlayerRecord(player);
            message->ClearPlayer();
        }
        break;
    default:
        break;
    }
}

void Game::SetWarMapMode(bool on, int province) {
    // The battlefield's managers go inactive while the map is shown (the sky applies its own colours again
    // when it comes back).
    if (m_hud)
        m_hud->SetShown(!on);
    if (m_sky)
        m_sky->SetActive(!on);
    if (m_ocean)
        m_ocean->SetActive(!on);
    if (m_playerManager)
        m_playerManager->SetActive(!on);
    if (m_infantryManager)
        m_infantryManager->SetActive(!on);
    if (m_boatManager)
        m_boatManager->SetActive(!on);
    if (m_tankManager)
        m_tankManager->SetActive(!on);
    if (m_airplaneManager)
        m_airplaneManager->SetActive(!on);
    if (m_missionManager)
        m_missionManager->SetActive(!on);
    if (m_warMap)
        m_warMap->SetActive(on);
    if (on) {
        if (m_flyCamera) {
            m_flyCamera->SetActive(true);
            SetCamera(m_flyCamera);
        }
        if (m_warMap) {
            if (province < 0)
                m_warMap->ResetToIntro();
            else
                m_warMap->ShowProvince(province);
        }
    }
    if (!on && m_playerManager)
        SetCamera(m_playerManager);
}

bool Game::IsWarMapActive() const {
    return m_warMap && m_warMap->IsActive();
}

float Game::GetTerrainHeight(float x, float y) const {
    return m_ocean ? m_ocean->SurfaceHeight(x, y, nullptr) : 0.0f;
}

bool IsSinglePlayerSession() {
    return !g_netSession || (!g_netSession->IsHost() && !g_netSession->IsClient());
}

bool ReadHudText(const NetMessage& message, std::string& text) {
    text.clear();
    if (message.size <= kNetHeaderSize)
        return false;
    const char* start = reinterpret_cast<const char*>(message.Data()) + kNetHeaderSize;
    size_t room = static_cast<size_t>(message.size - kNetHeaderSize);
    const void* end = std::memchr(start, 0, room);
    size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - start) : room;
    text.assign(start, length);
    return true;
}

bool ReadTimeScale(const NetMessage& message, float& scale) {
    if (message.size != kTimeScaleMessageSize)
        return false;
    uint32_t bits = NetGetU32(message.Data() + kNetHeaderSize);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value < 0.0f || value > kMaxTimeScale)
        return false;
    scale = value;
    return true;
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
