// The player manager's set-up, players and seats, the enemy's aim point, the special attacks and the
// mission manager's questions.
#include "game/player/PlayerManager.h"

#include "battlefield/environment/Ocean.h"
#include "battlefield/mission/ScoringGroup.h"
#include "engine/core/FatalError.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/MathUtil.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetSession.h"
#include "engine/sound/DialogueManager.h"
#include "engine/text/TextObject.h"
#include "game/Game.h"
#include "game/missions/MissionManager.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerAirSupport.h"
#include "game/player/PlayerGunfire.h"
#include "game/player/PlayerHud.h"
#include "game/player/TrackedModelInstance.h"
#include "platform/math/VectorMath.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PlayerManager* g_playerManager = nullptr;

namespace {
PlayerGunfire s_noGunfire;
PlayerHud s_noHud;
PlayerAirSupport s_noAirSupport;

// Seat angles about Z by player count (2, 3, 4), seat by seat.
constexpr float kSeatAngles[3][PlayerManager::kMaxSeats] = {
    {kPi / 2, -kPi / 2, 0, 0},
    {0, 2 * kPi / 3, -2 * kPi / 3, 0},
    {kPi / 4, -kPi / 4, 3 * kPi / 4, -3 * kPi / 4},
};
constexpr const char* kPlayerIni = "Player.ini";
constexpr float kIdleEyeLift = 72.0f;
} // namespace

PlayerManager::PlayerManager() : m_gunfire(&s_noGunfire), m_hud(&s_noHud), m_airSupport(&s_noAirSupport) {
    g_playerManager = this;
    LoadScoringGroups();
}

PlayerManager::~PlayerManager() {
    if (m_listening && g_netSession)
        g_netSession->RemoveListener(this);
    RemoveAllCasings();
    for (GunSlot& slot : m_guns)
        if (slot.gun)
            slot.gun->Unload();
    m_guns.clear();
    if (m_grenade && m_grenadeLoaded)
        m_grenade->Unload();
    for (PlayerSeat& seat : m_seats) {
        DeleteTrackedInstance(seat.firstPersonTurret);
        DeleteTrackedInstance(seat.otherTurret);
    }
    if (m_firstPersonTurretModel)
        m_firstPersonTurretModel->Release();
    if (m_otherTurretModel)
        m_otherTurretModel->Release();
    if (g_playerManager == this)
        g_playerManager = nullptr;
}

void PlayerManager::SetGunfire(PlayerGunfire* gunfire) {
    m_gunfire = gunfire ? gunfire : &s_noGunfire;
}

void PlayerManager::SetHud(PlayerHud* hud) {
    m_hud = hud ? hud : &s_noHud;
}

const char* PlayerManager::MissingLink() const {
    if (m_gunfire == &s_noGunfire)
        return "gunfire";
    if (m_hud == &s_noHud)
        return "HUD";
    return m_airSupport == &s_noAirSupport ? "air support" : nullptr;
}

void PlayerManager::SetAirSupport(PlayerAirSupport* airSupport) {
    m_airSupport = airSupport ? airSupport : &s_noAirSupport;
}

