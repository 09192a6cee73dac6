// BulletGunnery: the boats' gunnery on the bullet manager (g_bulletManager) and its ballistic helpers; the
// one Game::Init hands the boat manager.
#pragma once

#include "battlefield/boats/BoatGunnery.h"

class BulletGunnery : public BoatGunnery {
public:
    float FlightTime(const platform::Vec3& a, const platform::Vec3& b, float speed, float factor) override;
    platform::Vec3 SolveBallisticVelocity(BulletType* bulletType, const platform::Vec3& from,
                                          const platform::Vec3& fromVelocity, const platform::Vec3& target,
                                          const platform::Vec3& targetVelocity, float flightTime) override;
    // Nothing without a bullet manager.
    void Fire(BulletType* bulletType, const platform::Vec3& position,
              const platform::Vec3& velocity) override;
    float DirectDamage(const BulletSlot& slot) override;
    bool IsArmorPiercing(const BulletSlot& slot) override;
    bool IsRemote(const BulletSlot& slot) override;
};
