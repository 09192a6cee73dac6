// The player's shots as the game flies them: through the bullet manager (g_bulletManager), of the player's
// side and never remote; the damage of an enemy projectile is its BulletType's.
#pragma once

#include "game/player/PlayerGunfire.h"

class GameGunfire : public PlayerGunfire {
public:
    void Fire(TypeInfo* bullet, const platform::Vec3& position, const platform::Vec3& velocity,
              float spinRate, const platform::Vec3& spinAxis) override;
    void FireAt(TypeInfo* bullet, const platform::Vec3& from, const platform::Vec3& target, float flightTime,
                float spinRate, const platform::Vec3& spinAxis) override;
    void ShotDamage(const BulletSlot& slot, float& damage, bool& armorPiercing) const override;
};