bool PlayerManager::Init(PlayerGunfire* gunfire, const platform::Vec3& /*startPosition*/) {
    Log("Started Loading Player Manager Stuff");
    m_chatter = g_dialogueManager ? g_dialogueManager->GetChannel("Chatter") : nullptr;
    ResetSavedGame(1);
    ReadPlayerIni();
    if (GetSettingInt("", "AdjustGunPosition", 0) != 0 && g_engine) {
        m_gunPositionText = g_engine->CreateText(1, 1024);
        if (m_gunPositionText) {
            m_gunPositionText->x = 100;
            m_gunPositionText->y = 100;
            m_gunPositionText->visible = false;
            m_gunPositionText->Refresh();
        }
    }
    m_grenade = nullptr;
    m_grenadeLoaded = false;
    if (g_game && g_game->GetTypeDatabase()) {
        TypeInfo* grenade = g_game->GetTypeDatabase()->Find("Grenade", GunInfo::kCategory, true);
        m_grenade = dynamic_cast<GunInfo*>(grenade);
        // Another kind's "Grenade" has no aiming light to show: no grenade then.
        IniCheck(!m_grenade || (m_grenade->kind == GRENADE && m_grenade->aimingLight),
                 "the Gun Grenade is not of type GRENADE with an aimingLightModel, see %s",
                 m_grenade ? m_grenade->GetIniPath() : "");
        if (m_grenade && (m_grenade->kind != GRENADE || !m_grenade->aimingLight))
            m_grenade = nullptr;
    }
    m_grenadeCooldown = 0;
    m_grenadeHeld = m_aimingGrenade = m_throwPending = false;
    MakeTurretInstances();
    ClearPlayers();
    ClearSeats();
    m_currentGun = 0;
    SetGunfire(gunfire);
    m_recoilActive = false;
    m_nextBarrel = 0;
    RemoveAllCasings();
    if (g_netSession && !m_listening) {
        g_netSession->AddListener(this, 0xFF00, kNetBand, true);
        m_listening = true;
    }
    RegisterNetMessages();
    Log("Finished Loading Player Manager Stuff");
    return true;
}

void PlayerManager::ReadPlayerIni() {
    IniFile ini(kPlayerIni);
    const char* category = GetGameText(GameTextId::kDefaultPlayerName);
    if (!ini.FindCategory(category))
        return;
    ini.GetFloat("playerRadius", m_seatRadius);
    ini.GetFloat("height", m_seatHeight);
    ini.GetFloat("mpRadius", m_mpRadius);
    std::string fpFile, mpFile;
    ini.GetStringCopy("fpTurretModelFile", fpFile);
    ini.GetStringCopy("mpTurretModelFile", mpFile);
    ModelCache* cache = g_engine ? g_engine->GetModelCache() : nullptr;
    if (cache) {
        FatalCondition(FileExists(fpFile.c_str()), "failed to load model %s, see file %s", fpFile.c_str(),
                       kPlayerIni);
        FatalCondition(FileExists(mpFile.c_str()), "failed to load model %s, see file %s", mpFile.c_str(),
                       kPlayerIni);
        m_firstPersonTurretModel = cache->Load(fpFile.c_str());
        m_otherTurretModel = cache->Load(mpFile.c_str());
        m_firstPersonTurretNode = m_firstPersonTurretModel->FindNode("turret", -1, true);
        if (m_firstPersonTurretNode < 0)
            FatalError("Couldn't find 'turret' node in fpturret model");
        m_otherTurretNode = m_otherTurretModel->FindNode("turret", -1, true);
        if (m_otherTurretNode < 0)
            FatalError("Couldn't find 'turret' node in mpturret model");
        m_otherBarrelNode = m_otherTurretModel->FindNode("barrel", -1, true);
        if (m_otherBarrelNode < 0)
            FatalError("Couldn't find 'barrel' node in mpturret model");
    }
    ini.GetFloat("MaxDamageAngle", m_maxDamageAngle);
    ini.GetFloat("MinDamageAngle", m_minDamageAngle);
    ini.GetFloat("MinDamagePercent", m_minDamagePercent);
}

void PlayerManager::MakeTurretInstances() {
    if (!m_firstPersonTurretModel || !m_otherTurretModel)
        return;
    for (PlayerSeat& seat : m_seats) {
        if (seat.firstPersonTurret)
            continue;
        new TrackedModelInstance(m_firstPersonTurretModel, true, &seat.firstPersonTurret);
        new TrackedModelInstance(m_otherTurretModel, true, &seat.otherTurret);
        seat.firstPersonTurret->SetActive(false);
        seat.otherTurret->SetActive(false);
        AddChild(seat.firstPersonTurret);
        AddChild(seat.otherTurret);
    }
}

