// What the player manager asks of the projectiles: fire a shot of a "Bullet" record with a velocity, or
// thrown to land on a target after a flight time, always of the player's side and never remote; and read
// the damage of an enemy projectile that hits the player's seat. The base class flies nothing and reads
// every projectile as harmless. Game::Init hands the player manager one that goes to the bullet manager;
// tests hand it their own.
#pragma once

#include "platform/math/MathTypes.h"

class TypeInfo;
struct BulletSlot;

class PlayerGunfire {
public:
    virtual ~PlayerGunfire() = default;

    virtual void Fire(TypeInfo* /*bullet*/, const platform::Vec3& /*position*/,
                      const platform::Vec3& /*velocity*/, float /*spinRate*/,
                      const platform::Vec3& /*spinAxis*/) {}
    virtual void FireAt(TypeInfo* /*bullet*/, const platform::Vec3& /*from*/,
                        const platform::Vec3& /*target*/, float /*flightTime*/, float /*spinRate*/,
                        const platform::Vec3& /*spinAxis*/) {}
    // The direct-hit damage of the projectile in slot and whether it pierces armour.
    virtual void ShotDamage(const BulletSlot& /*slot*/, float& damage, bool& armorPiercing) const {
        damage = 0;
        armorPiercing = false;
    }
};
