// Intersection and distance tests on 3D vectors.
#include "engine/math/Geometry.h"

#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>

using platform::Cross;
using platform::Dot;
using platform::Vec3;

namespace {

constexpr float kParallel = 0.00001f;

// Moller-Trumbore with the parallel threshold given by the caller (it scales with |direction|).
bool RayTriangle(const Vec3& o, const Vec3& d, const Vec3& k0, const Vec3& k1, const Vec3& k2,
                 float threshold, float* parameter) {
    Vec3 e1 = k1 - k0;
    Vec3 e2 = k2 - k0;
    Vec3 p = Cross(d, e2);
    float det = Dot(e1, p);
    if (det > -threshold && det < threshold) {
        return false;
    }
    float inv = 1.0f / det;
    Vec3 s = o - k0;
    float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    Vec3 q = Cross(s, e1);
    float v = Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    if (parameter) {
        *parameter = Dot(e2, q) * inv;
    }
    return true;
}

} // namespace

bool SegmentHitsSphere(const Vec3& p0, const Vec3& p1, const Vec3& c, float r) {
    float r2 = r * r;
    if (LengthSquared(c - p0) <= r2) {
        return true;
    }
    if (LengthSquared(c - p1) <= r2) {
        return true;
    }
    Vec3 d = p1 - p0;
    float dd = LengthSquared(d);
    if (dd == 0.0f) {
        return false;
    }
    float t = Dot(c - p0, d) / dd;
    if (t < 0.0f || t > 1.0f) {
        return false;
    }
    return LengthSquared(c - (p0 + d * t)) <= r2;
}

bool RayHitsTriangle(const Vec3& origin, const Vec3& direction, const Vec3& k0, const Vec3& k1,
                     const Vec3& k2, float* parameter) {
    return RayTriangle(origin, direction, k0, k1, k2, kParallel, parameter);
}

bool SegmentHitsTriangle(const Vec3& p0, const Vec3& p1, const Vec3& k0, const Vec3& k1, const Vec3& k2,
                         Vec3* hit) {
    // The determinant grows with the direction's length; scaling the threshold the same way tests the
    // segment's direction as a unit vector would be tested, so short segments still hit small triangles.
    Vec3 d = p1 - p0;
    float length = platform::Length(d);
    if (!(length > 0.0f)) {
        return false;
    }
    float t = 0;
    if (!RayTriangle(p0, d, k0, k1, k2, kParallel * length, &t) || t < 0.0f || t > 1.0f) {
        return false;
    }
    if (hit) {
        *hit = p0 + d * t;
    }
    return true;
}

bool BoxesOverlap(const Vec3& minA, const Vec3& maxA, const Vec3& minB, const Vec3& maxB) {
    if (minA.x > maxB.x || maxA.x < minB.x) {
        return false;
    }
    if (minA.y > maxB.y || maxA.y < minB.y) {
        return false;
    }
    if (minA.z > maxB.z || maxA.z < minB.z) {
        return false;
    }
    return true;
}

bool SpheresOverlap(const Vec3& centreA, float radiusA, const Vec3& centreB, float radiusB) {
    float r = radiusA + radiusB;
    return r * r >= LengthSquared(centreB - centreA);
}

