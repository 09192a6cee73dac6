// Tank: one tank of the battlefield. It rides aboard its landing craft until the craft releases it down
// the ramp, then drives along a generated wandering path within its type's range band, pauses now and then,
// and while slowed below half its speed swings turret and barrel onto the player and shells him. Destroying
// the base or the turret kills it: it coasts to a stop, burns, is charred and its wreck fades out; one
// destroyed aboard or beside a landing craft is blown up completely.
//
// In a networked game the host drives every tank and sends its path points; clients follow them and take
// damage only from the host's damage messages. Made and owned by the TankManager, a child of it.
#pragma once

#include "battlefield/effects/EffectManager.h"
#include "engine/render/Camera.h"
#include "platform/math/MathTypes.h"

#include <cstdint>

class ModelInstance;
class SplinePath;
class TankManager;
class TankType;
struct NetMessage;

class Tank : public Camera {
public:
    // The tank's path modes.
    static constexpr int kPathDriving = 0;
    static constexpr int kPathPauseDue = 1;
    static constexpr int kPathStopping = 2;
    // Aim states.
    static constexpr int kAimTurning = 0;
    static constexpr int kAimOnTarget = 2;
    // Beyond this distance from the origin a client takes its tank out of play.
    static constexpr float kClientRemovalDistance = 7000.0f;
    // A tank destroyed this close to a landing craft (squared: 1500 units) is blown up completely.
    static constexpr float kCraftBlastDistanceSquared = 2250000.0f;

    // Only through TankManager::SpawnTank. Fatal when the type's model is not loaded or one of its engine
    // sounds is no engine sound. The engine and idle channels are made but not started.
    Tank(TankManager& manager, TankType* type, int index);
    // Frees the path and releases the channels still held.
    ~Tank() override;

    // Keys are swallowed.
    void OnKey(int key, bool down) override;
    void Update(float dt) override;
    // Off frees the path; the instance follows.
    void SetActive(bool on) override;
    // 0x802 on a client, 0x803 on the host, 0x804 anywhere.
    void HandleNetMessage(NetMessage* message) override;

    // Resets the tank for driving: alive, every zone whole, the path started again.
    void Launch();
    // The landing craft releases the tank on its exit path: the tank is on land, follows the ramp's height
    // until the ground is higher, may not pause or fire for delay seconds, and its engine sounds start.
    void Disembark(float delay);
    // The landing craft carries the tank: the model's root is the slot's world matrix, position its
    // translation, and the tank moves as the craft does.
    void RideAboard(const platform::Matrix& root, const platform::Vec3& position,
                    const platform::Vec3& direction, float bank, const platform::Vec3& velocity, float speed);

    // One projectile step: kImpactTank (8) when it hit a zone's collision node, 0 otherwise. The damage is
    // applied at once in single play, reported to every machine in a networked game (not for a remote
    // copy). hitPoint receives the point in the world.
    int HitTest(const platform::Vec3& start, const platform::Vec3& end, float damage, bool armorPiercing,
                bool remote, platform::Vec3* hitPoint);
    // An explosion: every zone whose drawn node the sphere touches takes its share.
    void Splash(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                bool firedByPlayer);
    // Damage to a zone (base 0, turret 1, barrel 2 share the turret's health; 3 nothing). True when it
    // killed the tank.
    bool TakeDamage(int zone, const platform::Vec3& point, float damage, bool armorPiercing);
    // Takes the tank out of play once: credit (not on a client) when credited, its engine sounds released,
    // the mission told. False when it was dead already.
    bool Kill(bool credited);
    // The path generator (host and single play).
    static bool OnPathEnd(void* tank);

    int GetIndex() const { return m_index; }
    bool IsAlive() const { return m_alive; }
    TankType* GetType() const { return m_type; }
    ModelInstance* GetInstance() const { return m_instance; }
    SplinePath* GetPath() const { return m_path; }
    bool IsDriving() const { return m_driving; }
    bool IsTurretWorking() const { return m_turretWorking; }
    float GetBaseHealth() const { return m_baseHealth; }
    float GetTurretHealth() const { return m_turretHealth; }
    float GetWreckTime() const { return m_wreckTime; }
    bool IsOnLand() const { return m_onLand; }
    float GetDisembarkDelay() const { return m_disembarkDelay; }
    bool IsLeavingCraft() const { return m_leavingCraft; }
    int GetPathMode() const { return m_pathMode; }
    float GetPauseTimer() const { return m_pauseTimer; }
    const platform::Vec3& GetPosition() const { return m_position; }
    const platform::Vec3& GetDirection() const { return m_direction; }
    const platform::Vec3& GetVelocity() const { return m_velocity; }
    float GetPathSpeed() const { return m_pathSpeed; }
    bool IsSlowed() const { return m_slowed; }
    float GetFireTimer() const { return m_fireTimer; }
    int GetAimState() const { return m_aimState; }
    const platform::Vec3& GetAimPoint() const { return m_aimPoint; }
    // The current turret yaw and barrel pitch (radians), read back from their matrices.
    float GetTurretYaw();
    float GetBarrelPitch();
    const HeldChannel& GetEngineChannel() const { return m_engineChannel; }
    const HeldChannel& GetIdleChannel() const { return m_idleChannel; }

    // The manager starts a tank made for a landing craft aboard it (false), any other on land.
    void SetOnLand(bool onLand) { m_onLand = onLand; }

private:
    // Makes a loop of the sound effect for the tank's speed; the channel is not started. what names it in
    // the fatal text.
    void MakeEngineChannel(SoundEffectType* sound, HeldChannel& channel, const char* what);
    // Advance along the path and place the model.
    void Drive(float dt);
    // Turret and barrel onto the aim; fires when on target.
    void AimAndFire(float dt);
    // The host's path points to send.
    void SendSyncs();
    // A hit to report or apply.
    void Report(int zone, const platform::Vec3& point, float damage, bool armorPiercing);
    void SendDamage(int zone, const platform::Vec3& point, float damage, bool armorPiercing, uint32_t killer);
    // Destroyed base or turret: the stop, the effect and the charring.
    void KnockOut(bool baseDestroyed);

    TankManager& m_manager;
    int32_t m_index;
    bool m_alive = false;
    platform::Vec3 m_aimPoint;
    TankType* m_type;
    ModelInstance* m_instance = nullptr;
    bool m_driving = false;
    bool m_turretWorking = false;
    float m_baseHealth = 0;
    float m_turretHealth = 0;
    float m_wreckTime = 0;
    bool m_onLand = true;
    float m_disembarkDelay = 0;
    bool m_leavingCraft = false;
    int32_t m_pathMode = kPathDriving;
    SplinePath* m_path = nullptr;
    float m_pauseTimer = 0;
    platform::Vec3 m_position;
    platform::Vec3 m_direction;
    float m_bank = 0;
    platform::Vec3 m_velocity;
    float m_pathSpeed = 0;
    bool m_slowed = false;
    float m_fireTimer = 0;
    // Whether the gun has fired since the launch: the first shot is logged.
    bool m_hasFired = false;
    int32_t m_aimState = kAimTurning;
    HeldChannel m_engineChannel;
    HeldChannel m_idleChannel;
};
