// The player's shots through the bullet manager.
#include "game/player/GameGunfire.h"

#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"

void GameGunfire::Fire(TypeInfo* bullet, const platform::Vec3& position, const platform::Vec3& velocity,
                       float spinRate, const platform::Vec3& spinAxis) {
    if (g_bulletManager)
        g_bulletManager->Fire(dynamic_cast<BulletType*>(bullet), position, velocity, true, false, spinRate,
                              spinAxis);
}

void GameGunfire::FireAt(TypeInfo* bullet, const platform::Vec3& from, const platform::Vec3& target,
                         float flightTime, float spinRate, const platform::Vec3& spinAxis) {
    if (g_bulletManager)
        g_bulletManager->FireAt(dynamic_cast<BulletType*>(bullet), from, target, flightTime, true, false,
                                spinRate, spinAxis);
}

void GameGunfire::ShotDamage(const BulletSlot& slot, float& damage, bool& armorPiercing) const {
    damage = slot.type ? slot.type->damage : 0.0f;
    armorPiercing = slot.type && slot.type->armorPiercing;
}
