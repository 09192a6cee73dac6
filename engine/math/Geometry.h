// Intersection and distance tests on 3D vectors shared by the hit tests, the draw list, the path planner and
// the player code. None allocates or keeps state; optional outputs may be null where marked.
#pragma once

#include "platform/math/MathTypes.h"

// True when the segment p0-p1 touches the sphere: an end point in or on it, or the closest point of the
// segment within the radius. A zero-length segment outside the sphere misses.
bool SegmentHitsSphere(const platform::Vec3& p0, const platform::Vec3& p1, const platform::Vec3& centre,
                       float radius);
// Two-sided ray-triangle test (Moller-Trumbore); false when the ray is parallel to the triangle's plane
// (|determinant| below 0.00001). parameter receives t of origin + t direction, which may be negative.
bool RayHitsTriangle(const platform::Vec3& origin, const platform::Vec3& direction, const platform::Vec3& k0,
                     const platform::Vec3& k1, const platform::Vec3& k2, float* parameter);
// The segment against the triangle, both sides; the parallel test does not depend on the segment's length.
// hit (may be null) receives the point where the segment meets the triangle.
bool SegmentHitsTriangle(const platform::Vec3& p0, const platform::Vec3& p1, const platform::Vec3& k0,
                         const platform::Vec3& k1, const platform::Vec3& k2, platform::Vec3* hit);
// Axis-aligned boxes given by their corners; touching boxes overlap.
bool BoxesOverlap(const platform::Vec3& minA, const platform::Vec3& maxA, const platform::Vec3& minB,
                  const platform::Vec3& maxB);
// Spheres that touch overlap.
bool SpheresOverlap(const platform::Vec3& centreA, float radiusA, const platform::Vec3& centreB,
                    float radiusB);
// True when the triangle's closest point to the centre lies strictly inside the sphere; contact receives that
// point and depth 1 - distance / radius (1 with the centre on the triangle). A degenerate triangle (its
// corners on one line or one point) is never hit. contact and depth may be null.
bool SphereHitsTriangle(const platform::Vec3& centre, float radius, const platform::Vec3& k0,
                        const platform::Vec3& k1, const platform::Vec3& k2, platform::Vec3* contact,
                        float* depth);
// Separating-axis test of two oriented boxes (three unit axes and three half extents each) over the 15
// candidate axes; no tolerance for nearly parallel edges.
bool OrientedBoxesOverlap(const platform::Vec3& centreA, const platform::Vec3 axesA[3],
                          const platform::Vec3& halfExtentsA, const platform::Vec3& centreB,
                          const platform::Vec3 axesB[3], const platform::Vec3& halfExtentsB);
// Coarse clearance test used by path planning: true when one of the four corners centre +- h0 A0 +- h1 A1
// (tried in the order ++, -+, +-, --) lies strictly within radius of point. The third axis is not looked at,
// so a sphere inside the box but away from its corners is not reported.
bool SphereHitsOrientedBox(const platform::Vec3& point, float radius, const platform::Vec3& boxCentre,
                           const platform::Vec3 boxAxes[3], const platform::Vec3& boxHalfExtents);
// Squared shortest distance between the segments a0-a1 and b0-b1 (segments count as parallel when the
// determinant is below 0.00001).
float SegmentDistanceSquared(const platform::Vec3& a0, const platform::Vec3& a1, const platform::Vec3& b0,
                             const platform::Vec3& b1);
// Squared distance of point from the ray origin + t direction (unit direction), or 3.4028235e38 when the
// point lies level with or behind the origin.
float PointRayDistanceSquared(const platform::Vec3& origin, const platform::Vec3& direction,
                              const platform::Vec3& point);

void AddVector(platform::Vec3& a, const platform::Vec3& b);
void SubtractVector(platform::Vec3& a, const platform::Vec3& b);
void ScaleVector(platform::Vec3& a, float s);
// out = a + b; returns out.
platform::Vec3& SumVectors(const platform::Vec3& a, platform::Vec3& out, const platform::Vec3& b);
float LengthSquared(const platform::Vec3& v);
