// ObstacleBox: an oriented box (centre, three unit axes, half extents along them). The level's fixed boxes
// that boat and tank boxes may not overlap, and the box of a unit at a moment of its planned path.
#pragma once

#include "platform/math/MathTypes.h"

struct ObstacleBox {
    platform::Vec3 centre;
    platform::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    platform::Vec3 halfExtents;
};
