// Boat: one enemy boat or ship in play. It follows its spline path, pitches, rolls and (U-boats) dives with
// its speed, leaves a wake, plays its engine, behaves by kind (patrol boats wander, pause and turn; U-boats
// dive and surface; landing craft run for a beach point and put troops or tanks ashore; battleships, cargo
// ships and carriers cross the scene; carriers raise airplanes on an elevator and launch them), aims and
// fires its guns, burns when damaged, takes hits, sinks and leaves play. The host (or the single player)
// decides; a client's boat moves on the host's path points and follows its messages.
//
// Made and owned by the BoatManager, a child of it; its model instance and wake are its own children.
#pragma once

#include "battlefield/effects/EffectManager.h"
#include "engine/math/SmoothRandom.h"
#include "engine/render/Camera.h"
#include "platform/math/MathTypes.h"

#include <cstdint>
#include <vector>

class Airplane;
class BoatManager;
class BoatType;
class ModelInstance;
class SoundChannel;
class SplinePath;
class Tank;
class TrailStrip;
class TypeInfo;
struct BulletSlot;
struct NetMessage;

enum class BoatState : int {
    Cruise = 0,
    BroadsideRun = 1,
    SailHome = 2,
    Pause = 3,
    UTurn = 4,
    LandingRun = 6,
    Sinking = 7,
};

enum SinkKind : uint8_t {
    NotSinking = 0,
    SinkingAtSea = 1,
    SinkingAtShore = 2,
};

enum CarrierPhase : int {
    CarrierReady = 0,
    ElevatorRising = 1,
    Launching = 2,
};

enum GunAimState : int {
    Turning = 0,
    OnTarget = 2,
};

struct BoatGunState {
    // In a firing period.
    bool active = false;
    // Seconds left of the firing period or pause.
    float activityTimer = 0;
    float fireTimer = 0;
    float health = 0;
    GunAimState aimState = Turning;
    // ANTI_AIRCRAFT guns.
    Airplane* target = nullptr;
    // The angles the gun and barrel nodes stand at.
    float yaw = 0;
    float pitch = 0;
    // The yaw the gun was given as the boat started; its first shot is logged with how far it turned.
    float restYaw = 0;
    bool hasFired = false;
};

class Boat : public Camera {
public:
    // Fatal "model for %s not loaded, try deleting ExtraData.dat" when the type's model is not loaded.
    Boat(BoatType* type, int index, BoatManager* manager);
    ~Boat() override;

    // Keys stop here.
    void OnKey(int key, bool down) override;
    void Update(float dt) override;
    // False: stops the engine and gives the path back; then the model and the node.
    void SetActive(bool active) override;
    void HandleNetMessage(NetMessage* message) override;

    // Called once after construction by the manager.
    void Start();
    // The host's path generator.
    bool OnPathEnd();
    static bool OnPathEndEntry(void* owner);

    // Landing craft and carriers.
    void AddTank(Tank* tank);
    void RequestTanks(int count, TypeInfo* tankType);
    // Planes per wave are cut to the carrier's launch nodes.
    void SetCarrierPayload(int waves, int planesPerWave, TypeInfo* planeType);
    // Does nothing: a loss names the plane type, not its carrier, so UpdateCarrier counts its own planes.
    void CarrierPlaneLost(TypeInfo* planeType, int count);

    // Damage.
    int HitTest(const platform::Vec3& from, const platform::Vec3& to, const BulletSlot& slot,
                platform::Vec3* hitPoint);
    void Splash(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                bool firedByPlayer);
    // True when this call took the boat out of play.
    bool TakeDamage(int node, const platform::Vec3& point, float damage, bool armorPiercing);
    void StopEngine(bool withEffect);
    void Destroyed(bool beached);
    void Remove(bool credited);

    float Health() const { return m_hullHealth < m_sternHealth ? m_hullHealth : m_sternHealth; }
    bool IsAlive() const { return Health() > 0.0f; }
    // In play and counted.
    bool IsInPlay() const { return m_alive; }
    // A landing craft that has landed (on a client: at the host's word).
    bool IsLanded() const { return m_landed; }

