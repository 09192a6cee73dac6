// ObstacleSphere: a fixed sphere of the level that boat and tank boxes may not touch, or in which an
// airplane may not put a waypoint.
#pragma once

#include "platform/math/MathTypes.h"

struct ObstacleSphere {
    platform::Vec3 centre;
    float radius = 0;
};
