// Spawning: each kind's formation from a random entry point on the sea side, and the player's three special
// attacks from the land side.
#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/environment/Ocean.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/Log.h"
#include "engine/math/GameRandom.h"
#include "engine/math/MathUtil.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>

using platform::Vec3;

namespace {

const Vec3 kSeaward(0, 1, 0);
const Vec3 kLandward(0, -1, 0);

float PathSpeedOf(const AirplaneType& type) {
    return type.SpeedFor(AirplaneManager::Difficulty());
}

// The entry distance: the spawn line plus two path steps.
float EntryDistance(const AirplaneType& type) {
    return type.EntryDistance() + 2.0f * PathSpeedOf(type) * type.pathSegmentTime;
}

// Empties the path and adds its first point with the clearance tests, heading along heading.
bool StartPath(Airplane* airplane, const Vec3& point, const Vec3& heading) {
    SplinePath* path = airplane->GetPath();
    if (!path)
        return false;
    path->Truncate(0);
    if (!path->AddControlPoint(point, true))
        return false;
    path->SetLastSegmentDirection(heading);
    return true;
}

// Up to 100 steps towards direction until done holds for the last point; false at a refused step or
// after 100 steps.
template <class Done> bool StepUntil(SplinePath& path, const Vec3& direction, Done done) {
    for (int i = 0; i < AirplaneManager::kStepsPerLeg; ++i) {
        if (!path.AddStepToward(direction, kPi, true, true, false))
            return false;
        if (done(path))
            return true;
    }
    return false;
}

void JitterPath(SplinePath& path, const AirplaneType& type) {
    path.Jitter(type.formationHorzVar, 0.0f, type.formationVertVar);
}

float AlongDirection(const Vec3& p, const Vec3& d) {
    return p.x * d.x + p.y * d.y;
}

} // namespace

Vec3 AirplaneManager::FormationOffset(int place, const Vec3& u, float s) {
    if (place <= 0)
        return {0, 0, 0};
    // Place 2m - 1 on the one side of the V and 2m on the other, m rows back.
    const float row = static_cast<float>((place + 1) / 2);
    const float side = place % 2 == 1 ? 1.0f : -1.0f;
    const Vec3 v(u.y, -u.x, 0);
    return u * (-2.0f * row * s) + v * (side * row * s);
}

std::vector<Airplane*> AirplaneManager::CreateGroup(int count, AirplaneType* type) {
    const float delay = Random01();
    std::vector<Airplane*> group;
    for (int i = 0; i < count; ++i)
        group.push_back(CreateAirplane(type, delay, -1));
    return group;
}

void AirplaneManager::SpawnGroup(int count, AirplaneType* type) {
    if (count <= 0 || !type)
        return;
    Log("adding %d %s", count, type->GetName().c_str());
    int left = count;
    switch (type->kind) {
    case FIGHTER:
    case DIVE_BOMBER:
        while (left > 0) {
            const int n = std::min(left, 4);
            SpawnFighterGroup(n, type, type->kind == DIVE_BOMBER);
            left -= n;
        }
        break;
    case BOMBER:
        while (left > 0) {
            const int n = std::min(left, kFormationPlaces);
            SpawnBomberGroup(n, type);
            left -= n;
        }
        break;
    case TRANSPORT:
        for (; left > 0; --left)
            SpawnTransport(type);
        break;
    case KAMIKAZE:
        for (; left > 0; --left)
            SpawnKamikaze(type);
        break;
    case V1:
        for (; left > 0; --left)
            SpawnV1(type);
        break;
    default:
        break;
    }
    Log("done adding %d %s", count, type->GetName().c_str());
}

void AirplaneManager::SpawnFighterGroup(int count, AirplaneType* type, bool diveBomberPlaces) {
    const std::vector<Airplane*> group = CreateGroup(count, type);
    const float L = EntryDistance(*type);
    const float s = type->formationScale;
    const Vec3 fighterPlaces[4] = {{0, 0, 0}, {s, s, 0}, {-s, s, 0}, {-2 * s, 3 * s, 0}};
    const Vec3 diveBomberPlacesAt[4] = {{s, 0, 0}, {-s, 0, 0}, {s, -2 * s, 0}, {-s, -2 * s, 0}};
    const Vec3* places = diveBomberPlaces ? diveBomberPlacesAt : fighterPlaces;
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        const float x = Uniform(-type->rangeMax / 2, type->rangeMax / 2);
        const float z = Uniform(type->altitudeMin, type->altitudeMax);
        bool placed = true;
        for (int k = 0; k < count && placed; ++k) {
            Airplane* airplane = group[static_cast<size_t>(k)];
            if (!StartPath(airplane, Vec3(x, L, z) + places[k], kLandward)) {
                placed = false;
                break;
            }
            SplinePath& path = *airplane->GetPath();
            placed = StepUntil(path, kLandward,
                               [&](SplinePath& p) { return p.PointFromEnd(0).y < type->formationBreakDist; });
            JitterPath(path, *type);
        }
        if (placed)
            return;
    }
}

