// SplinePath: the route of one AI vehicle (airplane, boat, tank), a uniform quintic B-spline through up
// to 200 control points that the path extends on demand.
//
// The owning unit supplies new control points through its generator (its path-end behaviour); each frame
// Advance moves the parameter on, drops the points the unit has passed, keeps 20 points ahead (Generate,
// which backtracks when the generator gets stuck) and evaluates position, direction, velocity, speed and
// bank. A segment uses six consecutive points; the current segment is always points 0..5. Points are
// tested as they are added: without a clearance box against the no-waypoint zones, with one (boats and
// tanks) by sweeping the unit's box through the newest segment against the level's obstacles and the
// other units of its group at the same moments (PathManager::IsPathClear).
//
// In a networked session only the host runs generators. It sends the points (NextNetControlPoint, as
// PathSync records); clients rebuild the spline from them (SetNetControlPoint), fill the gaps by
// interpolation, and correct their pace to stay level with the host (SyncPosition).
//
// One fixed block with the points inline: nothing is allocated after construction. Made and owned by the
// PathManager (CreatePath), given back through FreeSplinePath.
#pragma once

#include "battlefield/paths/ObstacleBox.h"
#include "battlefield/paths/PathControlPoint.h"
#include "battlefield/paths/PathType.h"
#include "platform/math/MathTypes.h"

#include <cstdint>

// Appends at least one control point to the owner's path and returns true, or returns false.
using PathGenerator = bool (*)(void* owner);

// Clearance groups: paths of one group are tested against each other.
constexpr int kClearanceAirplanes = 0;
constexpr int kClearanceBoats = 1;
constexpr int kClearanceTanks = 2;

class SplinePath {
public:
    static constexpr int kMaxPoints = 200;

    // Fraction 0, no points, base and sent index 0, speed factor 1, dirty, position and direction zero,
    // every point at (100, 100, 100); the type's values copied; keeps 20 points, retry budget 10.
    explicit SplinePath(const PathType* type);
    SplinePath(const SplinePath&) = delete;
    SplinePath& operator=(const SplinePath&) = delete;

    // Sets the path up for its unit. With a max corner the path takes part in clearance tests with the box
    // (min corner, max corner) relative to the unit's origin; without one it does not. Always: fraction 0,
    // no points (every record zeroed), position and direction zero, owner and generator stored.
    void Init(const platform::Vec3* maxCorner, const platform::Vec3& minCorner, void* owner,
              PathGenerator generator);

    // Moves the parameter on by dt seconds, drops passed points and refills, then evaluates. direction is
    // the unit direction of travel (the last one while the speed is 0.1 or less); bank is negative in left
    // turns, 0 when the speed is 0.1 or less.
    void Advance(float dt, platform::Vec3& position, platform::Vec3& direction, float& bank,
                 platform::Vec3& velocity, float& speed);
    // Coefficients of the current segment from points 0..5.
    void ComputeSegment();
    // Drops the first n points (at most every point), then refills (Generate with restart).
    void DropPassedPoints(int n);
    // Appends a point; false when the path is full or, with test set, when the point is not clear (a
    // refused clearance of a boxed path raises the last point's failures by half the retry budget).
    bool AddControlPoint(const platform::Vec3& p, bool test);
    // The heading new steps turn from: the horizontal direction of the last step, unless that is zero.
    void UpdateLastDirection();
    // Keeps the first n points; points from there on are sent again.
    void Truncate(int n);
    // Fills up to 20 points through the generator (clients: placeholders to be received), backtracking
    // when it fails. With restart (at most 9 passes) a path of fewer than 6 points, or one stuck at 6,
    // starts again with six copies of where the unit stands; without (at most 999 passes) it only
    // backtracks. True when 20 points exist.
    bool Generate(bool restart);

    // Steps of one segment's length from the last point. All fail without a point to start from.
    // A wandering step within the type's limits (steer set), or a free random turn (steer clear).
    bool AddForwardStep(bool test, bool steer);
    // Turns towards direction by at most the turn limit; pitches to it when the turn is within
    // pitchLimit (clamped to the climb limit with clampClimb).
    bool AddStepToward(const platform::Vec3& direction, float pitchLimit, bool clampClimb, bool test,
                       bool checkLimits);
    // AddStepToward with the unit direction from the last point to target.
    bool AddStepTowardPoint(const platform::Vec3& target, float pitchLimit, bool clampClimb, bool test,
                            bool checkLimits);
    // Turns by angle and climbs by climb (both scaled by the limits when scale is set).
    bool AddTurnStep(float angle, float climb, bool scale, bool test, bool checkLimits);
    // Re-adds every point moved by random offsets within +-dx, +-dy, +-dz, with tests; false at the first
    // refusal, the path then holding the points re-added so far.
    bool Jitter(float dx, float dy, float dz);
    // Re-adds the points from last to first, with tests; false at the first refusal.
    bool Reverse();
    // Horizontal distance from the origin within [minRange, maxRange] (the upper end only when enforced),
    // height within [minAltitude, maxAltitude].
    bool IsWithinLimits(const platform::Vec3& p) const;

