// ImpactKind: what a projectile hit in one flight step; also the index of an impact table's effects.
#pragma once

enum ImpactKind : int {
    kImpactNone = 0,
    kImpactWater = 1,
    kImpactSand = 2,
    kImpactRock = 3,
    kImpactPlayer = 4,
    kImpactAirplane = 5,
    kImpactBoat = 6,
    kImpactShip = 7,
    kImpactTank = 8,
    kImpactFlesh = 9,
    kImpactKindCount = 10,
};
