// PlayerManager: the player's side of the battlefield. It owns up to four players (one per machine of a
// networked game) and up to four seats (the gun turrets on the central island), the guns in the local
// player's hands, the aim and the view, firing and grenade throwing, the three special attacks, health,
// ammunition, scores and kills, the mission statistics, the shell casings and the saved player profile.
//
// It is a Camera: while a mission runs it is the current camera and its eye is the local seat; without a
// seat (menus, the war map) the view turns slowly above the island. The battlefield's units reach it
// through PlayerLink (scoring groups, kill credit, aim point, special-attack planes) and the bullet manager
// through BulletTarget (hits and splash on the local seat); the mission manager through MissionPlayers.
// Its own collaborators (projectiles, HUD, support airplanes) are small interfaces Game::Init hands over;
// one that was never set answers as if the game had none.
//
// Lifetime: made by Game::Init before the type database (the constructor reads Scoring.ini, which the unit
// definitions look up while they load), set up by Init once the database is loaded, a child of the game
// object after the bullets and before the paths; g_playerManager is set while it lives.
#pragma once

#include "battlefield/bullets/BulletTarget.h"
#include "battlefield/mission/PlayerLink.h"
#include "engine/core/PtrArray.h"
#include "engine/render/Camera.h"
#include "game/missions/MissionPlayers.h"
#include "game/player/GunKind.h"
#include "platform/math/MathTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class DialogueChannel;
class GunInfo;
class Model;
struct NetMessage;
class ModelInstance;
class PlayerAirSupport;
class PlayerGunfire;
class PlayerHud;
class TextObject;
struct RenderItem;
struct ScoringGroup;

struct PlayerEntry {
    static constexpr int kNameSize = 25;
    static constexpr int kMaxScoringGroups = 64;

    int seat = -1;
    int hudSlot = -1;
    uint32_t networkId = 0;
    uint32_t colour = 0;
    uint8_t lobbyReady = 0;
    uint8_t missionReady = 0;
    uint8_t connected = 0;
    char name[kNameSize] = "";
    float health = 0;
    float healthFraction = 0;
    int ammo[kAmmoKinds] = {};
    int kills[kMaxScoringGroups] = {};
    int score = 0;
};

struct PlayerSeat {
    int player = -1;
    ModelInstance* firstPersonTurret = nullptr;
    ModelInstance* otherTurret = nullptr;
    platform::Vec3 position;
    float radius = 0;
    // Degrees: yaw 0 looks along +Y, positive yaw turns left; positive pitch looks up.
    float yaw = 0;
    float pitch = 0;
};

struct GunSlot {
    GunInfo* gun = nullptr;
    float cooldown = 0;
};

struct SpecialAttackSlot {
    TypeInfo* airplaneType = nullptr;
    int planesLeft = 0;
    int planesInFlight = 0;
    float reloadTime = 0;
    float attackTime = 0;
    float reloadTimer = 0;
    float attackTimer = 0;
};

struct ShellCasing {
    bool active = false;
    platform::Matrix matrix;
    platform::Vec3 velocity;
    float life = 0;
    RenderItem* drawItem = nullptr;
};

// The profile of a single-player game: name, campaign progress, difficulty, deaths, best score per level.
struct SavedPlayer {
    static constexpr int kNameSize = 24;
    char name[kNameSize] = "";
    int highestLevel = -1;
    int difficulty = 1;
    int deaths = 0;
    std::vector<int> bestScores;
};

struct MissionStats {
    float healthStart = 0, healthLow = 0, healthResupplied = 0, healthLost = 0;
    int ammoStart[kAmmoKinds] = {};
    int ammoLow[kAmmoKinds] = {};
    int ammoResupplied[kAmmoKinds] = {};
    int ammoUsed[kAmmoKinds] = {};
};