    // Point i (0..199; others clamp), the n-th point from the end (0 = the last), the last point's
    // failures (0 without points), the heading new steps turn from.
    platform::Vec3 GetControlPoint(int i) const;
    platform::Vec3 PointFromEnd(int n) const;
    int LastPointFailures() const;
    const platform::Vec3& LastDirection() const { return m_lastSegmentDirection; }

    // The clearance look-ahead cursor, used by PathManager::IsPathClear; other is the path being tested.
    // Starts the cursor at the current position and advances it by seconds.
    void StartLookAhead(SplinePath* other, float seconds);
    // Advances the cursor by seconds; box (may be null) receives the unit's box there. False when fewer
    // than six points lie ahead of the cursor, when the tested path's newest segment is used up, when
    // another path has run out (one standing at its end stays parked there instead), or when the other
    // path's swept sphere is apart from this one's.
    bool StepLookAhead(SplinePath* other, float seconds, ObstacleBox* box);

    // Host: the next point to send among the first limit points (every point when limit < 0; nothing
    // when limit >= the count): its absolute index, position and version. False when none is left.
    bool NextNetControlPoint(int& index, platform::Vec3& point, uint8_t& version, int limit);
    // Client: stores a received point (ignored when outside the 200-point window or older than the stored
    // version), filling skipped slots by interpolation. True exactly when this made the path usable for
    // the first time (six points while the base index is 0).
    bool SetNetControlPoint(int index, const platform::Vec3& point, uint8_t version);
    // Places every version-0 point linearly from the known points around it.
    void FillUnknownPoints();
    // Client: sets the speed factor (0.5..1.5) from how far the host's segment position is ahead.
    void SyncPosition(int baseIndex, float fraction);

    const PathType* GetType() const { return m_type; }
    void* GetOwner() const { return m_owner; }
    bool IsDirty() const { return m_dirty != 0; }
    void ClearDirty() { m_dirty = 0; }
    float GetFraction() const { return m_fraction; }
    float GetSpeedFactor() const { return m_speedFactor; }
    const platform::Vec3& GetPosition() const { return m_position; }
    const platform::Vec3& GetDirection() const { return m_direction; }
    void SetDirection(const platform::Vec3& direction) { m_direction = direction; }
    void SetLastSegmentDirection(const platform::Vec3& direction) { m_lastSegmentDirection = direction; }
    const platform::Vec3* GetCoefficients() const { return m_coefficients; }
    const PathControlPoint& GetPointRecord(int i) const;
    int GetCount() const { return m_count; }
    int GetBaseIndex() const { return m_baseIndex; }
    int GetSentIndex() const { return m_sentIndex; }
    int GetClearanceGroup() const { return m_clearanceGroup; }
    void SetClearanceGroup(int group) { m_clearanceGroup = group; }
    bool HasClearanceBox() const { return m_clearanceActive != 0; }
    const platform::Vec3& GetHalfExtents() const { return m_halfExtents; }
    const platform::Vec3& GetCentreOffset() const { return m_centreOffset; }
    float GetClearanceRadius() const { return m_clearanceRadius; }
    int GetTargetCount() const { return m_targetCount; }
    int GetRetryBudget() const { return m_retryBudget; }
    // The copied type values; owners change their own path's speed, ranges, altitudes and enforcement.
    PathValues& Values() { return m_values; }
    const PathValues& Values() const { return m_values; }

private:
    // Six copies of where the unit stands: the last evaluated position, or point 0 (when there is one)
    // before the first evaluation; the heading becomes the last direction unless that is zero.
    void RestartAtPosition();
    // The step length: one segment at the path's speed.
    float StepLength() const { return m_values.segmentTime * m_values.speed; }
    bool AddStep(const platform::Vec3& heading, bool test, bool checkLimits);

    const PathType* m_type;
    void* m_owner = nullptr;
    PathGenerator m_generator = nullptr;
    uint8_t m_dirty = 1;
    float m_fraction = 0;
    float m_speedFactor = 1.0f;
    platform::Vec3 m_position;
    platform::Vec3 m_direction;
    // Set by the first evaluation after construction or Init.
    bool m_evaluated = false;
    // c5, c4, c3, c2, c1, c0 of the current segment.
    platform::Vec3 m_coefficients[6];
    platform::Vec3 m_lastSegmentDirection;
    PathControlPoint m_points[kMaxPoints];
    int32_t m_count = 0;
    int32_t m_baseIndex = 0;
    int32_t m_sentIndex = 0;
    int32_t m_clearanceGroup = kClearanceAirplanes;
    uint8_t m_clearanceActive = 0;
    platform::Vec3 m_halfExtents;
    platform::Vec3 m_centreOffset;
    float m_clearanceRadius = 0;
    int32_t m_lookIndex = 0;
    float m_lookFraction = 0;
    platform::Vec3 m_lookHeading;
    uint8_t m_lookMoved = 0;
    uint8_t m_lookNear = 0;
    uint8_t m_lookParked = 0;
    platform::Vec3 m_lookCoefficients[6];
    int32_t m_targetCount = 20;
    int32_t m_retryBudget = 10;
    PathValues m_values;
};

// The quintic's coefficients c5..c0 (each divided by 120) for six consecutive control points.
void ComputeQuinticCoefficients(const PathControlPoint* points, platform::Vec3 coefficients[6]);
