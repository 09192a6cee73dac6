// The aiming curve of one mouse axis.
#include "game/player/MouseCurve.h"

#include <algorithm>
#include <cmath>

float MouseCurve::FactorFor(float m) const {
    float units = std::fabs(m);
    float t;
    if (unitsMax <= unitsMin)
        t = units >= unitsMin ? 1.0f : 0.0f;
    else
        t = std::clamp((units - unitsMin) / (unitsMax - unitsMin), 0.0f, 1.0f);
    return factor + std::pow(t, power) * (factorMax - factor);
}