class PlayerManager : public Camera, public PlayerLink, public BulletTarget, public MissionPlayers {
public:
    static constexpr int kMaxPlayers = 4;
    static constexpr int kMaxSeats = 4;
    static constexpr int kMaxCasings = 100;
    static constexpr int kSpecialAttacks = 3;
    static constexpr int kNetBand = 0x600;
    static constexpr uint32_t kSavedGameVersion = 0x12340001;
    static constexpr float kZoomedNear = 120.0f;
    static constexpr float kMinViewPitch = -30.0f;
    static constexpr float kMaxViewPitch = 80.0f;
    // Player colours in the order they are given (ARGB).
    static constexpr uint32_t kColours[kMaxPlayers] = {0xFFE32500, 0xFFF3D900, 0xFF28FF1D, 0xFF0075ED};

    // Every field zero, no local player or seat; reads the scoring groups. Sets g_playerManager.
    PlayerManager();
    // Releases the turret models, stops listening, frees the scoring groups and the guns. Clears
    // g_playerManager.
    ~PlayerManager() override;

    // Once, after the type database is loaded: Player.ini, the turret models and their seats' instances,
    // the grenade, the network band. The start position is not used. True.
    bool Init(PlayerGunfire* gunfire, const platform::Vec3& startPosition);
    void SetGunfire(PlayerGunfire* gunfire);
    void SetHud(PlayerHud* hud);
    void SetAirSupport(PlayerAirSupport* airSupport);
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const;

    // Players and seats.
    int FindPlayerById(uint32_t networkId) const;
    void LayoutSeats(int count);
    void StartSinglePlayer() override;
    void StartHostGame() override;
    void ResetPlayersAndSeats();
    platform::Vec3 PickEnemyAimPoint() override;

    // Guns. AddGun takes a "Gun" record (a grenade, or any other kind of record, is not put in the hands);
    // the first gun loads the grenade as well, and RemoveAllGuns unloads it with the guns.
    void AddGun(TypeInfo* gun) override;
    void RemoveAllGuns() override;
    void SelectGun(int index);
    void NextGunWithAmmo();
    void NextGun();
    void PreviousGun();
    float GetFirePeriod() const;
    float GetReloadFraction() const;

    // Special attacks: 0 air strike, 1 torpedo run, 2 bombing run.
    void SetSpecialAttack(int slot, TypeInfo* airplane, int planes, float reloadTime,
                          float attackTime) override;
    // Calls the attack of slot as its key does (the same conditions: a running mission among them).
    void CallSpecialAttack(int slot);
    void SpecialAttackPlaneDone(int slot, bool shotDown) override;
    void GetSpecialAttackState(int slot, bool& ready, bool& inFlight, float& reloadLeft) const;
    float AirStrikeTimeLeft() override;

    // Scene node.
    void OnKey(int key, bool down) override;
    void OnMouseButton(int button, bool down) override;
    void Update(float dt) override;
    int Render(RenderItem* item) override;

    // Saved player.
    // False (logged) for a name the folder "Saved" cannot hold; the profile is not changed then.
    bool SetPlayer(const char* name, int difficulty);
    void ResetSavedGame(int difficulty);
    bool LoadSavedGame();
    // False (logged) when the file could not be written; SaveError then tells why.
    bool SaveSavedGame();
    // The system's text for why the last save failed, empty after one that succeeded.
    const std::string& SaveError() const { return m_saveError; }
    int RecordLevelScore(int level, int score);
    void EnsureLevelCount(int level) override;
    int TotalScore() const;
    // Whether a profile name can name a file: 1-23 characters, no control character, none of \ / : * ? < > |.
    static bool IsValidPlayerName(const char* name);
    // "Saved\<name>.sps".
    static std::string SavedGamePath(const char* name);

