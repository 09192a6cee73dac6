// Airplane: one flying unit of an AirplaneType. It follows its own SplinePath, whose new control points it
// plans itself when the path asks (OnPathEnd) according to its flight mode. Each frame it advances along
// the path, places and banks its model, tests the ground, runs its kind's attack (a fighter's guns, a
// bomber's bay, a dive bomber's dive and bomb, a kamikaze's timer), moves its falling debris, keeps its
// engine sounds with it and, on the host of a networked game, sends its new control points.
//
// Damage goes section by section: a section at zero health is destroyed, which kills the airplane,
// throws the section's parts off as debris and sends the wreck down on a crash path. The host decides for
// every machine; clients apply what it tells them.
//
// A child of the AirplaneManager, which made it; its model instance is its own child. It stays in the tree,
// inactive, once it has ended, until the manager deletes every airplane.
#pragma once

#include "battlefield/airplanes/AirplaneKind.h"
#include "battlefield/bullets/ImpactKind.h"
#include "battlefield/effects/EffectManager.h"
#include "engine/math/SmoothRandom.h"
#include "engine/render/Camera.h"
#include "platform/math/MathTypes.h"

#include <vector>

class AirplaneType;
class ImpactsType;
class ModelInstance;
class SoundEffectType;
class SplinePath;
struct BulletSlot;
struct NetMessage;

enum FlightMode : int {
    FollowPath = 0,
    Leave = 1,
    Overfly = 2,
    Dive = 3,
    KamikazeDive = 4,
    Dogfight = 5,
    Straight = 6,
};

enum DiveState : int {
    DiveWaiting = 0,
    DiveArmed = 1,
    DiveReleased = 2,
};

enum BombBayState : int {
    DoorsClosed = 0,
    DoorsOpening = 1,
    DoorsDropping = 2,
    DoorsClosing = 3,
};

enum EngineState : int {
    EngineRunning = 0,
    EngineSputtering = 1,
    EngineDead = 2,
};

struct DebrisPiece {
    // A node of the model instance that was detached.
    int node = -1;
    platform::Vec3 velocity;
    // Along the motion, world units per second squared.
    float acceleration = 0;
    // Yaw, pitch and roll rates, radians per second.
    float spin[3] = {};
};

class Airplane : public Camera {
public:
    // Below this the world's ground ends: anything falling further has struck it.
    static constexpr float kUnderground = -1000.0f;
    // Squared distance from the origin beyond which a leaving airplane has escaped (40000).
    static constexpr float kEscapeDistanceSq = 1600000000.0f;
    // Half-angle of a fighter's firing cone, radians (9 degrees).
    static constexpr float kFiringCone = 0.15707964f;
    // Squared distance from a fighter's line of fire within which a player's seat draws fire (300).
    static constexpr float kSeatFireDistanceSq = 90000.0f;

    // The type's model must be loaded (fatal otherwise). Makes the model instance and the path, the engine
    // channels (not started), and sets the kind's first flight mode.
    Airplane(AirplaneType* type, float startDelay);
    // Gives the path back, silences the engine and frees the lists.
    ~Airplane() override;

    // Airplanes take no keys, and pass none on.
    void OnKey(int key, bool down) override;
    void Update(float dt) override;
    // Switched off with a path that has points: the path is given back. The model follows the flag.
    void SetActive(bool on) override;
    // 0x102 to 0x105, routed here by the manager.
    void HandleNetMessage(NetMessage* message) override;

    // The path's callback: plans the next control point by flight mode; true when one was added.
    bool OnPathEnd();
    void SetEngineState(EngineState state);
    void UpdateSounds();

    // Damage and kills.
    // The bullet's step against the collision nodes; 5 (Airplane) on a hit, which applies or reports the
    // damage of the section hit, 0 otherwise.
    ImpactKind HitTest(const platform::Vec3& from, const platform::Vec3& to, const BulletSlot& slot,
                       platform::Vec3* hitPoint);
    void Splash(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                bool firedByPlayer);
    // True when this damage killed the airplane.
    bool ApplyDamage(int section, const platform::Vec3& localPoint, float damage, bool armorPiercing);
    bool DestroySection(int section);
    // True when this call killed the airplane (it was alive).
    bool Kill(bool credited);

