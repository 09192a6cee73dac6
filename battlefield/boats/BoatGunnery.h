// BoatGunnery: what the boats ask of the bullets: the ballistics of a shot, the firing itself, and the
// values of a projectile that hit a boat. Game::Init hands the boat manager one on the bullet manager.
#pragma once

#include "platform/math/MathTypes.h"

class BulletType;
struct BulletSlot;

class BoatGunnery {
public:
    virtual ~BoatGunnery() = default;

    // Seconds a projectile takes from a to b at speed, times factor; 0 for speed 0.
    virtual float FlightTime(const platform::Vec3& a, const platform::Vec3& b, float speed, float factor) = 0;
    // The launch velocity (relative to a shooter moving at fromVelocity) that meets the moving target after
    // flightTime seconds.
    virtual platform::Vec3 SolveBallisticVelocity(BulletType* bulletType, const platform::Vec3& from,
                                                  const platform::Vec3& fromVelocity,
                                                  const platform::Vec3& target,
                                                  const platform::Vec3& targetVelocity, float flightTime) = 0;
    // An enemy shot (not the player's, not remote, no spin).
    virtual void Fire(BulletType* bulletType, const platform::Vec3& position,
                      const platform::Vec3& velocity) = 0;
    // The projectile's direct damage, armour-piercing flag, and whether it is the copy of another
    // machine's shot.
    virtual float DirectDamage(const BulletSlot& slot) = 0;
    virtual bool IsArmorPiercing(const BulletSlot& slot) = 0;
    virtual bool IsRemote(const BulletSlot& slot) = 0;
};
