// Small vector, matrix and angle helpers shared by the cameras and the units. Vectors rotate in place about
// the world axes with fixed signs (Z up): RotateVectorX and RotateVectorY turn by -a in the right-handed
// sense, RotateVectorZ by +a; the cameras and units rely on exactly these formulas.
#pragma once

#include "platform/math/MathTypes.h"

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 0.017453292f;

// x' = x cos a - y sin a; y' = x sin a + y cos a. Returns v.
platform::Vec3& RotateVectorZ(platform::Vec3& v, float a);
// z' = z cos a - y sin a; y' = z sin a + y cos a. Returns v.
platform::Vec3& RotateVectorX(platform::Vec3& v, float a);
// x' = x cos a - z sin a; z' = x sin a + z cos a. Returns v.
platform::Vec3& RotateVectorY(platform::Vec3& v, float a);

// The translation row (x, y, z of the fourth row), as a vector that can be written through.
platform::Vec3& MatrixPosition(platform::Matrix& m);
const platform::Vec3& MatrixPosition(const platform::Matrix& m);
// Copies the translation row into out and returns out.
platform::Vec3& GetMatrixPosition(platform::Vec3& out, const platform::Matrix& m);

// arccos of dot(a, b) clamped to [-1, 1]; a and b are unit vectors.
float AngleBetween(const platform::Vec3& a, const platform::Vec3& b);
// AngleBetween, negated when a.x b.y - a.y b.x < 0 (b lies clockwise of a seen from above).
float SignedAngleXY(const platform::Vec3& a, const platform::Vec3& b);
// arcsin of v.z (v is a unit vector; z outside [-1, 1] is clamped).
float PitchAngle(const platform::Vec3& v);
// True when x, y and z all lie strictly between -0.00001 and 0.00001.
bool IsNearZero(const platform::Vec3& v);

// m = m x Rz(a), Rz having rows (cos a, sin a, 0, 0), (-sin a, cos a, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1).
platform::Matrix& MatrixRotateZ(platform::Matrix& m, float a);
// m = m x T(x, y, z).
platform::Matrix& MatrixTranslate(platform::Matrix& m, float x, float y, float z);
// m = m x S(x, y, z).
platform::Matrix& MatrixScale(platform::Matrix& m, float x, float y, float z);

// a - b in degrees, both first wrapped into [0, 360), the result brought into [-180, 180]. Infinite
// angles give 0 and NaN gives NaN; angles of any finite size end in bounded time.
float AngleDifference(float a, float b);
// The angle in radians brought into [0, 2 pi] by whole turns (2 pi itself stays; a positive multiple of
// 2 pi gives 2 pi). Infinite angles give 0 and NaN gives NaN.
float WrapAngle(float a);