    BoatType* GetType() const { return m_type; }
    int GetIndex() const { return m_index; }
    ModelInstance* GetModel() const { return m_model; }
    TrailStrip* GetWake() const { return m_wake; }
    SplinePath* GetPath() const { return m_path; }
    BoatState GetState() const { return m_state; }
    void SetState(BoatState state) { m_state = state; }
    SinkKind GetSinkKind() const { return m_sinkKind; }
    const platform::Vec3& GetPosition() const { return m_position; }
    const platform::Vec3& GetDirection() const { return m_direction; }
    const platform::Vec3& GetVelocity() const { return m_velocity; }
    float GetSpeed() const { return m_speed; }
    float GetBank() const { return m_bank; }
    float GetHullHealth() const { return m_hullHealth; }
    float GetSternHealth() const { return m_sternHealth; }
    float GetSinkTimer() const { return m_sinkTimer; }
    float GetLifeTimer() const { return m_lifeTimer; }
    float GetLandingTimer() const { return m_landingTimer; }
    void SetLandingTimer(float seconds) { m_landingTimer = seconds; }
    float GetPauseTimer() const { return m_pauseTimer; }
    float GetUTurnTimer() const { return m_uTurnTimer; }
    float GetSailHomeTimer() const { return m_sailHomeTimer; }
    bool IsDriftingBack() const { return m_driftingBack; }
    int GetTroopGroup() const { return m_troopGroup; }
    bool AreTroopsDeployed() const { return m_troopsDeployed; }
    const std::vector<Tank*>& GetTanksAboard() const { return m_tanks; }
    CarrierPhase GetCarrierPhase() const { return m_carrierPhase; }
    const std::vector<Airplane*>& GetCarrierPlanes() const { return m_carrierPlanes; }
    int GetWavesLeft() const { return m_wavesLeft; }
    int GetPlanesPerWave() const { return m_planesPerWave; }
    int GetPlanesOut() const { return m_planesOut; }
    float GetActiveRange() const { return m_activeRange; }
    float GetElevatorHeight() { return m_elevator.Advance(0.0f); }
    bool GunsAlive() const { return m_gunsAlive; }
    bool IsSlowEnough() const { return m_slowEnough; }
    const platform::Vec3& GetAimPoint() const { return m_aimPoint; }
    std::vector<BoatGunState>& GetGuns() { return m_guns; }
    SoundChannel* GetEngine() const { return m_engine.channel; }
    float GetSmallBurnTimer() const { return m_smallBurnTimer; }
    float GetBigBurnTimer() const { return m_bigBurnTimer; }

private:
    // Whether a landed craft still has cargo to put ashore (its ramp not down yet, troops or tanks
    // still aboard): its life timer waits.
    bool CargoPending() const;
    void UpdateBehaviour(float dt);
    void UpdateLandingCraft(float dt);
    void UnloadNextTank();
    void UpdateCarrier(float dt);
    void LaunchNextPlane();
    void UpdateRiders();
    void UpdateGuns(float dt);
    void UpdateGun(int i, float dt);
    void FireGun(int i);
    void SetGunAngles(int i, float yaw, float pitch);
    void UpdateFires(float dt);
    void UpdateSinkAnimation(float dt);
    void Land();
    void SendSync();
    void SendHitReport(int node, const platform::Vec3& point, float damage, bool armorPiercing);
    void ApplyHitReport(NetMessage* message, bool host);
    bool SegmentBlocked(const platform::Vec3& from, const platform::Vec3& to);
    platform::Vec3 NodeWorldPosition(int node);

    bool m_alive = false;
    platform::Vec3 m_aimPoint;
    BoatType* m_type;
    BoatManager* m_manager;
    ModelInstance* m_model = nullptr;
    TrailStrip* m_wake = nullptr;
    float m_hullHealth = 0;
    float m_sternHealth = 0;
    float m_sinkTimer = 0;
    float m_lifeTimer = 0;
    BoatState m_state = BoatState::Cruise;
    SinkKind m_sinkKind = NotSinking;
    SplinePath* m_path = nullptr;
    bool m_driftingBack = false;
    platform::Vec3 m_position;
    platform::Vec3 m_direction;
    float m_bank = 0;
    platform::Vec3 m_velocity;
    float m_speed = 0;
    float m_pauseTimer = 0;
    float m_uTurnTimer = 0;
    float m_sailHomeTimer = 0;
    float m_landingTimer = 0;
    int m_troopGroup = -1;
    bool m_troopsDeployed = false;
    bool m_landed = false;
    std::vector<Tank*> m_tanks;
    float m_unloadTimer = 0;
    CarrierPhase m_carrierPhase = CarrierReady;
    float m_launchTimer = 0;
    SmoothRandom m_elevator;
    // Planes of the current wave still aboard.
    std::vector<Airplane*> m_carrierPlanes;
    // Every plane of the current wave, aboard or launched.
    std::vector<Airplane*> m_wavePlanes;
    float m_activeRange = 0;
    int m_wavesLeft = 0;
    int m_planesPerWave = 0;
    TypeInfo* m_planeType = nullptr;
    int m_planesOut = 0;
    bool m_gunsAlive = true;
    bool m_slowEnough = false;
    std::vector<BoatGunState> m_guns;
    float m_smallBurnTimer = 0;
    float m_bigBurnTimer = 0;
    HeldChannel m_engine;
    int m_index;
};
