// Vector, matrix, quaternion and plane operations over the types of platform/math/MathTypes.h. Matrices are
// used with row vectors: a point is transformed as p x M, the translation is the fourth row, and a
// product A x B applies A first. Angles are radians. The world is right-handed.
#pragma once

#include "platform/math/MathTypes.h"

#include <cstddef>

namespace platform {

float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
float Length(const Vec3& v);
float LengthSq(const Vec3& v);
// The unit vector along v; a zero vector (or one too short to scale) gives the zero vector.
Vec3 Normalized(const Vec3& v);
// a + (b - a) x t, also outside [0, 1].
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);

float Dot(const Vec4& a, const Vec4& b);

// (v, 1) x m.
Vec4 Transform4(const Vec3& v, const Matrix& m);
Vec4 Transform4(const Vec4& v, const Matrix& m);
// (v, 1) x m divided by its w (a w of exactly 0 leaves the result undivided).
Vec3 TransformPoint(const Vec3& v, const Matrix& m);
// (v, 0) x m: directions and normals, without the translation.
Vec3 TransformDirection(const Vec3& v, const Matrix& m);

Matrix operator*(const Matrix& a, const Matrix& b);
Matrix Transposed(const Matrix& m);
float Determinant(const Matrix& m);
// Writes the inverse of m into out and returns true; a singular m returns false and leaves out alone.
// determinant, when given, receives the determinant of m in both cases.
bool Invert(const Matrix& m, Matrix& out, float* determinant = nullptr);

Matrix Translation(float x, float y, float z);
Matrix Scaling(float x, float y, float z);
// Rotations as seen with row vectors: RotationZ has rows (c, s, 0), (-s, c, 0), (0, 0, 1), so it turns
// +X towards +Y for a positive angle.
Matrix RotationX(float angle);
Matrix RotationY(float angle);
Matrix RotationZ(float angle);
// Rotation about an axis through the origin (the axis is normalised first; a zero axis gives identity).
Matrix RotationAxis(const Vec3& axis, float angle);
// Roll about Z, then pitch about X, then yaw about Y: RotationZ(roll) x RotationX(pitch) x RotationY(yaw).
Matrix RotationYawPitchRoll(float yaw, float pitch, float roll);

// Right-handed view matrix: the camera looks along -Z of view space, with x to the right and y up.
// The rows carry the camera's side, up and backward axes: side = normalise(up x back), back =
// normalise(eye - at), true up = back x side.
Matrix LookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up);
// Right-handed perspective with a vertical field of view and the depth range 0 (near) .. 1 (far):
// [0][0] = c / aspect, [1][1] = c with c = cot(fov / 2), [2][2] = far / (near - far), [2][3] = -1,
// [3][2] = near x [2][2], the rest 0.
Matrix PerspectiveFovRH(float fovY, float aspect, float nearZ, float farZ);

Quat operator*(const Quat& a, const Quat& b);
float Dot(const Quat& a, const Quat& b);
// The unit quaternion along q (identity for a zero quaternion).
Quat Normalized(const Quat& q);
// The rotation about an axis (normalised first) by an angle.
Quat QuatFromAxisAngle(const Vec3& axis, float angle);
// Spherical interpolation along the shorter arc: with c = a . b and s = sign (c >= 0 counts as +),
// c' = s c, angle w = atan2(sqrt(1 - c'^2), c'); weights sin((1 - t) w) / sin w and sin(t w) / sin w,
// or 1 - t and t when 1 - c' is not above 0.00001; result = w0 a + s w1 b, not normalised again.
Quat Slerp(const Quat& a, const Quat& b, float t);
// The rotation matrix of a unit quaternion (row-vector convention: p x M rotates p by q).
Matrix RotationQuat(const Quat& q);
// The unit quaternion of the rotation part of m (m must be a rotation, optionally with translation).
Quat QuatFromMatrix(const Matrix& m);

// The plane through three points, its normal along normalise((b - a) x (c - a)); a x + b y + c z + d
// is positive on the side the normal points to. Collinear points give a zero normal.
Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);
// The plane through point with the given normal (used as given, not normalised).
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
// a x + b y + c z + d.
float PlaneDistance(const Plane& p, const Vec3& v);
// The plane scaled so that its normal has unit length (a zero normal is returned unchanged).
Plane Normalized(const Plane& p);

// Bounding sphere of count points read from memory, stride bytes apart (the first three floats of each
// are x, y, z): centre = mean of the points, radius = the greatest distance of a point from it.
// No points: centre 0 and radius 0.
void ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vec3& centre, float& radius);

} // namespace platform
