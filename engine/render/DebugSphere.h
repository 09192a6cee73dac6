// The debug sphere: one shared 62-vertex, 120-triangle unit sphere drawn in any colour at any place and
// size (frustum display, node spheres, sphere markers). Its buffers exist from SphereInit at start-up to
// SphereDestroy at clean-up.
#pragma once

#include "platform/math/MathTypes.h"

#include <cstdint>

constexpr int kSphereVertexCount = 62;
constexpr int kSphereTriangleCount = 120;

// Creates the buffers on g_device and copies the indices in; false when a buffer cannot be made (nothing is
// kept then).
bool SphereInit();
void SphereDestroy();
// Draws the sphere (lit by the material, blended when alpha is not 255, no culling) with the world
// transform the caller set; colour values 0..255. Returns 120, or 0 without buffers.
int DrawSphere(float x, float y, float z, float radius, int red, int green, int blue, int alpha);

// The unit sphere: vertex 0 the pole (0, 0, 1), five rings of 12 at 30-degree steps, vertex 61 the pole
// (0, 0, -1); normals are the normalised sums of the face normals around each vertex.
const platform::Vec3* SphereUnitPositions();
const platform::Vec3* SphereUnitNormals();
// 360 indices, three per triangle.
const uint16_t* SphereIndices();
