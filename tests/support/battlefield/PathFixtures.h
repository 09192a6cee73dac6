// Fixtures for the spline path tests: path records with chosen values, generators scripted by the test,
// points on a line, and sampling a path's spline.
#pragma once

#include "battlefield/paths/PathType.h"
#include "battlefield/paths/SplinePath.h"
#include "platform/math/MathTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace pathtest {

// A path record with the values (the database never sees it).
inline std::unique_ptr<PathType> MakePathType(const PathValues& values) {
    auto type = std::make_unique<PathType>();
    type->values = values;
    return type;
}

// Values of a free path: step 100 a second, no turn or climb, no range or height limits.
inline PathValues OpenValues() {
    PathValues v;
    v.speed = 100.0f;
    v.segmentTime = 1.0f;
    v.minRange = 0.0f;
    v.maxRange = 1e6f;
    v.minAltitude = -1e6f;
    v.maxAltitude = 1e6f;
    return v;
}

// A generator the test scripts: the path's owner is this object, and each call runs step.
struct ScriptedGenerator {
    std::function<bool()> step;
    int calls = 0;
    static bool Call(void* owner) {
        auto* self = static_cast<ScriptedGenerator*>(owner);
        ++self->calls;
        return self->step ? self->step() : false;
    }
};

// Adds start, start + step, start + 2 step, ... (count points) without tests.
inline void AddLine(SplinePath& path, const platform::Vec3& start, const platform::Vec3& step, int count) {
    for (int i = 0; i < count; ++i)
        path.AddControlPoint(start + step * static_cast<float>(i), false);
}

// Positions of the spline through the path's points, from the first segment to the last, every tenth of a
// segment.
inline std::vector<platform::Vec3> SampleSpline(const SplinePath& path) {
    std::vector<platform::Vec3> positions;
    PathControlPoint window[6];
    platform::Vec3 c[6];
    for (int first = 0; first + 6 <= path.GetCount(); ++first) {
        for (int k = 0; k < 6; ++k)
            window[k] = path.GetPointRecord(first + k);
        ComputeQuinticCoefficients(window, c);
        for (int step = 0; step <= 10; ++step) {
            float t = static_cast<float>(step) * 0.1f;
            positions.push_back(((((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]) * t + c[5]);
        }
    }
    return positions;
}

} // namespace pathtest
