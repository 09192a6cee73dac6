// LandingCraftLink: what the tanks ask of the boats. Landing craft of kind LCT carry tanks: a tank made for
// a craft is handed to it, a tank destroyed beside one is blown up completely, and a client takes a new
// tank only for a craft that is one. The boat manager implements it and Game::Init hands it to the tank
// manager; without one no craft exists.
#pragma once

#include "platform/math/MathTypes.h"

class Tank;

class LandingCraftLink {
public:
    virtual ~LandingCraftLink() = default;

    // Whether the boat index names a boat of kind LCT in the boat list.
    virtual bool IsLandingCraft(int boatIndex) const = 0;
    // The tank was made to ride aboard that boat (BoatManager::TankArrived).
    virtual void TankArrived(int boatIndex, Tank* tank) = 0;
    // Whether any boat of kind LCT lies within the distance (given squared) of the point.
    virtual bool IsLandingCraftNear(const platform::Vec3& point, float distanceSquared) const = 0;
};