    // Damage and scoring.
    ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, const BulletSlot& slot,
                       platform::Vec3* hitPoint) override;
    void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer) override;
    void Damage(float amount);
    void AssignColours();
    void LoadScoringGroups();
    ScoringGroup* FindScoringGroup(const char* name) override;
    void AddPoints(int points);
    void CreditKill(ScoringGroup* group, uint32_t killerId) override;

    // Ammunition and statistics.
    int AmmoCount(int kind) const override;
    void UseAmmo(int kind);
    void GetGunKindsWithAmmo(bool& artillery, bool& other) const override;
    void SnapshotStats() override;
    void WriteMissionStats() override;

    // Shell casings.
    void SpawnShellCasing();

    // Network: the host's player list, this machine's status, chat lines; messages 0x0601-0x0605 and the
    // session's player joined and left.
    void SendPlayerList();
    void SendStatus();
    void SendChat(const char* text);
    void HandleNetMessage(NetMessage* message) override;

    // Resets.
    void ClearSeats() override;
    void ClearPlayers();
    void ClearPlayerStats();
    void ClearHealth() override;
    void ClearKills() override;
    void ResetLocalScore();
    void ClearScores() override;

    // The rest of the mission manager's questions.
    int AmmoType(const TypeInfo& gun) const override;
    void SetMissionOver(bool over) override { m_outOfAction = over; }
    float LocalHealth() const override;
    void SetLocalHealth(float health) override;
    void SetLocalAmmo(int kind, int rounds) override;
    void AddLocalAmmo(int kind, int rounds) override;
    void AddHealthResupplied(float amount) override { m_stats.healthResupplied += amount; }
    void AddAmmoResupplied(int kind, int rounds) override;
    void ClearMissionReady() override;
    void SetMissionReady(uint32_t playerId) override;
    bool AllMissionReady() const override;

    // State read by the HUD, the screens and the tests.
    // The local player's record, null when there is none.
    PlayerEntry* LocalPlayer();
    const PlayerEntry* LocalPlayer() const;
    PlayerSeat* LocalSeat();
    const PlayerSeat* LocalSeat() const;
    int GetLocalPlayerIndex() const { return m_localPlayer; }
    int GetLocalSeatIndex() const { return m_localSeat; }
    int GetPlayerCount() const { return m_playerCount; }
    void SetPlayerCount(int count);
    int GetSeatCount() const override { return m_seatCount; }
    // The seat's position; the origin for an index outside the seats.
    platform::Vec3 GetSeatPosition(int seat) const override;
    // The mission manager's difficulty; the saved player's without one.
    int GetDifficulty() override;
    PlayerEntry& GetPlayer(int index) { return m_players[index]; }
    const PlayerEntry& GetPlayer(int index) const { return m_players[index]; }
    PlayerSeat& GetSeat(int index) { return m_seats[index]; }
    const PlayerSeat& GetSeat(int index) const { return m_seats[index]; }
    const std::vector<GunSlot>& GetGuns() const { return m_guns; }
    std::vector<GunSlot>& GetGuns() { return m_guns; }
    unsigned GetCurrentGunIndex() const { return m_currentGun; }
    GunInfo* GetCurrentGun() const;
    GunInfo* GetGrenade() const { return m_grenade; }
    bool IsZoomed() const { return m_zoomed; }
    bool IsAimingGrenade() const { return m_aimingGrenade; }
    bool IsGrenadeHeld() const { return m_grenadeHeld; }
    bool IsThrowPending() const { return m_throwPending; }
    float GetGrenadeCooldown() const { return m_grenadeCooldown; }
    bool IsOutOfAction() const { return m_outOfAction; }
    bool GetGodMode() const { return m_godMode; }
    void SetGodMode(bool on) { m_godMode = on; }
    float GetShakeYaw() const { return m_shakeYaw; }
    float GetShakePitch() const { return m_shakePitch; }
    int GetNextBarrel() const { return m_nextBarrel; }
    float GetFlashTimer(int barrel) const { return m_flashTimers[barrel]; }
    bool IsRecoilActive() const { return m_recoilActive; }
    float GetIdleSpinAngle() const { return m_idleSpinAngle; }
    int GetCrosshair() const { return m_crosshair; }
    const SpecialAttackSlot& GetSpecialAttack(int slot) const { return m_specialAttacks[slot]; }
    const ShellCasing& GetShellCasing(int index) const { return m_shellCasings[index]; }
    int CountActiveCasings() const;
    const MissionStats& GetStats() const { return m_stats; }
    const PtrArray<ScoringGroup>& GetScoringGroups() const { return m_scoringGroups; }
    const SavedPlayer& GetSavedPlayer() const { return m_saved; }
    SavedPlayer& GetSavedPlayer() { return m_saved; }
    float GetSeatRadius() const { return m_seatRadius; }
    float GetSeatHeight() const { return m_seatHeight; }
    float GetMpRadius() const { return m_mpRadius; }
    float GetMaxDamageAngle() const { return m_maxDamageAngle; }
    float GetMinDamageAngle() const { return m_minDamageAngle; }
    float GetMinDamagePercent() const { return m_minDamagePercent; }
    void SetDamageAngles(float maxAngle, float minAngle, float minPercent);
    TextObject* GetGunPositionText() const { return m_gunPositionText; }

