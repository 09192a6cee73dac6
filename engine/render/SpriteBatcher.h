// The sprite batcher: camera-facing textured quads (particles, soldiers, bullet sprites) drawn in batches
// of up to 256 quads per draw call, and hit tests against exactly the quad it draws. A batch runs from
// BeginSprites to EndSprites inside one scene render; the quads face the current camera as it was at
// BeginSprites. Without a current camera a batch draws nothing. The buffers exist from SpriteInit at
// start-up to SpriteDestroy at clean-up.
#pragma once

#include "platform/math/MathTypes.h"

class Texture;

constexpr int kSpriteBatchQuads = 256;

// Creates and fills the index buffer, then the vertex buffer, on g_device; false when one cannot be made.
bool SpriteInit();
void SpriteDestroy();

// Starts a batch: takes the camera's up and left vectors, sets the vertex format and buffers and, with a
// texture, its stage and the blending (additive or alpha), depth test without depth writes.
void BeginSprites(Texture* texture, bool additive);
// Queues a camera-facing quad centred (pivot 0, 0) on x, y, z, size world units across, turned by rotation
// radians about the line of sight; pivot (in units of the size, along the viewer's left and up) is the point
// of the quad that lands on x, y, z. Returns the triangles of a flush the 256th quad caused, else 0.
int DrawSprite(float x, float y, float z, float size, float rotation, platform::Argb colour, float leftU,
               float topV, float rightU, float bottomV, float scaleX = 1, float scaleY = 1, float pivotX = 0,
               float pivotY = 0);
// Queues a quad with given world corners in order around it, drawn without culling. Returns as DrawSprite.
int DrawSpriteQuad(const platform::Vec3& a, const platform::Vec3& b, const platform::Vec3& c,
                   const platform::Vec3& d, platform::Argb colour);
// Draws what is queued and ends the batch; returns the triangles drawn (0 with nothing queued).
int EndSprites();
// Draws the queued quads without resetting the count; returns the triangles drawn.
int FlushSprites();
// Quads queued in the open batch, -1 outside a batch.
int SpriteQueueCount();

// The four corners the batcher would draw for a sprite: top-left, top-right, bottom-left, bottom-right as
// seen by the viewer, built from the last BeginSprites' left and up vectors and the current camera's
// viewing direction.
void BuildSpriteCorners(float x, float y, float z, float size, float rotation, float scaleX, float scaleY,
                        float pivotX, float pivotY, platform::Vec3 corners[4]);
// The segment against the quad (its two triangles); hit receives the point.
bool IntersectSegmentSprite(const platform::Vec3& start, const platform::Vec3& end, float x, float y, float z,
                            float size, float rotation, platform::Vec3* hit, float scaleX = 1,
                            float scaleY = 1, float pivotX = 0, float pivotY = 0);
// The sphere against the quad; contact receives the closest point, parameter the depth (1 at the centre).
bool IntersectSphereSprite(const platform::Vec3& centre, float radius, float x, float y, float z, float size,
                           float rotation, platform::Vec3* contact, float* parameter, float scaleX = 1,
                           float scaleY = 1, float pivotX = 0, float pivotY = 0);