void PlayerManager::SetDamageAngles(float maxAngle, float minAngle, float minPercent) {
    m_maxDamageAngle = maxAngle;
    m_minDamageAngle = minAngle;
    m_minDamagePercent = minPercent;
}

int PlayerManager::FindPlayerById(uint32_t networkId) const {
    for (int i = 0; i < m_playerCount; ++i)
        if (m_players[i].networkId == networkId)
            return i;
    return -1;
}

void PlayerManager::SetPlayerCount(int count) {
    m_playerCount = count < 0 ? 0 : (count > kMaxPlayers ? kMaxPlayers : count);
}

void PlayerManager::LayoutSeats(int count) {
    ClearSeats();
    m_seatCount = count < 0 ? 0 : (count > kMaxSeats ? kMaxSeats : count);
    for (int i = 0; i < m_seatCount; ++i) {
        PlayerSeat& seat = m_seats[i];
        platform::Vec3 point;
        if (m_seatCount == 1) {
            point = {0, 0, m_seatHeight};
        } else if (m_playerCount > 1) {
            float angle = kSeatAngles[m_playerCount - 2][i];
            point = platform::TransformPoint({0, m_mpRadius, m_seatHeight}, platform::RotationZ(angle));
        }
        for (ModelInstance* turret : {seat.firstPersonTurret, seat.otherTurret}) {
            if (!turret)
                continue;
            turret->ResetNodeMatrix(0);
            turret->TranslateNode(0, point.x, point.y, point.z);
        }
        seat.yaw = seat.pitch = 0;
        seat.radius = m_seatRadius;
        if (seat.firstPersonTurret)
            seat.firstPersonTurret->GetNodePosition(m_firstPersonTurretNode, seat.position);
        else
            seat.position = point;
    }
}

void PlayerManager::StartSinglePlayer() {
    ClearPlayers();
    m_playerCount = 1;
    LayoutSeats(1);
    m_localPlayer = 0;
    m_localSeat = 0;
    m_players[0].seat = 0;
    m_seats[0].player = 0;
}

void PlayerManager::StartHostGame() {
    if (!IsNetHost())
        return;
    if (m_playerCount != m_seatCount)
        LayoutSeats(m_playerCount);
    for (int i = 0; i < kMaxPlayers; ++i)
        m_players[i].seat = i < m_playerCount && i < m_seatCount ? i : -1;
    for (int i = 0; i < kMaxSeats; ++i)
        m_seats[i].player = i < m_playerCount && i < m_seatCount ? i : -1;
    m_localPlayer = 0;
    m_localSeat = m_players[0].seat;
    SendPlayerList();
}

void PlayerManager::ResetPlayersAndSeats() {
    ClearSeats();
    ClearPlayers();
}

platform::Vec3 PlayerManager::GetSeatPosition(int seat) const {
    return seat >= 0 && seat < m_seatCount ? m_seats[seat].position : platform::Vec3{};
}

int PlayerManager::GetDifficulty() {
    MissionManager* missions = g_game ? g_game->GetMissionManager() : nullptr;
    return missions ? missions->GetDifficulty() : m_saved.difficulty;
}

platform::Vec3 PlayerManager::PickEnemyAimPoint() {
    if (m_seatCount <= 0) {
        float ground = g_ocean ? g_ocean->SurfaceHeight(0, 0, nullptr) : 0.0f;
        return {0, 0, ground + kIdleEyeLift};
    }
    if (m_seatCount == 1 || m_playerCount <= 0)
        return m_seats[0].position;
    // Only a seated player can be aimed at (a received list may hold players without a seat).
    bool anySeated = false, anyAlive = false;
    for (int i = 0; i < m_playerCount; ++i) {
        if (m_players[i].seat < 0 || m_players[i].seat >= m_seatCount)
            continue;
        anySeated = true;
        anyAlive = anyAlive || m_players[i].health > 0;
    }
    if (!anySeated)
        return m_seats[0].position;
    for (;;) {
        int drawn = platform::GameRand() % (m_playerCount * 10) / 10;
        if (drawn >= m_playerCount)
            drawn = 0;
        const PlayerEntry& player = m_players[drawn];
        if (player.seat < 0 || player.seat >= m_seatCount)
            continue;
        if (!anyAlive || player.health > 0)
            return m_seats[player.seat].position;
    }
}

