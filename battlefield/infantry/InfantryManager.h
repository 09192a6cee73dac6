// InfantryManager: owns every soldier of the battlefield. Landing craft put a landing party aboard when
// they reach the beach (SpawnGroup) and send it ashore when the ramp is down (DeployGroup); projectiles of
// the players' side ask it for hits and splash; the mission asks whether any soldier lives and clears it
// when a mission ends.
//
// In a networked game the host makes and deploys every soldier and announces it (0x901, 0x902): the other
// machines make the same soldiers in the same order, so a soldier's index in the list names it everywhere.
// A machine whose own projectile hits a soldier reports it to the host (0x904), which applies it and
// relays it to the others (0x905).
//
// A child of the game object, made and registered by Game::Init; g_infantryManager is set while it lives.
// The soldiers are its children and live until Clear (a mission is cancelled) or the tree is deleted.
#pragma once

#include "battlefield/bullets/BulletTarget.h"
#include "engine/render/Camera.h"

#include <vector>

class InfantryInfo;
class MissionLink;
class Soldier;
class TypeDatabase;
struct NetMessage;

class InfantryManager : public Camera, public BulletTarget {
public:
    // Forward and side spreads a landing craft puts its party in.
    static constexpr float kLandingForwardSpread = 300.0f;
    static constexpr float kLandingSideSpread = 40.0f;

    // Sets g_infantryManager.
    InfantryManager();
    // Removes the network registration; clears g_infantryManager.
    ~InfantryManager() override;

    // Listens to the band 0x900 of the network session (no system messages) and sets the messages' least
    // lengths. Once, by Game::Init.
    void RegisterNetHandler();
    // The mission the soldiers report their deaths to and the landing parties take their types from; null
    // for none (then nothing is reported and no party is made).
    void SetMissionLink(MissionLink* mission) { m_mission = mission; }
    MissionLink* GetMissionLink() const { return m_mission; }
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const {
        return !m_mission ? "mission link" : !m_database ? "type database" : nullptr;
    }
    // The records 0x901 names by index; null refuses every 0x901.
    void SetTypeDatabase(TypeDatabase* database) { m_database = database; }

    // On the host, announces the soldier first; then makes it with the next index and adds it.
    Soldier* SpawnSoldier(InfantryInfo* type, const platform::Vec3& position, int group);
    // Riflemen, then mortar men of the mission's types, spread forward along direction and to both sides
    // around centre; all in one new group, whose number is returned. Both types are asked for first (the
    // mission stops the program when it lacks one). Run on the host and in single play.
    int SpawnGroup(int gunGuys, int mortarGuys, const platform::Vec3& centre, const platform::Vec3& direction,
                   float forwardSpread, float sideSpread);
    // On the host, announces it first; then deploys every soldier of the group, in list order.
    void DeployGroup(int group);
    // Deletes every soldier; the next party is group 0 and the next soldier index 0.
    void Clear();
    // True when no soldier is alive (also with none).
    bool AllDead() const;

    // Every soldier in list order, the dead too; the first hit wins.
    ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, const BulletSlot& slot,
                       platform::Vec3* hitPoint) override;
    // The same for a projectile's damage and origin given directly.
    ImpactKind HitTestShot(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, float damage,
                           bool remote, platform::Vec3* hitPoint);
    void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer) override;
    // 0x901 and 0x902 from the host; 0x904 and 0x905 routed to the soldier they name. Malformed messages
    // (an index outside the database or the list, a record that is no infantry, values that are not
    // finite, negative damage, a bad explosion byte, a sender that may not send it) are dropped.
    void HandleNetMessage(NetMessage* message) override;

    // Indices handed out this mission; the soldier of an index, null outside the list or for an index a
    // client skipped (the host's soldier of a record it does not have).
    int GetSoldierCount() const { return static_cast<int>(m_soldiers.size()); }
    Soldier* GetSoldier(int index) const;
    int GetNextGroup() const { return m_nextGroup; }

private:
    int m_nextGroup = 0;
    std::vector<Soldier*> m_soldiers;
    MissionLink* m_mission = nullptr;
    TypeDatabase* m_database = nullptr;
    bool m_registered = false;
};

// The one infantry manager; null before it is made and after it is deleted.
extern InfantryManager* g_infantryManager;