bool SphereHitsTriangle(const Vec3& c, float r, const Vec3& k0, const Vec3& k1, const Vec3& k2, Vec3* contact,
                        float* depth) {
    // Closest point of the triangle k0 + s e0 + t e1 to c, by the region of (s, t) in the triangle's plane.
    Vec3 e0 = k1 - k0;
    Vec3 e1 = k2 - k0;
    Vec3 D = k0 - c;
    float a = Dot(e0, e0);
    float b = Dot(e0, e1);
    float cc = Dot(e1, e1);
    float d = Dot(e0, D);
    float e = Dot(e1, D);
    float f = Dot(D, D);
    float det = std::fabs(a * cc - b * b);
    if (!(det > 0.0f)) {
        // Corners on one line or one point: no area to touch, and the regions below would divide by 0.
        return false;
    }
    float s = b * e - cc * d;
    float t = b * d - a * e;
    float sq;
    auto interior = [&](float si, float ti) {
        return si * (a * si + b * ti + 2.0f * d) + ti * (b * si + cc * ti + 2.0f * e) + f;
    };
    // The regions come in mirrored pairs: one in (s, a, d), the other in (t, cc, e). Each helper takes
    // the parameter u it solves for, the other parameter v, and u's coefficients uu (a or cc), du (d or e),
    // with v's coefficients vv and dv where it needs them.
    // On the edge v = 0, u in [0, 1].
    auto onEdge = [&](float& u, float& v, float uu, float du) {
        v = 0.0f;
        if (du >= 0.0f) {
            u = 0.0f;
            sq = f;
        } else if (-du >= uu) {
            u = 1.0f;
            sq = uu + 2.0f * du + f;
        } else {
            u = -du / uu;
            sq = du * u + f;
        }
    };
    auto onEdgeS = [&]() { onEdge(s, t, a, d); };
    auto onEdgeT = [&]() { onEdge(t, s, cc, e); };
    // Beyond the edge s + t = 1 with v < 0: on that edge, or on the edge u = 0.
    auto beyondDiagonal = [&](float& u, float& v, float uu, float du, float vv, float dv, float denom) {
        float tmp0 = b + du;
        float tmp1 = vv + dv;
        if (tmp1 > tmp0) {
            float numer = tmp1 - tmp0;
            if (numer >= denom) {
                u = 1.0f;
                v = 0.0f;
                sq = uu + 2.0f * du + f;
            } else {
                u = numer / denom;
                v = 1.0f - u;
                sq = interior(s, t);
            }
        } else {
            u = 0.0f;
            if (tmp1 <= 0.0f) {
                v = 1.0f;
                sq = vv + 2.0f * dv + f;
            } else if (dv >= 0.0f) {
                v = 0.0f;
                sq = f;
            } else {
                v = -dv / vv;
                sq = dv * v + f;
            }
        }
    };
    if (s + t <= det) {
        if (s < 0.0f) {
            if (t < 0.0f) {
                if (d < 0.0f) {
                    onEdgeS();
                } else {
                    onEdgeT();
                }
            } else {
                onEdgeT();
            }
        } else if (t < 0.0f) {
            onEdgeS();
        } else {
            float inv = 1.0f / det;
            s *= inv;
            t *= inv;
            sq = interior(s, t);
        }
    } else {
        float denom = a - 2.0f * b + cc;
        if (s < 0.0f) {
            beyondDiagonal(s, t, a, d, cc, e, denom);
        } else if (t < 0.0f) {
            beyondDiagonal(t, s, cc, e, a, d, denom);
        } else {
            float numer = cc + e - b - d;
            if (numer <= 0.0f) {
                s = 0.0f;
                t = 1.0f;
                sq = cc + 2.0f * e + f;
            } else if (numer >= denom) {
                s = 1.0f;
                t = 0.0f;
                sq = a + 2.0f * d + f;
            } else {
                s = numer / denom;
                t = 1.0f - s;
                sq = interior(s, t);
            }
        }
    }
    sq = std::fabs(sq);
    if (!(sq < r * r)) {
        return false;
    }
    if (contact) {
        *contact = k0 + e0 * s + e1 * t;
    }
    if (depth) {
        *depth = 1.0f - std::sqrt(sq) / r;
    }
    return true;
}

bool OrientedBoxesOverlap(const Vec3& centreA, const Vec3 axesA[3], const Vec3& halfA, const Vec3& centreB,
                          const Vec3 axesB[3], const Vec3& halfB) {
    Vec3 T = centreB - centreA;
    const float ha[3] = {halfA.x, halfA.y, halfA.z};
    const float hb[3] = {halfB.x, halfB.y, halfB.z};
    auto separates = [&](const Vec3& L) {
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += ha[i] * std::fabs(Dot(axesA[i], L));
            rb += hb[i] * std::fabs(Dot(axesB[i], L));
        }
        return std::fabs(Dot(T, L)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i) {
        if (separates(axesA[i])) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (separates(axesB[i])) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (separates(Cross(axesA[i], axesB[j]))) {
                return false;
            }
        }
    }
    return true;
}

bool SphereHitsOrientedBox(const Vec3& point, float radius, const Vec3& centre, const Vec3 axes[3],
                           const Vec3& halfExtents) {
    Vec3 u = axes[0] * halfExtents.x;
    Vec3 v = axes[1] * halfExtents.y;
    float r2 = radius * radius;
    const Vec3 corners[4] = {centre + u + v, centre - u + v, centre + u - v, centre - u - v};
    for (const Vec3& corner : corners) {
        if (LengthSquared(corner - point) < r2) {
            return true;
        }
    }
    return false;
}

float SegmentDistanceSquared(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1) {
    Vec3 d1 = a1 - a0;
    Vec3 d2 = b1 - b0;
    Vec3 r = a0 - b0;
    float a = Dot(d1, d1);
    float e = Dot(d2, d2);
    float f = Dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= 0.0f && e <= 0.0f) {
        return std::fabs(LengthSquared(r));
    }
    if (a <= 0.0f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Dot(d1, r);
        if (e <= 0.0f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Dot(d1, d2);
            float det = a * e - b * b;
            // Parallel segments: start from a0 and let the clamping below find the closest pair.
            s = std::fabs(det) < kParallel ? 0.0f : std::clamp((b * f - c * e) / det, 0.0f, 1.0f);
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    Vec3 pa = a0 + d1 * s;
    Vec3 pb = b0 + d2 * t;
    return std::fabs(LengthSquared(pa - pb));
}

float PointRayDistanceSquared(const Vec3& origin, const Vec3& direction, const Vec3& point) {
    Vec3 w = point - origin;
    float t = Dot(w, direction);
    if (!(t > 0.0f)) {
        return 3.4028235e38f;
    }
    return LengthSquared(w - direction * t);
}

void AddVector(Vec3& a, const Vec3& b) {
    a += b;
}

void SubtractVector(Vec3& a, const Vec3& b) {
    a -= b;
}

void ScaleVector(Vec3& a, float s) {
    a *= s;
}

Vec3& SumVectors(const Vec3& a, Vec3& out, const Vec3& b) {
    out = a + b;
    return out;
}

float LengthSquared(const Vec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
