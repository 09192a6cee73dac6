// BulletManager: every projectile in flight, whoever fired it, in one fixed table of 2024 slots: the
// player's shots, enemy gunfire, bombs, torpedoes, mortar shells, grenades and the pieces of chunk
// explosions. Each frame it moves them (gravity, drag, torpedo running, spin), tests each step against the
// airplanes, then below 1000 units against the player (enemy shots) or the soldiers, tanks and boats (the
// player's shots), then below 3000 units against the islands and the sea; it plays the impact effect of
// what was hit (the projectile's own table, else "Default Impacts"), ends the projectile with its explosion
// and splash damage, and keeps its trail effect and ribbon in step.
//
// The things a projectile can hit are BulletTargets that Game::Init hands over, one per kind; a kind that
// was not handed over is skipped. The ocean and the effect manager are reached through g_ocean and
// g_effectManager.
//
// Network band 0x700: in a networked game a shot of the player's side is announced with MSG_BULLET_FIRED;
// the other machines fly a remote copy, which ends on hits and shows its impacts but deals no damage.
//
// A child of the game object, made and initialised by Game::Init (made but not added in the model viewer);
// g_bulletManager is set while it lives.
#pragma once

#include "battlefield/bullets/BulletSlot.h"
#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class BulletTarget;
class BulletType;
class ChunkExplosionType;
class ImpactsType;
class TypeDatabase;
struct NetMessage;
struct RenderItem;

// A shot announced to the other machines (35 bytes: header, i32 record index, u8 fired by player, f32
// position x, y, z, f32 velocity x, y, z).
constexpr int MSG_BULLET_FIRED = 0x0701;
constexpr int kBulletFiredSize = 35;

// The kinds of target a projectile is tested against.
enum BulletTargetKind : int {
    kTargetAirplanes = 0,
    kTargetPlayer = 1,
    kTargetInfantry = 2,
    kTargetTanks = 3,
    kTargetBoats = 4,
    kBulletTargetKindCount = 5,
};

// One target per kind, any of them null.
struct BulletTargets {
    BulletTarget* airplanes = nullptr;
    BulletTarget* player = nullptr;
    BulletTarget* infantry = nullptr;
    BulletTarget* tanks = nullptr;
    BulletTarget* boats = nullptr;
};

class BulletManager : public SceneNode {
public:
    static constexpr int kSlotCount = 2024;
    // Steps with an end below this height are tested against the player or the ground units and boats.
    static constexpr float kGroundTestHeight = 1000.0f;
    // Steps with an end below this height are tested against the islands and the sea.
    static constexpr float kSurfaceTestHeight = 3000.0f;
    // A shot of the type announced last is announced again only after this many seconds.
    static constexpr float kResendSeconds = 0.1f;
    // World units per second squared per unit of a type's gravity.
    static constexpr float kGravityScale = 300.0f;

    // Whether the game is single-player (no session, or neither host nor client); null counts as
    // single-player, so nothing is announced.
    using SinglePlayerQuery = bool (*)();

    // An empty table. Sets g_bulletManager.
    explicit BulletManager(SinglePlayerQuery isSinglePlayer = nullptr);
    // Removes the network listener, returns the draw items of live projectiles and stops their trail
    // effects; the ribbons go with the children. Clears g_bulletManager.
    ~BulletManager() override;

    // Finds "Default Impacts" among the database's "Impacts" records, empties every slot, registers with
    // g_netSession for the band 0x700 (no system messages, MSG_BULLET_FIRED at least 35 bytes long) and
    // resets the announcing state. True.
    bool Init(TypeDatabase& database);

    // The targets of each kind; null removes one. Handed over by Game::Init as the managers are made.
    void SetTargets(const BulletTargets& targets);
    void SetTarget(BulletTargetKind kind, BulletTarget* target);
    // The first target the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const;
    BulletTarget* GetTarget(BulletTargetKind kind) const;

