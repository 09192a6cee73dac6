// BoatCargoLink: what the landing craft ask of the infantry and tank managers: the troops a HIGGINS puts
// ashore and the tanks an LCT carries. Game::Init hands the boat manager one; without it a craft lands and
// opens its ramp empty.
#pragma once

#include "platform/math/MathTypes.h"

class SplinePath;
class Tank;
class TypeInfo;
struct ScoringGroup;

class BoatCargoLink {
public:
    virtual ~BoatCargoLink() = default;

    // Infantry: a group of soldiers at the craft (position, heading, spreads ahead and to the side); -1 when
    // none was made. DeployGroup sends it up the beach.
    virtual int SpawnGroup(int gunGuys, int mortarGuys, const platform::Vec3& position,
                           const platform::Vec3& direction, float forwardSpread, float sideSpread) = 0;
    virtual void DeployGroup(int group) = 0;
    // The scoring group of an infantry definition.
    virtual ScoringGroup* GetScoringGroup(TypeInfo* infantryType) = 0;

    // Tanks: asks the tank manager for a tank of the type for the boat of that index; it arrives through
    // BoatManager::TankArrived.
    virtual void SpawnTank(TypeInfo* tankType, int boatIndex) = 0;
    virtual const char* GetTankTypeName(Tank* tank) = 0;
    virtual bool IsOnLand(Tank* tank) = 0;
    virtual void Kill(Tank* tank, bool credited) = 0;
    virtual void Deactivate(Tank* tank) = 0;
    virtual SplinePath* GetPath(Tank* tank) = 0;
    // The tank drives its path off the ramp for that many seconds.
    virtual void Disembark(Tank* tank, float seconds) = 0;
    // The tank type's seconds between two tanks leaving a craft.
    virtual float GetTimeBetweenLaunches(Tank* tank) = 0;
    virtual void Ride(Tank* tank, const platform::Matrix& root, const platform::Vec3& position,
                      const platform::Vec3& direction, float bank, const platform::Vec3& velocity,
                      float speed) = 0;
};
