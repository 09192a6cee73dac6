// BoatManager: owns every boat of the current mission, creates boats for the waves and plans each new
// boat's route by its kind, passes bullet hits and explosions on to the boats, routes the boat messages
// (id band 0x200) to the boat they name, and empties itself when a mission is cancelled. A child of the
// game object; the boats are its children. The one of the game is g_boatManager.
#pragma once

#include "battlefield/boats/BulletGunnery.h"
#include "battlefield/bullets/BulletTarget.h"
#include "battlefield/tanks/LandingCraftLink.h"
#include "engine/core/SceneNode.h"

#include <vector>

class Boat;
class BoatAirLink;
class BoatCargoLink;
class BoatGunnery;
class BoatType;
class MissionLink;
class Tank;
class TypeDatabase;
class TypeInfo;
struct NetMessage;

class BoatManager : public SceneNode, public BulletTarget, public LandingCraftLink {
public:
    // The most boats one mission wave may send: six times the largest wave of the campaign (the boats'
    // routes are tested against one another); a mission file asking for more is refused at load.
    static constexpr int kMaxWaveBoats = 64;

    // Empty, active. Becomes g_boatManager.
    BoatManager();
    // Unregisters from the network session; its boats go with its children. Clears g_boatManager when it is
    // this one.
    ~BoatManager() override;

    // Listens to the band 0x200, sets the messages' least lengths, reads BoatTurretDebug. True.
    bool Init();

    // count boats of the type with their routes; the index of the first, -1 when count < 1.
    int AddBoats(int count, BoatType* type);
    Boat* NewBoat(BoatType* type);
    // Deletes every boat (a cancelled mission).
    void Reset();
    // No boat but cargo ships still in play.
    bool AllBoatsDone() const;
    // The tank manager's landing craft: the LCTs of the list (near: those still shown).
    bool IsLandingCraft(int boatIndex) const override;
    void TankArrived(int boatIndex, Tank* tank) override;
    bool IsLandingCraftNear(const platform::Vec3& point, float distanceSquared) const override;
    void PlaneLost(TypeInfo* planeType, bool credited, int count);
    // The carrier payload of the boat of that index (others are ignored).
    void SetCarrierPayload(int boatIndex, int waves, int planesPerWave, TypeInfo* planeType);

    ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, const BulletSlot& slot,
                       platform::Vec3* hitPoint) override;
    void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer) override;
    void HandleNetMessage(NetMessage* message) override;

    // Indices handed out this mission; the boat of an index, null outside the list or for an index a
    // client skipped (the host's boat of a type it cannot show).
    int GetBoatCount() const { return static_cast<int>(m_boats.size()); }
    Boat* GetBoat(int index) const;
    bool IsTurretDebug() const { return m_turretDebug; }

    // The battlefield's other parts, handed over by Game::Init (tests hand their doubles); each may be null.
    // The gunnery is the bullet manager's unless another is set.
    void SetMissionLink(MissionLink* mission) { m_mission = mission; }
    void SetAirLink(BoatAirLink* air) { m_air = air; }
    void SetCargoLink(BoatCargoLink* cargo) { m_cargo = cargo; }
    void SetGunnery(BoatGunnery* gunnery) { m_gunnery = gunnery; }
    // The database whose indices 0x201 names.
    void SetTypeDatabase(TypeDatabase* database) { m_database = database; }
    MissionLink* GetMissionLink() const { return m_mission; }
    BoatAirLink* GetAirLink() const { return m_air; }
    BoatCargoLink* GetCargoLink() const { return m_cargo; }
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const;
    BoatGunnery* GetGunnery() const { return m_gunnery; }

private:
    void PlanRoute(Boat& boat);
    void PlanPatrol(Boat& boat, float far);
    void PlanLandingRun(Boat& boat, float far);
    void PlanBroadsideRun(Boat& boat, float far, float exit);

    std::vector<Boat*> m_boats;
    bool m_turretDebug = false;
    bool m_listening = false;
    MissionLink* m_mission = nullptr;
    BoatAirLink* m_air = nullptr;
    BoatCargoLink* m_cargo = nullptr;
    BulletGunnery m_bulletGunnery;
    BoatGunnery* m_gunnery = &m_bulletGunnery;
    TypeDatabase* m_database = nullptr;
};

extern BoatManager* g_boatManager;
