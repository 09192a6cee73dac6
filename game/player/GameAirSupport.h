// The player's special attacks as the game flies them: through the airplane manager (g_airplaneManager),
// with a definition of the "Airplane" kind; none is placed without the manager or for another record.
#pragma once

#include "game/player/PlayerAirSupport.h"

class GameAirSupport : public PlayerAirSupport {
public:
    int AirStrike(int planes, TypeInfo* airplane) override;
    int TorpedoRun(int planes, TypeInfo* airplane, const platform::Vec3& direction) override;
    int BombingRun(int planes, TypeInfo* airplane, const platform::Vec3& direction) override;
};
