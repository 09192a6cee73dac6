// AirplaneManager: owns every airplane of the running mission. It spawns the mission's waves and the air
// resupply (SpawnGroup), the player's three special attacks, carrier airplanes (CreateAirplane) and, on a
// client, the airplanes the host announces. Spawning places each airplane on its first path legs (a
// formation for its kind from a random entry point on the sea side); from there each airplane's own
// flight logic extends its path. It answers the bullets' hit tests and splash damage for all airplanes,
// tells the mission whether hostile airplanes remain, and routes the messages 0x100-0x1FF. It is the boats'
// air link: a carrier's planes are made, carried, launched and lost through it, and the boats'
// anti-aircraft guns find the players' airplanes with it.
//
// Ids: every airplane made takes the next id, counted from 0 after DeleteAll; host and clients make the
// airplanes in the same order, so the id names the same airplane everywhere.
//
// A member and child of the game object, made by Game::Init (the viewer's is never added); g_airplaneManager
// is set while it lives.
#pragma once

#include "battlefield/boats/BoatAirLink.h"
#include "battlefield/bullets/BulletTarget.h"
#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

#include <vector>

class Airplane;
class AirplaneType;
class ImpactsType;
class MissionLink;
class TypeDatabase;
struct NetMessage;

class AirplaneManager : public SceneNode, public BulletTarget, public BoatAirLink {
public:
    // The formation has seven places; special attacks of more airplanes continue the V beyond them.
    static constexpr int kFormationPlaces = 7;
    static constexpr int kPlacementAttempts = 100;
    static constexpr int kStepsPerLeg = 100;
    // The most airplanes one mission wave may send, its carriers' first waves included: over fourteen times
    // the largest wave of the campaign; a mission file asking for more is refused at load.
    static constexpr int kMaxWaveAirplanes = 256;

    // Empty, next id 0; sets g_airplaneManager.
    AirplaneManager();
    // Leaves the session's listeners; the airplanes go as children. Clears g_airplaneManager.
    ~AirplaneManager() override;

    // Listens to the band 0x100-0x1FF and sets the messages' least lengths. True.
    bool RegisterNetHandler();
    // The mission the airplanes report their ends to; null for none.
    void SetMissionLink(MissionLink* mission) { m_mission = mission; }
    MissionLink* GetMissionLink() const { return m_mission; }
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const {
        return !m_mission ? "mission link" : !m_database ? "type database" : nullptr;
    }
    // The definitions the host's announcements name by index, and where "Default Impacts" is found; null
    // for none.
    void SetTypeDatabase(TypeDatabase* database);
    // The impacts every airplane falls back on: the "Impacts" record "Default Impacts", null without one.
    ImpactsType* GetDefaultImpacts() const { return m_defaultImpacts; }

    void HandleNetMessage(NetMessage* message) override;

    // Spawns count airplanes of the type in groups of its kind (nothing for 0 or less).
    void SpawnGroup(int count, AirplaneType* type);
    // The player's special attacks along the horizontal unit direction. Each returns the number of airplanes
    // it placed: count, or 0 when no placement worked (the airplanes it made are deleted again).
    int SpecialAttackAirStrike(int count, AirplaneType* type);
    int SpecialAttackTorpedoRun(int count, AirplaneType* type, const platform::Vec3& direction);
    int SpecialAttackBombingRun(int count, AirplaneType* type, const platform::Vec3& direction);

    // A new airplane with the next id, a child of the manager; a carrier slot of 0 or more waits on its
    // carrier (not airborne). The host announces it; a client's starts inactive.
    Airplane* CreateAirplane(AirplaneType* type, float startDelay, int carrierSlot);

    // The boats' air link. A carrier's plane is made on its deck (not airborne, no start delay); null for a
    // definition that is no airplane type loaded for play. A plane killed on the deck goes down with its
    // carrier: it leaves play at once.
    Airplane* CreateCarrierPlane(TypeInfo* planeType, int carrierIndex) override;
    bool IsAlive(Airplane* plane) override;
    bool IsFlying(Airplane* plane) override;
    void SetFlying(Airplane* plane) override;
    void Kill(Airplane* plane, bool credited) override;
    void Deactivate(Airplane* plane) override;
    SplinePath* GetPath(Airplane* plane) override;
    // An airplane keeps no speed of its own: its path has the type's.
    void Ride(Airplane* plane, const platform::Matrix& root, const platform::Vec3& position,
              const platform::Vec3& direction, float bank, const platform::Vec3& velocity,
              float speed) override;
    void GetFriendlyPlanes(std::vector<BoatAirTarget>& out) override;
    ScoringGroup* GetScoringGroup(TypeInfo* planeType) override;

    ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, const BulletSlot& slot,
                       platform::Vec3* hitPoint) override;
    void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer) override;

    // Deletes every airplane; the next id is 0 again (a mission is cancelled).
    void DeleteAll();
    // True when no hostile airplane but transports is alive.
    bool AllHostilesGone() const;

    int GetAirplaneCount() const { return static_cast<int>(m_airplanes.size()); }
    Airplane* GetAirplane(int index) const;
    const std::vector<Airplane*>& GetAirplanes() const { return m_airplanes; }
    int GetNextId() const { return m_nextId; }
    // The running mission's difficulty through the player link (Soldier without one).
    static int Difficulty();

    // The V offset of a formation place: u the flight direction, v its side (u.y, -u.x, 0), s the scale.
    static platform::Vec3 FormationOffset(int place, const platform::Vec3& u, float s);

private:
    void SpawnFighterGroup(int count, AirplaneType* type, bool diveBomberPlaces);
    void SpawnTransport(AirplaneType* type);
    void SpawnBomberGroup(int count, AirplaneType* type);
    void SpawnKamikaze(AirplaneType* type);
    void SpawnV1(AirplaneType* type);
    // Copies the leader's control points to the others at their V places; false at the first refusal.
    bool CopyFormation(const std::vector<Airplane*>& group, const platform::Vec3& firstDirection,
                       float scale);
    std::vector<Airplane*> CreateGroup(int count, AirplaneType* type);
    // Deletes the airplanes (the last ones made) and gives their ids back.
    void DeleteLast(const std::vector<Airplane*>& group);
    Airplane* FindById(int id) const;
    void HandleNewAirplane(const NetMessage& message);

    std::vector<Airplane*> m_airplanes;
    int m_nextId = 0;
    MissionLink* m_mission = nullptr;
    TypeDatabase* m_database = nullptr;
    ImpactsType* m_defaultImpacts = nullptr;
};

// The one airplane manager; null before it is made and after it is deleted.
extern AirplaneManager* g_airplaneManager;