void PlayerManager::SetSpecialAttack(int slot, TypeInfo* airplane, int planes, float reloadTime,
                                     float attackTime) {
    if (slot < 0 || slot >= kSpecialAttacks)
        return;
    SpecialAttackSlot& attack = m_specialAttacks[slot];
    attack.airplaneType = airplane;
    if (!airplane)
        return;
    attack.planesLeft = planes;
    attack.planesInFlight = 0;
    attack.reloadTime = reloadTime;
    attack.attackTime = attackTime;
    attack.reloadTimer = 0;
    attack.attackTimer = 0;
}

void PlayerManager::CallSpecialAttack(int slot) {
    if (slot < 0 || slot >= kSpecialAttacks || IsNetworked() || !InRunningMission())
        return;
    for (const SpecialAttackSlot& other : m_specialAttacks)
        if (other.planesInFlight > 0)
            return;
    SpecialAttackSlot& attack = m_specialAttacks[slot];
    if (!attack.airplaneType || attack.reloadTimer > 0)
        return;
    platform::Vec3 direction{0, 1, 0};
    if (const PlayerSeat* seat = LocalSeat())
        direction = platform::TransformPoint(direction, platform::RotationZ(seat->yaw * kDegreesToRadians));
    int placed = 0;
    const char* group = nullptr;
    if (slot == 0) {
        placed = m_airSupport->AirStrike(attack.planesLeft, attack.airplaneType);
        group = "AirStrikeFighter";
    } else if (slot == 1) {
        placed = m_airSupport->TorpedoRun(attack.planesLeft, attack.airplaneType, direction);
        group = "AirStrikeTorpedo";
    } else {
        placed = m_airSupport->BombingRun(attack.planesLeft, attack.airplaneType, direction);
        group = "AirStrikeBomber";
    }
    // The airplanes may place fewer than asked; the others stay at the airfield.
    placed = placed < 0 ? 0 : (placed > attack.planesLeft ? attack.planesLeft : placed);
    attack.planesInFlight = placed;
    attack.planesLeft -= placed;
    attack.reloadTimer = attack.reloadTime;
    if (slot == 0)
        attack.attackTimer = attack.attackTime;
    if (g_dialogueManager && g_dialogueManager->FindGroup(group))
        g_dialogueManager->GetChannel("Special Attack")->Queue(0, group, -1);
}

void PlayerManager::SpecialAttackPlaneDone(int slot, bool shotDown) {
    if (slot < 0 || slot >= kSpecialAttacks)
        return;
    SpecialAttackSlot& attack = m_specialAttacks[slot];
    if (!shotDown)
        ++attack.planesLeft;
    if (attack.planesInFlight > 0)
        --attack.planesInFlight;
}

void PlayerManager::UpdateSpecialAttackTimers(float dt) {
    for (SpecialAttackSlot& attack : m_specialAttacks) {
        if (!attack.airplaneType)
            continue;
        if (attack.planesLeft > 0 && attack.planesInFlight == 0 && attack.reloadTimer > 0)
            attack.reloadTimer = std::max(attack.reloadTimer - dt, 0.0f);
        if (attack.planesInFlight > 0)
            attack.attackTimer = std::max(attack.attackTimer - dt, 0.0f);
        else
            attack.attackTimer = 0;
    }
}

