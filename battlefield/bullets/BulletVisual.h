// BulletVisual: how a projectile is drawn, the value of its "type" key.
#pragma once

enum BulletVisual : int {
    kBulletSprite = 0, // "SPRITE": a camera-facing sprite
    kBulletModel = 1,  // "MODEL": one node of a model, turned to the flight direction
    kBulletStrip = 2,  // "STRIP": a textured quad stretched along the flight
};
