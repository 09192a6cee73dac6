// PathControlPoint: one control point of a spline path, with the version the network sync compares and
// the backtracking counter of the path generator.
#pragma once

#include "platform/math/MathTypes.h"

#include <cstdint>

struct PathControlPoint {
    // 0: a position still to be received (placed by interpolation); otherwise counts the writes of the
    // slot (held at 255 once it gets there). Received points carry the host's version.
    uint8_t version = 0;
    float x = 0, y = 0, z = 0;
    // How often the generator failed to continue from this point; 0 when the slot is written.
    int32_t failures = 0;

    platform::Vec3 Position() const { return {x, y, z}; }
    void SetPosition(const platform::Vec3& p) {
        x = p.x;
        y = p.y;
        z = p.z;
    }
};
