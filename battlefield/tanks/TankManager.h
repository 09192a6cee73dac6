// TankManager: owns every tank of the battlefield. It makes the tanks the landing craft ask for (and, on a
// client, the ones the host announces), answers the bullets' hit and splash tests for the player's
// projectiles, and is the network listener of the tank band 0x800. A tank's position in the list is its
// index, which names it in the messages; dead tanks stay listed, inactive, until Clear.
//
// A child of the game object, made by Game::Init; g_tankManager is set while it lives.
#pragma once

#include "battlefield/bullets/BulletTarget.h"
#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

#include <vector>

class LandingCraftLink;
class MissionLink;
class Tank;
class TypeDatabase;
class TankType;
struct NetMessage;

class TankManager : public SceneNode, public BulletTarget {
public:
    // No tanks. Sets g_tankManager.
    TankManager();
    // Leaves the network session's listeners and deletes the tanks. Clears g_tankManager.
    ~TankManager() override;

    // Listens to the band 0x800 and sets the messages' least lengths.
    void RegisterNetHandler();
    // A new tank of the type with the next index, launched and added as a child. craftIndex -1 starts it on
    // land; another hands it to that landing craft, aboard. The host announces it.
    Tank* SpawnTank(TankType* type, int craftIndex);
    // Deletes every tank (a cancelled mission).
    void Clear();
    // True when no tank is alive.
    bool AllDead() const;

    // BulletTarget: every active tank in order; the first hit's kind.
    ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, const BulletSlot& slot,
                       platform::Vec3* hitPoint) override;
    // The same with the projectile's values (damage, armour piercing, remote copy).
    ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd, float damage,
                       bool armorPiercing, bool remote, platform::Vec3* hitPoint);
    void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                      bool firedByPlayer) override;
    // 0x801 makes a tank (clients, from the host); the others go to the tank they name.
    void HandleNetMessage(NetMessage* message) override;

    // The mission the tanks report to and ask nothing else of; null for none.
    void SetMissionLink(MissionLink* mission) { m_mission = mission; }
    MissionLink* GetMissionLink() const { return m_mission; }
    // The boats' side of the landing craft; null for none.
    void SetLandingCraftLink(LandingCraftLink* craft) { m_craft = craft; }
    LandingCraftLink* GetLandingCraftLink() const { return m_craft; }
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const;
    // The definitions a new-tank message names by index; null for none (no message makes a tank).
    void SetTypeDatabase(TypeDatabase* database) { m_database = database; }

    // Indices handed out this mission; the tank of an index, null outside the list or for an index a client
    // skipped (the host's tank it cannot show).
    int GetTankCount() const { return static_cast<int>(m_tanks.size()); }
    Tank* GetTank(int index) const;

private:
    void HandleNewTank(const NetMessage& message);

    std::vector<Tank*> m_tanks;
    MissionLink* m_mission = nullptr;
    LandingCraftLink* m_craft = nullptr;
    TypeDatabase* m_database = nullptr;
    bool m_listening = false;
};

// The one tank manager; null before it is made and after it is deleted.
extern TankManager* g_tankManager;