void PlayerManager::GetSpecialAttackState(int slot, bool& ready, bool& inFlight, float& reloadLeft) const {
    ready = inFlight = false;
    reloadLeft = 0;
    if (slot < 0 || slot >= kSpecialAttacks)
        return;
    const SpecialAttackSlot& attack = m_specialAttacks[slot];
    if (!attack.airplaneType || (attack.planesLeft <= 0 && attack.planesInFlight <= 0))
        return;
    ready = attack.planesLeft > 0 && attack.reloadTimer <= 0;
    inFlight = attack.planesInFlight > 0;
    if (!ready && !inFlight)
        reloadLeft = attack.reloadTimer;
    bool anyInFlight = false;
    for (const SpecialAttackSlot& other : m_specialAttacks)
        anyInFlight = anyInFlight || other.planesInFlight > 0;
    if (anyInFlight && ready) {
        ready = false;
        inFlight = true;
    }
}

float PlayerManager::AirStrikeTimeLeft() {
    return m_specialAttacks[0].airplaneType ? m_specialAttacks[0].attackTimer : 0.0f;
}

PlayerEntry* PlayerManager::LocalPlayer() {
    return m_localPlayer >= 0 && m_localPlayer < kMaxPlayers ? &m_players[m_localPlayer] : nullptr;
}

const PlayerEntry* PlayerManager::LocalPlayer() const {
    return m_localPlayer >= 0 && m_localPlayer < kMaxPlayers ? &m_players[m_localPlayer] : nullptr;
}

PlayerSeat* PlayerManager::LocalSeat() {
    return m_localSeat >= 0 && m_localSeat < m_seatCount ? &m_seats[m_localSeat] : nullptr;
}

const PlayerSeat* PlayerManager::LocalSeat() const {
    return m_localSeat >= 0 && m_localSeat < m_seatCount ? &m_seats[m_localSeat] : nullptr;
}

int PlayerManager::AmmoType(const TypeInfo& gun) const {
    const GunInfo* info = dynamic_cast<const GunInfo*>(&gun);
    return info ? info->ammoType : -1;
}

float PlayerManager::LocalHealth() const {
    const PlayerEntry* player = LocalPlayer();
    return player ? player->health : 0.0f;
}

void PlayerManager::SetLocalHealth(float health) {
    if (PlayerEntry* player = LocalPlayer())
        player->health = health;
}

void PlayerManager::SetLocalAmmo(int kind, int rounds) {
    if (PlayerEntry* player = LocalPlayer(); player && kind >= 0 && kind < kAmmoKinds)
        player->ammo[kind] = rounds;
}

void PlayerManager::AddLocalAmmo(int kind, int rounds) {
    if (PlayerEntry* player = LocalPlayer(); player && kind >= 0 && kind < kAmmoKinds)
        player->ammo[kind] += rounds;
}

void PlayerManager::AddAmmoResupplied(int kind, int rounds) {
    if (kind >= 0 && kind < kAmmoKinds)
        m_stats.ammoResupplied[kind] += rounds;
}

void PlayerManager::ClearMissionReady() {
    for (PlayerEntry& player : m_players)
        player.missionReady = 0;
}

void PlayerManager::SetMissionReady(uint32_t playerId) {
    int index = FindPlayerById(playerId);
    if (index >= 0)
        m_players[index].missionReady = 1;
}

bool PlayerManager::AllMissionReady() const {
    for (int i = 0; i < m_playerCount; ++i)
        if (!m_players[i].missionReady)
            return false;
    return true;
}

float PlayerManager::MissionPlayerHealth() const {
    MissionManager* missions = g_game ? g_game->GetMissionManager() : nullptr;
    Mission* mission = missions ? missions->GetCurrentMission() : nullptr;
    return mission ? mission->playerHealth : 100.0f;
}

bool PlayerManager::IsCurrentCamera() const {
    return g_engine && g_engine->GetCamera() == this;
}

bool PlayerManager::InRunningMission() const {
    MissionManager* missions = g_game ? g_game->GetMissionManager() : nullptr;
    return !missions || missions->IsMissionRunning();
}