    // State, for the manager, the missions and the tests.
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    AirplaneType* GetType() const { return m_type; }
    ModelInstance* GetInstance() const { return m_instance; }
    SplinePath* GetPath() const { return m_path; }
    bool IsAlive() const { return m_alive; }
    bool IsIntact() const { return m_intact; }
    bool IsWreckVisible() const { return m_wreckVisible; }
    bool IsAirborne() const { return m_airborne; }
    void SetAirborne(bool airborne) { m_airborne = airborne; }
    // While it waits on its carrier's deck (not airborne): the carrier places it, its model's root matrix
    // and the motion its sounds and the guns aiming at it follow.
    void RideCarrier(const platform::Matrix& root, const platform::Vec3& position,
                     const platform::Vec3& direction, float bank, const platform::Vec3& velocity);
    float GetStartDelay() const { return m_startDelay; }
    FlightMode GetFlightMode() const { return m_flightMode; }
    void SetFlightMode(FlightMode mode) { m_flightMode = mode; }
    EngineState GetEngineState() const { return m_engineState; }
    DiveState GetDiveState() const { return m_diveState; }
    void SetDiveState(DiveState state) { m_diveState = state; }
    BombBayState GetBombBayState() const { return m_bombBayState; }
    float GetDoorTime() const { return m_doorTime; }
    float GetReleaseTimer() const { return m_releaseTimer; }
    void SetReleaseTimer(float seconds) { m_releaseTimer = seconds; }
    float GetHoldFireTime() const { return m_holdFireTime; }
    void SetHoldFireTime(float seconds) { m_holdFireTime = seconds; }
    const platform::Vec3& GetAttackDirection() const { return m_attackDirection; }
    void SetAttackDirection(const platform::Vec3& direction) { m_attackDirection = direction; }
    float GetSectionHealth(int section) const { return m_sectionHealth[section]; }
    const platform::Vec3& GetPosition() const { return m_position; }
    const platform::Vec3& GetDirection() const { return m_direction; }
    const platform::Vec3& GetVelocity() const { return m_velocity; }
    float GetBank() const { return m_bank; }
    float GetTimeTillAttack() const { return m_timeTillAttack; }
    float GetSpecialAttackTime() const { return m_specialAttackTime; }
    float GetTimeTillKamikaze() const { return m_timeTillKamikaze; }
    const std::vector<float>& GetGunTimers() const { return m_gunTimers; }
    const std::vector<DebrisPiece>& GetDebris() const { return m_debris; }
    const platform::Vec3& GetAimPoint() const { return m_aimPoint; }
    Airplane* GetDogfightTarget() const { return m_dogfightTarget; }
    const HeldChannel& GetEngineChannel() const { return m_engineSound; }
    const HeldChannel& GetRumbleChannel() const { return m_rumbleSound; }
    const HeldChannel& GetSputterChannel() const { return m_sputterSound; }
    const HeldChannel& GetDiveChannel() const { return m_diveSound; }
    // The path speed of the current difficulty.
    float PathSpeed() const;

private:
    static bool PathEndCallback(void* owner);
    // The engine-flagged sound's channel for the airplane (not started); errorText names the sound's role.
    void MakeEngineChannel(SoundEffectType* sound, const char* errorText, HeldChannel& out);
    // Flight, ground contact and the model's placement.
    void Fly(float dt);
    void PlaceModel();
    void TriggerImpact(ImpactsType* impacts, int surfaceKind, const platform::Vec3& at);
    void UpdateFighter(float dt);
    bool WantsToFire() const;
    void UpdateBomber(float dt);
    void UpdateDiveBomber(float dt);
    void UpdateDebris(float dt);
    void SendNewControlPoints();
    bool PlanDive(bool kamikaze);
    bool PlanDogfightStep();
    // The crash path of crash kind k (1 right wing, 2 left wing, 3 nose, 4 tail).
    void PlanCrash(int k);
    // Sends a hit of this machine's shot to the host, or applies it in a single-player game.
    void TakeHit(int section, const platform::Vec3& localPoint, float damage, bool armorPiercing);
    void HandleSync(const NetMessage& message);
    void HandleHit(const NetMessage& message);
    void HandleDamage(const NetMessage& message);

    int m_id = -1;
    bool m_alive = true;
    platform::Vec3 m_aimPoint;
    float m_holdFireTime = 0;
    platform::Vec3 m_attackDirection;
    AirplaneType* m_type = nullptr;
    ModelInstance* m_instance = nullptr;
    bool m_intact = true;
    bool m_wreckVisible = true;
    float m_sectionHealth[kAirplaneSectionCount] = {};
    bool m_airborne = true;
    float m_startDelay = 0;
    SplinePath* m_path = nullptr;
    SmoothRandom m_roll;
    FlightMode m_flightMode = FollowPath;
    platform::Vec3 m_position;
    platform::Vec3 m_direction;
    float m_bank = 0;
    platform::Vec3 m_velocity;
    float m_specialAttackTime = 0;
    float m_timeTillAttack = 0;
    std::vector<float> m_gunTimers;
    Airplane* m_dogfightTarget = nullptr;
    int m_retargetWait = 0;
    BombBayState m_bombBayState = DoorsClosed;
    float m_doorTime = 0;
    std::vector<float> m_dropTimers;
    DiveState m_diveState = DiveWaiting;
    float m_releaseTimer = 0;
    float m_diveSoundDelay = 0;
    HeldChannel m_diveSound;
    float m_timeTillKamikaze = 0;
    EngineState m_engineState = EngineDead;
    HeldChannel m_engineSound;
    HeldChannel m_rumbleSound;
    HeldChannel m_sputterSound;
    std::vector<DebrisPiece> m_debris;
};
