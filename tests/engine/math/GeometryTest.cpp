// Intersection and distance tests with their edge cases.
#include "engine/math/Geometry.h"

#include "platform/math/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Vec3;

TEST(Geometry, SegmentAgainstSphere) {
    struct Case {
        Vec3 p0, p1;
        bool hit;
        const char* what;
    } cases[] = {
        {{0.1f, 0, 0}, {-0.1f, 0, 0}, true, "wholly inside"},
        {{-5, 0, 0}, {5, 0, 0}, true, "through the centre"},
        {{-5, 0.99f, 0}, {5, 0.99f, 0}, true, "just inside the rim"},
        {{-5, 1.01f, 0}, {5, 1.01f, 0}, false, "just outside the rim"},
        {{2, 0, 0}, {5, 0, 0}, false, "closest point beyond an end"},
        {{1, 0, 0}, {5, 0, 0}, true, "end on the surface"},
        {{3, 3, 3}, {3, 3, 3}, false, "zero length outside"},
        {{0.5f, 0, 0}, {0.5f, 0, 0}, true, "zero length inside"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentHitsSphere(c.p0, c.p1, {0, 0, 0}, 1.0f), c.hit) << c.what;
    }
}

TEST(Geometry, RayAndSegmentAgainstTriangle) {
    Vec3 k0{0, 0, 0}, k1{1, 0, 0}, k2{0, 1, 0};
    float t = 0;
    EXPECT_TRUE(RayHitsTriangle({0.25f, 0.25f, 1}, {0, 0, -1}, k0, k1, k2, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    // Seen from behind: still a hit, no culling.
    EXPECT_TRUE(RayHitsTriangle({0.25f, 0.25f, -1}, {0, 0, 1}, k0, k1, k2, &t));
    // Behind the origin: hit with a negative parameter.
    EXPECT_TRUE(RayHitsTriangle({0.25f, 0.25f, -1}, {0, 0, -1}, k0, k1, k2, &t));
    EXPECT_FLOAT_EQ(t, -1.0f);
    // In the plane of the triangle: parallel, no hit.
    EXPECT_FALSE(RayHitsTriangle({-1, 0.25f, 0}, {1, 0, 0}, k0, k1, k2, &t));
    EXPECT_FALSE(RayHitsTriangle({0.8f, 0.8f, 1}, {0, 0, -1}, k0, k1, k2, &t));

    struct Case {
        Vec3 p0, p1;
        bool hit;
        const char* what;
    } cases[] = {
        {{0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, true, "through"},
        {{0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, true, "ending exactly on it"},
        {{0.25f, 0.25f, 1}, {0.25f, 0.25f, 0.01f}, false, "stopping short"},
        {{0.25f, 0.25f, -2}, {0.25f, 0.25f, -1}, false, "beyond the start"},
        {{0.25f, 0.25f, 0}, {0.25f, 0.25f, 0}, false, "zero length"},
    };
    for (const Case& c : cases) {
        Vec3 hit{9, 9, 9};
        EXPECT_EQ(SegmentHitsTriangle(c.p0, c.p1, k0, k1, k2, &hit), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(hit.z, 0.0f, 1e-6f) << c.what;
            EXPECT_NEAR(hit.x, 0.25f, 1e-6f) << c.what;
        }
    }
    EXPECT_TRUE(SegmentHitsTriangle({0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, k0, k1, k2, nullptr));
}

TEST(Geometry, ShortSegmentsHitSmallTriangles) {
    // A triangle of 1 cm and a segment of 1 mm through it: the unscaled determinant would be 1e-7.
    Vec3 k0{0, 0, 0}, k1{0.01f, 0, 0}, k2{0, 0.01f, 0};
    Vec3 hit;
    EXPECT_TRUE(SegmentHitsTriangle({0.002f, 0.002f, 0.0005f}, {0.002f, 0.002f, -0.0005f}, k0, k1, k2, &hit));
    EXPECT_NEAR(hit.x, 0.002f, 1e-7f);
    // The same geometry scaled up a thousand times gives the same answer.
    EXPECT_TRUE(SegmentHitsTriangle({2, 2, 0.5f}, {2, 2, -0.5f}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, &hit));
    // A segment nearly in the plane stays a miss whatever its length.
    EXPECT_FALSE(
        SegmentHitsTriangle({-1, 0.25f, 1e-9f}, {2, 0.25f, -1e-9f}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &hit));
}

TEST(Geometry, BoxesAndSpheresOverlap) {
    struct Case {
        Vec3 minB, maxB;
        bool overlap;
    } cases[] = {
        {{1, 0, 0}, {2, 1, 1}, true},       // shared face
        {{1.01f, 0, 0}, {2, 1, 1}, false},  // apart on x
        {{0, 0, -2}, {1, 1, -0.1f}, false}, // apart on z
        {{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, true},
        {{-5, -5, -5}, {5, 5, 5}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxesOverlap({0, 0, 0}, {1, 1, 1}, c.minB, c.maxB), c.overlap);
    }
    EXPECT_TRUE(SpheresOverlap({0, 0, 0}, 1, {3, 0, 0}, 2));
    EXPECT_FALSE(SpheresOverlap({0, 0, 0}, 1, {3.01f, 0, 0}, 2));
}

TEST(Geometry, SphereAgainstTriangle) {
    Vec3 k0{0, 0, 0}, k1{4, 0, 0}, k2{0, 4, 0};
    struct Case {
        Vec3 centre;
        bool hit;
        Vec3 contact;
        float depth;
        const char* what;
    } cases[] = {
        {{1, 1, 0}, true, {1, 1, 0}, 1.0f, "centre on the face"},
        {{1, 1, 0.5f}, true, {1, 1, 0}, 0.5f, "above the face"},
        {{2, -0.5f, 0}, true, {2, 0, 0}, 0.5f, "beside an edge"},
        {{-0.3f, -0.4f, 0}, true, {0, 0, 0}, 0.5f, "beside a corner"},
        {{3, 3, 0}, false, {}, 0, "beyond the long edge by more than the radius"},
        {{2, -1, 0}, false, {}, 0, "touching an edge exactly"},
        {{6, 6, 0}, false, {}, 0, "far away"},
        {{5, 0.1f, 0.1f}, false, {}, 0, "past a corner"},
    };
    for (const Case& c : cases) {
        Vec3 contact{9, 9, 9};
        float depth = -1;
        bool hit = SphereHitsTriangle(c.centre, 1.0f, k0, k1, k2, &contact, &depth);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit) {
            EXPECT_NEAR(contact.x, c.contact.x, 1e-5f) << c.what;
            EXPECT_NEAR(contact.y, c.contact.y, 1e-5f) << c.what;
            EXPECT_NEAR(contact.z, c.contact.z, 1e-5f) << c.what;
            EXPECT_NEAR(depth, c.depth, 1e-5f) << c.what;
        }
    }
    Vec3 contact;
    float depth;
    ASSERT_TRUE(SphereHitsTriangle({2.5f, 2.5f, 0}, 1.0f, k0, k1, k2, &contact, &depth));
    EXPECT_NEAR(contact.x, 2.0f, 1e-5f);
    EXPECT_NEAR(depth, 1.0f - std::sqrt(0.5f), 1e-5f);
}

TEST(Geometry, DegenerateTriangleIsNeverHit) {
    struct Case {
        Vec3 k0, k1, k2;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, // on a line
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, // one point
        {{0, 0, 0}, {0, 0, 0}, {0, 3, 0}}, // two corners equal
    };
    for (const Case& c : cases) {
        Vec3 contact{7, 7, 7};
        float depth = 7;
        EXPECT_FALSE(SphereHitsTriangle(c.k0, 5.0f, c.k0, c.k1, c.k2, &contact, &depth));
        EXPECT_EQ(contact.x, 7.0f);
        EXPECT_EQ(depth, 7.0f);
        EXPECT_FALSE(SegmentHitsTriangle({0.5f, 0, 1}, {0.5f, 0, -1}, c.k0, c.k1, c.k2, &contact));
    }
}

TEST(Geometry, OrientedBoxes) {
    const Vec3 world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 h{1, 1, 1};
    EXPECT_TRUE(OrientedBoxesOverlap({0, 0, 0}, world, h, {0, 0, 0}, world, h));
    EXPECT_TRUE(OrientedBoxesOverlap({0, 0, 0}, world, h, {1.9f, 0, 0}, world, h));
    EXPECT_FALSE(OrientedBoxesOverlap({0, 0, 0}, world, h, {2.1f, 0, 0}, world, h));
    // A box turned 45 degrees about Z, its corner pointing at the other: overlap depends on the turn.
    float s = std::sqrt(0.5f);
    const Vec3 turned[3] = {{s, s, 0}, {-s, s, 0}, {0, 0, 1}};
    EXPECT_TRUE(OrientedBoxesOverlap({0, 0, 0}, world, h, {2.3f, 0, 0}, turned, h));
    EXPECT_FALSE(OrientedBoxesOverlap({0, 0, 0}, world, h, {2.5f, 0, 0}, turned, h));
    // Two long thin boxes crossing at right angles above one another in x-y, apart only along the
    // cross product of their long edges once both are tilted: no face axis separates them.
    const Vec3 a[3] = {platform::Normalized(Vec3{1, 0, 1}), {0, 1, 0}, platform::Normalized(Vec3{-1, 0, 1})};
    const Vec3 b[3] = {platform::Normalized(Vec3{0, 1, 1}), {1, 0, 0}, platform::Normalized(Vec3{0, -1, 1})};
    Vec3 thin{10, 0.1f, 0.1f};
    EXPECT_FALSE(OrientedBoxesOverlap({0, 0, 0}, a, thin, {0, 0, 0.6f}, b, thin));
    EXPECT_TRUE(OrientedBoxesOverlap({0, 0, 0}, a, thin, {0, 0, 0.2f}, b, thin));
}

TEST(Geometry, SphereAgainstOrientedBoxCountsOnlyCorners) {
    const Vec3 world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 h{10, 5, 100};
    EXPECT_FALSE(SphereHitsOrientedBox({0, 0, 0}, 5.0f, {0, 0, 0}, world, h));
    EXPECT_TRUE(SphereHitsOrientedBox({9, 4, 0}, 2.0f, {0, 0, 0}, world, h));
    EXPECT_TRUE(SphereHitsOrientedBox({-9, -4, 0}, 2.0f, {0, 0, 0}, world, h));
    // Strictly within: a corner exactly on the sphere does not count; the third axis is ignored.
    EXPECT_FALSE(SphereHitsOrientedBox({10, 7, 0}, 2.0f, {0, 0, 0}, world, h));
    EXPECT_TRUE(SphereHitsOrientedBox({10, 5, 0}, 0.5f, {0, 0, 0}, world, h));
}

TEST(Geometry, SegmentDistances) {
    struct Case {
        Vec3 a0, a1, b0, b1;
        float expected;
        const char* what;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1}, 1.0f, "crossing above"},
        {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, 4.0f, "parallel"},
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, 4.0f, "collinear apart"},
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 5, 0}, 2.0f, "end to end"},
        {{0, 0, 0}, {0, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1.0f, "a point and a segment"},
        {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 0.0f, "intersecting"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SegmentDistanceSquared(c.a0, c.a1, c.b0, c.b1), c.expected, 1e-5f) << c.what;
        EXPECT_NEAR(SegmentDistanceSquared(c.b0, c.b1, c.a0, c.a1), c.expected, 1e-5f) << c.what;
    }
    EXPECT_NEAR(PointRayDistanceSquared({0, 0, 0}, {1, 0, 0}, {5, 3, 4}), 25.0f, 1e-5f);
    EXPECT_EQ(PointRayDistanceSquared({0, 0, 0}, {1, 0, 0}, {-1, 3, 0}), 3.4028235e38f);
    EXPECT_EQ(PointRayDistanceSquared({0, 0, 0}, {1, 0, 0}, {0, 3, 0}), 3.4028235e38f);
}

TEST(Geometry, InPlaceVectorOperations) {
    Vec3 a{1, 2, 3};
    AddVector(a, {1, 1, 1});
    SubtractVector(a, {0, 1, 0});
    ScaleVector(a, 2);
    EXPECT_EQ(a, (Vec3{4, 4, 8}));
    Vec3 out;
    EXPECT_EQ(&SumVectors(a, out, {1, 0, 0}), &out);
    EXPECT_EQ(out, (Vec3{5, 4, 8}));
    EXPECT_EQ(LengthSquared({1, 2, 2}), 9.0f);
}
