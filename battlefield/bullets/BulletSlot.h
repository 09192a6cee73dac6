// BulletSlot: one projectile in flight, an entry of the bullet manager's fixed table. Targets read it in
// their hit tests: the type for the damage, firedByPlayer for the side, remote for a copy of a shot fired
// on another machine (whose hits nobody applies or reports).
#pragma once

#include "platform/math/MathTypes.h"

class BulletType;
class TrailStrip;
struct RenderItem;

struct BulletSlot {
    bool active = false;
    // Ended; only the ribbon is still fading (life counts its seconds).
    bool dying = false;
    BulletType* type = nullptr;
    // The shot belongs to the player's side.
    bool firedByPlayer = false;
    // The world matrix; its fourth row is the position.
    platform::Matrix matrix;
    // The position at the start of the current step.
    platform::Vec3 previousPosition;
    // Units per second.
    platform::Vec3 velocity;
    // Radians per second about spinAxis (a unit vector).
    float spinRate = 0;
    platform::Vec3 spinAxis{0, 0, 1};
    // Seconds left; while dying, seconds of ribbon left.
    float life = 0;
    // The engine's draw item; null while dying.
    RenderItem* drawItem = nullptr;
    // The copy of a shot fired on another machine.
    bool remote = false;
    // The strip's width runs along +Z instead of across the flight (set for remote copies).
    bool verticalStrip = false;
    // Handle of the running trail effect, 0 without.
    int trailEffect = 0;
    // The ribbon following the projectile (a child of the manager), null without.
    TrailStrip* ribbon = nullptr;

    platform::Vec3 Position() const { return {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]}; }
    void SetPosition(const platform::Vec3& p) {
        matrix.m[3][0] = p.x;
        matrix.m[3][1] = p.y;
        matrix.m[3][2] = p.z;
    }
};
