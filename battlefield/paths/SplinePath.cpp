// SplinePath: evaluation, point generation with backtracking, the steps the units plan with, the
// clearance look-ahead cursor and the network control points.
#include "battlefield/paths/SplinePath.h"

#include "battlefield/paths/PathManager.h"
#include "engine/math/GameRandom.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathUtil.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::Vec3;

namespace {

// The uniform quintic B-spline basis, rows c5..c0, columns P0..P5, all divided by 120.
constexpr float kBasis[6][6] = {
    {-1, 5, -10, 10, -5, 1},  {5, -20, 30, -20, 5, 0}, {-10, 20, 0, -20, 10, 0},
    {10, 20, -60, 20, 10, 0}, {-5, -50, 0, 50, 5, 0},  {1, 26, 66, 26, 1, 0},
};

// Points that the generator can have missed this often before it backtracks: the retry budget once more
// than 8 points exist, three times the budget before.
constexpr int kFewPoints = 8;
// A segment needs six points.
constexpr int kSegmentPoints = 6;
constexpr int kRestartPasses = 9;
constexpr int kThoroughPasses = 999;
constexpr float kStillSpeed = 0.1f;
// More whole segments than this in one frame only come from a broken time step; the path restarts.
constexpr double kMostSegmentsPerFrame = 1e6;

float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

Vec3 Horizontal(const Vec3& v) {
    return {v.x, v.y, 0.0f};
}

float HorizontalDistanceSquared(const Vec3& v) {
    return v.x * v.x + v.y * v.y;
}

// Position, first and second derivative of the segment polynomial at t.
void EvaluateQuintic(const Vec3 c[6], float t, Vec3& position, Vec3& first, Vec3& second) {
    position = ((((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]) * t + c[5];
    first = (((c[0] * (5 * t) + c[1] * 4) * t + c[2] * 3) * t + c[3] * 2) * t + c[4];
    second = ((c[0] * (20 * t) + c[1] * 12) * t + c[2] * 6) * t + c[3] * 2;
}

} // namespace

void ComputeQuinticCoefficients(const PathControlPoint* points, Vec3 coefficients[6]) {
    for (int row = 0; row < 6; ++row) {
        Vec3 sum;
        for (int k = 0; k < 6; ++k)
            sum += points[k].Position() * kBasis[row][k];
        coefficients[row] = sum * (1.0f / 120.0f);
    }
}

SplinePath::SplinePath(const PathType* type) : m_type(type) {
    for (PathControlPoint& point : m_points) {
        point.x = 100.0f;
        point.y = 100.0f;
        point.z = 100.0f;
    }
    if (type)
        m_values = type->values;
}

void SplinePath::Init(const Vec3* maxCorner, const Vec3& minCorner, void* owner, PathGenerator generator) {
    if (maxCorner) {
        m_clearanceActive = 1;
        m_halfExtents = (*maxCorner - minCorner) * 0.5f;
        m_centreOffset = *maxCorner - m_halfExtents;
        float largest = std::max({0.0f, m_halfExtents.x, m_halfExtents.y, m_halfExtents.z});
        // The offset counts on either side: a box reaching far below or behind the origin needs the
        // whole of it inside the pre-test sphere.
        m_clearanceRadius = 1.2f * (largest + std::fabs(m_centreOffset.x) + std::fabs(m_centreOffset.y) +
                                    std::fabs(m_centreOffset.z));
    } else {
        m_clearanceActive = 0;
    }
    m_fraction = 0;
    m_count = 0;
    std::memset(static_cast<void*>(m_points), 0, sizeof m_points);
    m_position = {};
    m_direction = {};
    m_evaluated = false;
    m_owner = owner;
    m_generator = generator;
}

void SplinePath::ComputeSegment() {
    ComputeQuinticCoefficients(m_points, m_coefficients);
}

void SplinePath::Advance(float dt, Vec3& position, Vec3& direction, float& bank, Vec3& velocity,
                         float& speed) {
    const float segmentTime = m_values.segmentTime;
    if (segmentTime != 0.0f)
        m_fraction += m_speedFactor * dt / segmentTime;
    if (m_fraction > 1.0f) {
        // Whole segments passed; the fraction comes back into (0, 1].
        double whole = std::ceil(static_cast<double>(m_fraction)) - 1.0;
        int passed;
        if (whole < kMostSegmentsPerFrame) {
            passed = static_cast<int>(whole);
            m_fraction = static_cast<float>(static_cast<double>(m_fraction) - whole);
        } else {
            passed = kMaxPoints;
            m_fraction = 1.0f;
        }
        DropPassedPoints(passed);
    } else {
        Generate(true);
    }

    Vec3 first, second;
    EvaluateQuintic(m_coefficients, m_fraction, m_position, first, second);
    m_evaluated = true;
    position = m_position;
    velocity = segmentTime != 0.0f ? first / segmentTime : Vec3{};
    speed = platform::Length(velocity);
    if (speed <= kStillSpeed) {
        direction = m_direction;
        bank = 0.0f;
        return;
    }
    m_direction = velocity / speed;
    direction = m_direction;
    Vec3 heading = platform::Normalized(Horizontal(first));
    Vec3 turn = Horizontal(second);
    turn -= heading * platform::Dot(turn, heading);
    bank = platform::Length(turn) / segmentTime / (speed * 0.6666667f);
    if (platform::Cross(heading, turn).z >= 0.0f)
        bank = -bank;
}

void SplinePath::DropPassedPoints(int n) {
    // More passed segments than points (a long frame on short segments) drop every point; the refill
    // below then starts the path again where the unit stands.
    n = std::clamp(n, 0, static_cast<int>(m_count));
    if (n > 0) {
        m_count -= n;
        m_baseIndex += n;
        m_dirty = 1;
        std::memmove(static_cast<void*>(m_points), m_points + n,
                     sizeof(PathControlPoint) * static_cast<size_t>(m_count));
        std::memset(static_cast<void*>(m_points + m_count), 0,
                    sizeof(PathControlPoint) * static_cast<size_t>(n));
    }
    Generate(true);
    if (m_count > kSegmentPoints - 1)
        ComputeSegment();
}

bool SplinePath::AddControlPoint(const Vec3& p, bool test) {
    if (m_count >= kMaxPoints)
        return false;
    if (test && !m_clearanceActive && g_pathManager && !g_pathManager->IsPointClear(p))
        return false;
    PathControlPoint& slot = m_points[m_count];
    // Held at 255: a wrap to 0 would mark the point as never received, and the receiver would ignore the
    // lower versions of every later rewrite. An equal version is accepted.
    if (slot.version < 255)
        ++slot.version;
    slot.SetPosition(p);
    slot.failures = 0;
    ++m_count;
    if (test && m_clearanceActive && m_count >= kSegmentPoints && g_pathManager &&
        !g_pathManager->IsPathClear(this)) {
        --m_count;
        m_points[m_count - 1].failures += m_retryBudget / 2;
        return false;
    }
    m_dirty = 1;
    UpdateLastDirection();
    if (m_count == kSegmentPoints)
        ComputeSegment();
    return true;
}

void SplinePath::UpdateLastDirection() {
    if (m_count < 2)
        return;
    Vec3 d =
        platform::Normalized(Horizontal(m_points[m_count - 1].Position() - m_points[m_count - 2].Position()));
    if (d.x != 0.0f || d.y != 0.0f)
        m_lastSegmentDirection = d;
}

void SplinePath::Truncate(int n) {
    m_count = std::clamp(n, 0, static_cast<int>(m_count));
    m_sentIndex = std::min(m_sentIndex, m_count + m_baseIndex);
    m_dirty = 1;
    UpdateLastDirection();
}

void SplinePath::RestartAtPosition() {
    Vec3 at = !m_evaluated && m_count > 0 ? m_points[0].Position() : m_position;
    Vec3 heading = m_direction;
    Truncate(0);
    for (int i = 0; i < kSegmentPoints; ++i)
        AddControlPoint(at, false);
    // Before the first evaluation with some speed there is no direction of travel: the heading the
    // owner gave stays.
    if (platform::LengthSq(heading) > 0.0f)
        m_lastSegmentDirection = heading;
}

bool SplinePath::Generate(bool restart) {
    const int passes = restart ? kRestartPasses : kThoroughPasses;
    if (restart && m_count < kSegmentPoints)
        RestartAtPosition();
    int pass = 0;
    while (m_count < m_targetCount) {
        if (pass >= passes)
            return false;
        ++pass;
        if (!m_generator) {
            PathControlPoint& slot = m_points[m_count++];
            slot = {};
            FillUnknownPoints();
            continue;
        }
        if (m_generator(m_owner))
            continue;
        // Backtracking: the last point takes the failure; a point that failed too often is dropped and
        // its predecessor tried again.
        for (;;) {
            if (m_count == 0)
                return false;
            PathControlPoint& last = m_points[m_count - 1];
            ++last.failures;
            int limit = m_count > kFewPoints ? m_retryBudget : 3 * m_retryBudget;
            if (last.failures <= limit)
                break;
            if (m_count <= kSegmentPoints) {
                if (restart)
                    RestartAtPosition();
                return false;
            }
            Truncate(m_count - 1);
        }
    }
    return true;
}

bool SplinePath::AddStep(const Vec3& heading, bool test, bool checkLimits) {
    Vec3 next = m_points[m_count - 1].Position() + heading * StepLength();
    if (checkLimits && !IsWithinLimits(next))
        return false;
    return AddControlPoint(next, test);
}

bool SplinePath::AddForwardStep(bool test, bool steer) {
    if (m_count == 0)
        return false;
    const PathControlPoint& lastPoint = m_points[m_count - 1];
    const Vec3 last = lastPoint.Position();
    const float turnLimit = m_values.turnLimit;
    Vec3 dir = m_lastSegmentDirection;
    bool early = test && m_count <= kFewPoints;
    bool stuck = early || lastPoint.failures > m_retryBudget / 2;
    bool bandCheck = false, limitsCheck = false;
    float turn;
    if (!steer) {
        turn = Uniform(-turnLimit, turnLimit);
    } else if (stuck && early) {
        turn = Uniform(-2 * turnLimit, 2 * turnLimit);
        bandCheck = true;
    } else if (stuck) {
        turn = Uniform(-turnLimit, turnLimit);
        bandCheck = true;
    } else if (IsWithinLimits(last)) {
        turn = Uniform(-turnLimit, turnLimit);
        limitsCheck = true;
    } else {
        float range = std::sqrt(HorizontalDistanceSquared(last));
        Vec3 radial = platform::Normalized(Horizontal(last));
        if (range > m_values.maxRange && platform::Dot(radial, dir) > 0.0f) {
            // Heading further out: a full turn away from outward.
            turn = SignedAngleXY(radial, dir) > 0.0f ? turnLimit : -turnLimit;
        } else if (range < m_values.minRange && platform::Dot(radial, dir) < 0.0f) {
            turn = SignedAngleXY(-radial, dir) > 0.0f ? turnLimit : -turnLimit;
        } else {
            turn = Uniform(-turnLimit, turnLimit);
            bandCheck = true;
        }
    }
    RotateVectorZ(dir, turn);
    float climb = Uniform(-m_values.climbLimit, m_values.climbLimit);
    dir.z = std::tan(climb);
    dir = platform::Normalized(dir);
    Vec3 next = last + dir * StepLength();

    if (next.z < std::min(m_values.minAltitude, last.z) || next.z > std::max(m_values.maxAltitude, last.z))
        return false;
    if (bandCheck) {
        // Outside the band a unit is not forced back at once, but it may not move further away from it.
        float nextSquared = HorizontalDistanceSquared(next);
        float lastSquared = HorizontalDistanceSquared(last);
        if (nextSquared < std::min(m_values.minRange * m_values.minRange, lastSquared))
            return false;
        if (!stuck && m_values.enforceMaxRange &&
            nextSquared > std::max(m_values.maxRange * m_values.maxRange, lastSquared))
            return false;
    }
    if (limitsCheck && !IsWithinLimits(next))
        return false;
    return AddControlPoint(next, test);
}

bool SplinePath::AddStepToward(const Vec3& direction, float pitchLimit, bool clampClimb, bool test,
                               bool checkLimits) {
    if (m_count == 0)
        return false;
    Vec3 cur = m_lastSegmentDirection;
    Vec3 h = platform::Normalized(Horizontal(direction));
    float turn = Clamp(SignedAngleXY(cur, h), -m_values.turnLimit, m_values.turnLimit);
    RotateVectorZ(cur, turn);
    if (pitchLimit >= std::fabs(turn)) {
        float pitch = PitchAngle(direction);
        if (clampClimb)
            pitch = Clamp(pitch, -m_values.climbLimit, m_values.climbLimit);
        cur.z = std::tan(pitch);
        cur = platform::Normalized(cur);
    }
    return AddStep(cur, test, checkLimits);
}

bool SplinePath::AddStepTowardPoint(const Vec3& target, float pitchLimit, bool clampClimb, bool test,
                                    bool checkLimits) {
    if (m_count == 0)
        return false;
    Vec3 direction = platform::Normalized(target - m_points[m_count - 1].Position());
    return AddStepToward(direction, pitchLimit, clampClimb, test, checkLimits);
}

bool SplinePath::AddTurnStep(float angle, float climb, bool scale, bool test, bool checkLimits) {
    if (m_count == 0)
        return false;
    Vec3 cur = m_lastSegmentDirection;
    RotateVectorZ(cur, scale ? angle * m_values.turnLimit : angle);
    cur.z = std::tan(scale ? climb * m_values.climbLimit : climb);
    cur = platform::Normalized(cur);
    return AddStep(cur, test, checkLimits);
}

bool SplinePath::Jitter(float dx, float dy, float dz) {
    Vec3 copied[kMaxPoints];
    const int n = m_count;
    for (int i = 0; i < n; ++i)
        copied[i] = m_points[i].Position();
    Truncate(0);
    for (int i = 0; i < n; ++i) {
        Vec3 moved = copied[i];
        moved.x += Uniform(-dx, dx);
        moved.y += Uniform(-dy, dy);
        moved.z += Uniform(-dz, dz);
        if (!AddControlPoint(moved, true))
            return false;
    }
    return true;
}

bool SplinePath::Reverse() {
    Vec3 copied[kMaxPoints];
    const int n = m_count;
    for (int i = 0; i < n; ++i)
        copied[i] = m_points[i].Position();
    Truncate(0);
    for (int i = n - 1; i >= 0; --i)
        if (!AddControlPoint(copied[i], true))
            return false;
    return true;
}

bool SplinePath::IsWithinLimits(const Vec3& p) const {
    float squared = HorizontalDistanceSquared(p);
    if (squared < m_values.minRange * m_values.minRange)
        return false;
    if (m_values.enforceMaxRange && squared > m_values.maxRange * m_values.maxRange)
        return false;
    return p.z >= m_values.minAltitude && p.z <= m_values.maxAltitude;
}

const PathControlPoint& SplinePath::GetPointRecord(int i) const {
    return m_points[std::clamp(i, 0, kMaxPoints - 1)];
}

Vec3 SplinePath::GetControlPoint(int i) const {
    return GetPointRecord(i).Position();
}

Vec3 SplinePath::PointFromEnd(int n) const {
    return GetPointRecord(std::max(0, m_count - 1 - n)).Position();
}

int SplinePath::LastPointFailures() const {
    return m_count > 0 ? m_points[m_count - 1].failures : 0;
}

void SplinePath::StartLookAhead(SplinePath* other, float seconds) {
    m_lookIndex = 0;
    m_lookFraction = m_fraction;
    m_lookHeading = m_direction;
    m_lookMoved = 1;
    m_lookNear = 0;
    m_lookParked = 0;
    if (m_count > kSegmentPoints - 1) {
        ComputeQuinticCoefficients(m_points, m_lookCoefficients);
        StepLookAhead(other, seconds, nullptr);
    }
}

bool SplinePath::StepLookAhead(SplinePath* other, float seconds, ObstacleBox* box) {
    if (m_count - m_lookIndex < kSegmentPoints)
        return false;
    // Moved says whether the cursor entered a new segment in this step.
    m_lookMoved = 0;
    if (!m_lookParked) {
        if (m_values.segmentTime > 0.0f) {
            m_lookFraction += seconds / m_values.segmentTime;
        } else if (other == this) {
            // A path whose parameter never moves has no segment to sweep.
            return false;
        }
        while (m_lookFraction > 1.0f) {
            if (m_lookIndex + kSegmentPoints >= m_count) {
                if (other == this)
                    return false;
                // A unit standing at the end of its path stays there.
                if (m_points[m_count - 1].Position() == m_points[m_count - 2].Position()) {
                    m_lookParked = 1;
                    m_lookFraction = 1.0f;
                    break;
                }
                return false;
            }
            ++m_lookIndex;
            m_lookFraction -= 1.0f;
            m_lookMoved = 1;
        }
    }
    if (m_lookMoved)
        ComputeQuinticCoefficients(m_points + m_lookIndex, m_lookCoefficients);

    if (other == this) {
        m_lookNear = 1;
    } else if (!box || m_lookMoved || other->m_lookMoved) {
        // Swept spheres: the middle stretch of each cursor's window, apart by more than the two radii.
        auto windowPoint = [](const SplinePath* path, int k) {
            return path->GetControlPoint(std::min(path->m_lookIndex + k, std::max(0, path->m_count - 1)));
        };
        float reach = m_clearanceRadius + other->m_clearanceRadius;
        m_lookNear = SegmentDistanceSquared(windowPoint(this, 2), windowPoint(this, 3), windowPoint(other, 2),
                                            windowPoint(other, 3)) <= reach * reach;
    }
    if (!m_lookNear)
        return false;

    if (box) {
        Vec3 position, first, second;
        EvaluateQuintic(m_lookCoefficients, m_lookFraction, position, first, second);
        Vec3 forward;
        if (platform::Length(first) > kStillSpeed) {
            forward = platform::Normalized(first);
            m_lookHeading = forward;
        } else if (platform::LengthSq(m_lookHeading) > 0.0f) {
            forward = m_lookHeading;
        } else {
            forward = {0.0f, 1.0f, 0.0f};
            const Vec3 last = m_points[m_count - 1].Position();
            for (int i = m_count - 2; i >= 0; --i)
                if (m_points[i].Position() != last) {
                    forward = platform::Normalized(last - m_points[i].Position());
                    break;
                }
        }
        Vec3 up{0.0f, 0.0f, 1.0f};
        Vec3 side = platform::Normalized(platform::Cross(forward, up));
        up = platform::Cross(side, forward);
        box->centre = position + side * m_centreOffset.x + forward * m_centreOffset.y + up * m_centreOffset.z;
        box->axes[0] = side;
        box->axes[1] = forward;
        box->axes[2] = up;
        box->halfExtents = m_halfExtents;
    }
    return true;
}

bool SplinePath::NextNetControlPoint(int& index, Vec3& point, uint8_t& version, int limit) {
    if (limit >= m_count)
        return false;
    int c = std::max(0, m_sentIndex - m_baseIndex);
    int lim = limit < 0 ? m_count : limit;
    if (c >= lim)
        return false;
    index = m_baseIndex + c;
    point = m_points[c].Position();
    version = m_points[c].version;
    // From the point sent: once the window has moved past unsent points, sentIndex lies below it.
    m_sentIndex = index + 1;
    return true;
}

bool SplinePath::SetNetControlPoint(int index, const Vec3& point, uint8_t version) {
    // 64-bit: the index comes from the network.
    long long rel = static_cast<long long>(index) - m_baseIndex;
    if (rel < 0 || rel >= kMaxPoints)
        return false;
    PathControlPoint& slot = m_points[rel];
    if (version < slot.version)
        return false;
    const int before = m_count;
    slot.version = version;
    slot.SetPosition(point);
    slot.failures = 0;
    if (rel >= m_count) {
        for (int i = m_count; i < rel; ++i)
            m_points[i].version = 0;
        m_count = static_cast<int>(rel) + 1;
    }
    FillUnknownPoints();
    if (m_count > kSegmentPoints - 1)
        ComputeSegment();
    return before < kSegmentPoints && m_count >= kSegmentPoints && m_baseIndex == 0;
}

void SplinePath::FillUnknownPoints() {
    // The nearest known point before and after each slot.
    int before[kMaxPoints], after[kMaxPoints];
    int known = -1;
    for (int i = 0; i < m_count; ++i) {
        before[i] = known;
        if (m_points[i].version != 0)
            known = i;
    }
    known = -1;
    for (int i = m_count - 1; i >= 0; --i) {
        after[i] = known;
        if (m_points[i].version != 0)
            known = i;
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_points[i].version != 0)
            continue;
        int g = before[i], k = after[i];
        Vec3 p;
        if (g >= 0 && k >= 0) {
            float share = static_cast<float>(k - i) / static_cast<float>(k - g);
            p = m_points[g].Position() * share + m_points[k].Position() * (1.0f - share);
        } else if (k >= 0) {
            int m = after[k];
            Vec3 pk = m_points[k].Position();
            p = m < 0 ? pk
                      : pk + (pk - m_points[m].Position()) *
                                 (static_cast<float>(k - i) / static_cast<float>(m - k));
        } else if (g >= 0) {
            int j = before[g];
            Vec3 pg = m_points[g].Position();
            p = j < 0 ? pg
                      : pg + (pg - m_points[j].Position()) *
                                 (static_cast<float>(i - g) / static_cast<float>(g - j));
        } else {
            p = m_points[0].Position();
        }
        m_points[i].SetPosition(p);
    }
}

void SplinePath::SyncPosition(int baseIndex, float fraction) {
    double behind =
        (static_cast<double>(baseIndex) + fraction) - (static_cast<double>(m_baseIndex) + m_fraction);
    if (!(std::fabs(behind) >= 0.00001))
        m_speedFactor = 1.0f;
    else
        m_speedFactor = static_cast<float>(std::clamp(1.0 + behind, 0.5, 1.5));
}
