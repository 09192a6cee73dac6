// TankZone: the three damage zones of a tank's model, and the zone of a hit on no zone's collision node.
#pragma once

enum TankZone : int {
    kTankZoneBase = 0,
    kTankZoneTurret = 1,
    kTankZoneBarrel = 2,
    // A hit or message on no zone: nothing is damaged.
    kTankZoneNone = 3,
};

constexpr int kTankZoneCount = 3;
