// The landing craft's cargo in the game: the boat manager's BoatCargoLink over the infantry manager (the
// troops a landing boat puts ashore) and the tank manager (the tanks a tank landing craft carries), each
// reached through its global pointer while it lives. Without one of them that part of the cargo stays
// aboard: no group is made, no tank is asked for.
#pragma once

#include "battlefield/boats/BoatCargoLink.h"

class GameBoatCargo : public BoatCargoLink {
public:
    int SpawnGroup(int gunGuys, int mortarGuys, const platform::Vec3& position,
                   const platform::Vec3& direction, float forwardSpread, float sideSpread) override;
    void DeployGroup(int group) override;
    ScoringGroup* GetScoringGroup(TypeInfo* infantryType) override;

    void SpawnTank(TypeInfo* tankType, int boatIndex) override;
    const char* GetTankTypeName(Tank* tank) override;
    bool IsOnLand(Tank* tank) override;
    void Kill(Tank* tank, bool credited) override;
    void Deactivate(Tank* tank) override;
    SplinePath* GetPath(Tank* tank) override;
    void Disembark(Tank* tank, float seconds) override;
    float GetTimeBetweenLaunches(Tank* tank) override;
    void Ride(Tank* tank, const platform::Matrix& root, const platform::Vec3& position,
              const platform::Vec3& direction, float bank, const platform::Vec3& velocity,
              float speed) override;
};