    // The first slot that is not active (a dying slot is active); -1 when all are.
    int FindFreeSlot() const;
    // Starts a projectile: false when the table is full (the shot is dropped) or the type is null. A shot of
    // the player's side that is not remote is announced in a networked game (not again for the same type
    // within 0.1 s).
    bool Fire(BulletType* type, const platform::Vec3& position, const platform::Vec3& velocity,
              bool firedByPlayer, bool remote, float spinRate, const platform::Vec3& spinAxis);
    // Fire without spin, about (0, 0, 1).
    bool FireNoSpin(BulletType* type, const platform::Vec3& position, const platform::Vec3& velocity,
                    bool firedByPlayer, bool remote);
    // Fire with the velocity that lands on target after flightTime seconds (SolveBallisticVelocity with no
    // shooter or target motion).
    bool FireAt(BulletType* type, const platform::Vec3& from, const platform::Vec3& target, float flightTime,
                bool firedByPlayer, bool remote, float spinRate, const platform::Vec3& spinAxis);
    // Throws every piece of the explosion from position (while slots are free): a random direction (upward
    // with explodeUp), a speed within magnitude, plus the base velocity, spinning at pi radians per second
    // about a random axis.
    void ExplodeChunks(ChunkExplosionType* explosion, const platform::Vec3& position,
                       const platform::Vec3& baseVelocity, bool firedByPlayer, bool remote);
    // Splash damage: the airplanes; then the boats, soldiers and tanks for a shot of the player's side, or
    // the player for an enemy one.
    void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer);
    // Removes every projectile at once (a mission is cancelled): draw items returned, ribbons deleted. The
    // trail effects are stopped by the effect manager's own reset.
    void Clear();
    // Load and Unload of "Default Impacts"; nothing without it.
    void LoadDefaultImpacts();
    void UnloadDefaultImpacts();
    // "Default Impacts", null when the data has none.
    ImpactsType* GetDefaultImpacts() const { return m_defaultImpacts; }

    // Moves every projectile one step of dt seconds, tests and ends it; then updates the ribbons.
    void Update(float dt) override;
    // Draws a MODEL projectile's node at its matrix; returns the primitives drawn (0 for other items).
    int Render(RenderItem* item) override;
    // MSG_BULLET_FIRED: flies the remote copy of another machine's shot. Refused with a log line: a message
    // under 35 bytes, an index that is no BulletType, a position or velocity that is not finite, a
    // fired-by-player byte other than 1.
    void HandleNetMessage(NetMessage* message) override;

    const BulletSlot& GetSlot(int index) const { return m_slots[index]; }
    int CountActive() const;
    float GetSendTimer() const { return m_sendTimer; }
    int GetLastSentType() const { return m_lastSentType; }

    // The flight frame of a velocity: rows side, forward and up, each times scale, then position. Side is
    // (f.y, -f.x, 0) normalised, or (1, 0, 0) for a (nearly) vertical flight; forward is (0, 1, 0) for a
    // zero velocity.
    static platform::Matrix FlightMatrix(const platform::Vec3& velocity, float scale,
                                         const platform::Vec3& position);
    // The strip's four corners for a projectile at p flying along velocity: front = p + d L, width axis w
    // (0, 0, 1) when vertical, else (d.y, -d.x, 0) normalised; corners front - wW, front + wW, p + wW,
    // p - wW.
    static void StripCorners(const platform::Vec3& p, const platform::Vec3& velocity, float length,
                             float width, bool vertical, platform::Vec3 corners[4]);

private:
    // Fills the slot's draw item for its visual at its position.
    void PlaceDrawItem(BulletSlot& slot);
    // One flight step of an active slot that is not dying.
    void StepSlot(BulletSlot& slot, float dt);
    // The impact kind of the step from start to end and the hit point (start when nothing was hit).
    int TestHits(BulletSlot& slot, const platform::Vec3& start, const platform::Vec3& end,
                 platform::Vec3& hitPoint);
    // Ends the projectile: draw item returned, trail stopped; dying while its ribbon fades.
    void EndSlot(BulletSlot& slot);
    void Announce(const BulletType& type, const platform::Vec3& position, const platform::Vec3& velocity);
    // The ribbon of a new projectile of the type: a parked one of that type restarted at position, else a
    // new one. Both are children of the manager.
    TrailStrip* TakeRibbon(BulletType* type, const platform::Vec3& position);
    // Keeps a faded ribbon for the next projectile of its type instead of deleting it.
    void ParkRibbon(const BulletType* type, TrailStrip* ribbon);

    SinglePlayerQuery m_isSinglePlayer;
    BulletTarget* m_targets[kBulletTargetKindCount] = {};
    TypeDatabase* m_database = nullptr;
    ImpactsType* m_defaultImpacts = nullptr;
    float m_sendTimer;
    int32_t m_lastSentType = -1;
    bool m_listening = false;
    BulletSlot m_slots[kSlotCount];
    // Faded ribbons by projectile type, out of the tree and without draw items.
    std::unordered_map<const BulletType*, std::vector<TrailStrip*>> m_parkedRibbons;
};

// The velocity from p0 (moving at v0) that lands on p1 (moving at v1) after t seconds under the type's
// gravity: horizontal d / t along the horizontal part of the way, vertical (dz + 150 gravity t^2) / t; zero
// for t = 0 (and no horizontal part for a target straight below).
platform::Vec3 SolveBallisticVelocity(const BulletType* type, const platform::Vec3& p0,
                                      const platform::Vec3& v0, const platform::Vec3& p1,
                                      const platform::Vec3& v1, float t);
// |b - a| / speed x factor; 0 for a speed of 0.
float FlightTime(const platform::Vec3& a, const platform::Vec3& b, float speed, float factor);

// The one bullet manager; null before it is made and after it is deleted.
extern BulletManager* g_bulletManager;