void AirplaneManager::SpawnTransport(AirplaneType* type) {
    Airplane* airplane = CreateGroup(1, type)[0];
    const float L = EntryDistance(*type);
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        const float x = Uniform(-type->rangeMax / 2, type->rangeMax / 2);
        const float z = Uniform(type->altitudeMin, type->altitudeMax);
        if (!StartPath(airplane, {x, L, z}, kLandward))
            continue;
        if (airplane->GetPath()->Generate(false))
            return;
    }
}

void AirplaneManager::SpawnBomberGroup(int count, AirplaneType* type) {
    const std::vector<Airplane*> group = CreateGroup(count, type);
    const float L = EntryDistance(*type);
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        for (Airplane* airplane : group)
            if (airplane->GetPath())
                airplane->GetPath()->Truncate(0);
        const float z = Uniform(type->altitudeMin, type->altitudeMax);
        const float x = Random01() * 5000.0f - 2500.0f;
        Airplane* leader = group[0];
        if (!StartPath(leader, {x, L, z}, kLandward))
            return;
        SplinePath& path = *leader->GetPath();
        if (!StepUntil(path, kLandward, [](SplinePath& p) { return p.PointFromEnd(0).y < -10000.0f; }))
            continue;
        if (!StepUntil(path, kSeaward, [](SplinePath& p) { return p.PointFromEnd(0).y > 10000.0f; }))
            continue;
        if (CopyFormation(group, kLandward, type->formationScale))
            return;
    }
}

bool AirplaneManager::CopyFormation(const std::vector<Airplane*>& group, const Vec3& firstDirection,
                                    float scale) {
    SplinePath& lead = *group[0]->GetPath();
    for (size_t k = 1; k < group.size(); ++k)
        if (group[k]->GetPath())
            group[k]->GetPath()->Truncate(0);
    for (int j = 0; j < lead.GetCount(); ++j) {
        const Vec3 point = lead.GetControlPoint(j);
        Vec3 u = firstDirection;
        if (j > 2) {
            const Vec3 step = point - lead.GetControlPoint(j - 1);
            if (platform::LengthSq(step) > 0)
                u = platform::Normalized(step);
        }
        for (size_t k = 1; k < group.size(); ++k) {
            SplinePath* path = group[k]->GetPath();
            if (!path || !path->AddControlPoint(point + FormationOffset(static_cast<int>(k), u, scale), true))
                return false;
        }
    }
    for (size_t k = 1; k < group.size(); ++k)
        if (SplinePath* path = group[k]->GetPath())
            path->SetLastSegmentDirection(lead.LastDirection());
    return true;
}

void AirplaneManager::SpawnKamikaze(AirplaneType* type) {
    Airplane* airplane = CreateGroup(1, type)[0];
    const float L = EntryDistance(*type);
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        const float x = Uniform(-type->rangeMax / 2, type->rangeMax / 2);
        const float z = Uniform(type->altitudeMin, type->altitudeMax);
        if (StartPath(airplane, {x, L, z}, kLandward))
            return;
    }
}

void AirplaneManager::SpawnV1(AirplaneType* type) {
    Airplane* airplane = CreateGroup(1, type)[0];
    SplinePath* path = airplane->GetPath();
    if (!path)
        return;
    const float L = EntryDistance(*type);
    const float r = type->rangeMax != 0 ? Random01() * type->rangeMax : 0.0f;
    Vec3 target(0, r, 0);
    RotateVectorZ(target, Random01() * 2.0f * kPi);
    target.z = g_ocean ? g_ocean->SurfaceHeight(target.x, target.y, nullptr) : 0.0f;
    const float a = Uniform(type->altitudeMin, type->altitudeMax);
    const float d = Uniform(type->diveRange.min, type->diveRange.max);
    const float stepLength = PathSpeedOf(*type) * type->pathSegmentTime;
    Vec3 climb(0, d, a - target.z);
    climb = platform::LengthSq(climb) > 0 ? platform::Normalized(climb) * stepLength : Vec3(0, stepLength, 0);

    std::vector<Vec3> points{target - climb * 2.0f};
    for (int i = 0; i < kStepsPerLeg && points.back().z < a; ++i)
        points.push_back(points.back() + climb);
    points.back().z = a;
    for (int i = 0; i < kStepsPerLeg && points.back().y < L; ++i)
        points.push_back(points.back() + Vec3(0, stepLength, 0));

    path->Truncate(0);
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        path->AddControlPoint(*it, false);
    path->SetLastSegmentDirection(kLandward);
}

