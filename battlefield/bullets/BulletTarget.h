// BulletTarget: what the bullet manager asks of the things a projectile can hit (the airplanes, the
// player's seat, the soldiers, the tanks and the boats). Each manager implements it and Game::Init hands
// it to the bullet manager; a target that was not handed over is skipped.
#pragma once

#include "battlefield/bullets/ImpactKind.h"
#include "platform/math/MathTypes.h"

struct BulletSlot;

class BulletTarget {
public:
    virtual ~BulletTarget() = default;

    // One flight step of the projectile in slot, from stepStart to stepEnd. On a hit the target applies
    // (or, for a shot of this machine in a networked game, reports) the damage, writes the hit point and
    // returns its impact kind; kImpactNone when nothing was hit. A remote copy's hit applies nothing.
    virtual ImpactKind HitTest(const platform::Vec3& stepStart, const platform::Vec3& stepEnd,
                               const BulletSlot& slot, platform::Vec3* hitPoint) = 0;

    // Damage to everything of the target within radius of centre, falling off with distance as the target
    // defines; firedByPlayer tells which side the explosion belongs to.
    virtual void SplashDamage(const platform::Vec3& centre, float radius, float damage, bool armorPiercing,
                              bool firedByPlayer) = 0;
};
