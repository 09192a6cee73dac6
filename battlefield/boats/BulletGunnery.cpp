// The boats' gunnery through the bullet manager.
#include "battlefield/boats/BulletGunnery.h"

#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"

using platform::Vec3;

float BulletGunnery::FlightTime(const Vec3& a, const Vec3& b, float speed, float factor) {
    return ::FlightTime(a, b, speed, factor);
}

Vec3 BulletGunnery::SolveBallisticVelocity(BulletType* bulletType, const Vec3& from, const Vec3& fromVelocity,
                                           const Vec3& target, const Vec3& targetVelocity, float flightTime) {
    return ::SolveBallisticVelocity(bulletType, from, fromVelocity, target, targetVelocity, flightTime);
}

void BulletGunnery::Fire(BulletType* bulletType, const Vec3& position, const Vec3& velocity) {
    if (g_bulletManager && bulletType)
        g_bulletManager->Fire(bulletType, position, velocity, false, false, 0.0f, {0, 0, 1});
}

float BulletGunnery::DirectDamage(const BulletSlot& slot) {
    return slot.type ? slot.type->damage : 0.0f;
}

bool BulletGunnery::IsArmorPiercing(const BulletSlot& slot) {
    return slot.type && slot.type->armorPiercing;
}

bool BulletGunnery::IsRemote(const BulletSlot& slot) {
    return slot.remote;
}