int AirplaneManager::SpecialAttackAirStrike(int count, AirplaneType* type) {
    if (count <= 0 || !type)
        return 0;
    Log("SpecialAttackAirStrike: %d %s", count, type->GetName().c_str());
    const std::vector<Airplane*> group = CreateGroup(count, type);
    const float I = EntryDistance(*type);
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        const float z = Uniform(type->altitudeMin, type->altitudeMax);
        bool placed = true;
        for (int i = 0; i < count && placed; ++i) {
            Airplane* airplane = group[static_cast<size_t>(i)];
            const Vec3 first = Vec3(0, -I, z) + FormationOffset(i, kSeaward, type->formationScale);
            if (!StartPath(airplane, first, kSeaward)) {
                placed = false;
                break;
            }
            SplinePath& path = *airplane->GetPath();
            placed = StepUntil(path, kSeaward, [&](SplinePath& p) {
                return p.PointFromEnd(0).y > -type->formationBreakDist;
            });
            if (!placed)
                break;
            JitterPath(path, *type);
            airplane->SetHoldFireTime(static_cast<float>(path.GetCount() - 5) * type->pathSegmentTime);
        }
        if (placed)
            return count;
    }
    DeleteLast(group);
    return 0;
}

int AirplaneManager::SpecialAttackTorpedoRun(int count, AirplaneType* type, const Vec3& direction) {
    if (count <= 0 || !type)
        return 0;
    Log("SpecialAttackTorpedoRun: %d %s", count, type->GetName().c_str());
    const std::vector<Airplane*> group = CreateGroup(count, type);
    const float I = EntryDistance(*type);
    const float speed = PathSpeedOf(*type);
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        const float z = attempt < 50 ? Uniform(type->diveAltitude.min, type->diveAltitude.max)
                                     : Random01() * 1000.0f + 3000.0f;
        bool placed = true;
        for (int i = 0; i < count && placed; ++i) {
            Airplane* airplane = group[static_cast<size_t>(i)];
            const Vec3 first =
                direction * -I + Vec3(0, 0, z) + FormationOffset(i, direction, type->formationScale);
            if (!StartPath(airplane, first, direction)) {
                placed = false;
                break;
            }
            const float release = Uniform(type->diveRange.min, type->diveRange.max);
            SplinePath& path = *airplane->GetPath();
            placed = StepUntil(path, direction, [&](SplinePath& p) {
                return AlongDirection(p.PointFromEnd(0), direction) > release;
            });
            if (!placed)
                break;
            JitterPath(path, *type);
            airplane->SetFlightMode(Leave);
            airplane->SetDiveState(DiveArmed);
            const float drop = Uniform(type->rangeDropTorpedos.min, type->rangeDropTorpedos.max);
            airplane->SetReleaseTimer(speed > 0 ? (drop + type->EntryDistance()) / speed : 0.0f);
        }
        if (placed)
            return count;
    }
    DeleteLast(group);
    return 0;
}

int AirplaneManager::SpecialAttackBombingRun(int count, AirplaneType* type, const Vec3& direction) {
    if (count <= 0 || !type)
        return 0;
    Log("SpecialAttackBombingRun: %d %s", count, type->GetName().c_str());
    const std::vector<Airplane*> group = CreateGroup(count, type);
    for (Airplane* airplane : group)
        airplane->SetAttackDirection(direction);
    const float I = EntryDistance(*type);
    for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
        for (Airplane* airplane : group)
            if (airplane->GetPath())
                airplane->GetPath()->Truncate(0);
        const float z = Uniform(type->altitudeMin, type->altitudeMax);
        Airplane* leader = group[0];
        if (!StartPath(leader, direction * -I + Vec3(0, 0, z), direction))
            continue;
        SplinePath& path = *leader->GetPath();
        if (!StepUntil(path, direction, [&](SplinePath& p) {
                return AlongDirection(p.PointFromEnd(0), direction) > 10000.0f;
            }))
            continue;
        if (!StepUntil(path, kLandward,
                       [](SplinePath& p) { return platform::Dot(p.LastDirection(), kLandward) > 0.99f; }))
            continue;
        if (CopyFormation(group, direction, type->formationScale))
            return count;
    }
    DeleteLast(group);
    return 0;
}
