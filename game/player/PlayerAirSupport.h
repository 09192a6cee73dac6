// What the player manager asks of the airplanes when the player calls a special attack: send up to planes
// support airplanes of the type (an air strike over the coast, a torpedo or bombing run along direction).
// Each answers how many it placed, which may be fewer than asked. The base class places none. Game::Init
// hands the player manager one that goes to the airplane manager; tests hand it their own.
#pragma once

#include "platform/math/MathTypes.h"

class TypeInfo;

class PlayerAirSupport {
public:
    virtual ~PlayerAirSupport() = default;

    virtual int AirStrike(int /*planes*/, TypeInfo* /*airplane*/) { return 0; }
    virtual int TorpedoRun(int /*planes*/, TypeInfo* /*airplane*/, const platform::Vec3& /*direction*/) {
        return 0;
    }
    virtual int BombingRun(int /*planes*/, TypeInfo* /*airplane*/, const platform::Vec3& /*direction*/) {
        return 0;
    }
};