private:
    void ReadPlayerIni();
    void MakeTurretInstances();
    void RemoveAllCasings();
    void UpdateSpecialAttackTimers(float dt);
    void UpdateGunPositionTuning(float dt);
    void UpdateAim(bool inactive, bool hasGuns);
    void UpdateView(bool hasGuns);
    void UpdateCooldowns(float dt);
    void FireCurrentGun(float dt, bool inactive);
    void ThrowGrenade(float yawBefore, float pitchBefore);
    void UpdateCasings(float dt);
    void PlaceCasingItems();
    void UpdateTurrets();
    void UpdateStatus(float dt);
    void UpdateIdleView();
    float MissionPlayerHealth() const;
    bool IsCurrentCamera() const;
    // Special attacks fly in a running mission only: while an abort fades out (the menu's Abort key is the
    // air strike's too) or the next mission comes in, the slots still name the last mission's airplanes,
    // their models let go or not loaded yet. A player manager without a mission manager is always in one.
    bool InRunningMission() const;
    void PlayAtListener(class SoundEffectType* sound);
    void SetHealthFloor(PlayerEntry& player);
    void RegisterNetMessages();
    void RebuildScorePanel();
    void SendKill(uint32_t killerId, int groupIndex);
    void ReceivePlayerList(const uint8_t* data);
    void ReceiveStatus(const NetMessage& message);
    void PlayerJoined(NetMessage* message);
    void PlayerLeft(NetMessage* message);

    float m_seatRadius = 0;
    float m_seatHeight = 0;
    float m_mpRadius = 0;
    Model* m_firstPersonTurretModel = nullptr;
    int m_firstPersonTurretNode = -1;
    Model* m_otherTurretModel = nullptr;
    int m_otherTurretNode = -1;
    int m_otherBarrelNode = -1;
    float m_maxDamageAngle = 0;
    float m_minDamageAngle = 0;
    float m_minDamagePercent = 0;
    SavedPlayer m_saved;
    std::string m_saveError;
    int m_localPlayer = -1;
    int m_localSeat = -1;
    int m_playerCount = 0;
    int m_seatCount = 0;
    PlayerEntry m_players[kMaxPlayers];
    PlayerSeat m_seats[kMaxSeats];
    float m_statusTimer = 0;
    bool m_godMode = false;
    float m_idleSpinAngle = 0;
    std::vector<GunSlot> m_guns;
    unsigned m_currentGun = 0;
    bool m_zoomed = false;
    DialogueChannel* m_chatter = nullptr;
    GunInfo* m_grenade = nullptr;
    // Loaded by the first AddGun, unloaded by RemoveAllGuns.
    bool m_grenadeLoaded = false;
    float m_grenadeCooldown = 0;
    bool m_grenadeHeld = false;
    bool m_aimingGrenade = false;
    bool m_throwPending = false;
    bool m_outOfAmmoPlayed = false;
    float m_outOfAmmoDelay = 0;
    float m_shakeYaw = 0;
    float m_shakePitch = 0;
    bool m_recoilActive = false;
    int m_nextBarrel = 0;
    float m_flashTimers[11] = {};
    ShellCasing m_shellCasings[kMaxCasings];
    SpecialAttackSlot m_specialAttacks[kSpecialAttacks];
    MissionStats m_stats;
    PtrArray<ScoringGroup> m_scoringGroups{true};
    bool m_outOfAction = false;
    int m_crosshair = -1;
    TextObject* m_gunPositionText = nullptr;
    bool m_listening = false;

    PlayerGunfire* m_gunfire;
    PlayerHud* m_hud;
    PlayerAirSupport* m_airSupport;
};

// The one player manager while it lives (made by Game::Init); null before and after.
extern PlayerManager* g_playerManager;
