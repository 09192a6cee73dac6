// An entry of the engine's draw list: who draws it, in which pass, where, with which texture, and the fields
// of a camera-facing sprite. Owners take items from the engine, fill them in every frame and give them back.
#pragma once

#include "platform/display/Window.h"
#include "platform/math/MathTypes.h"

#include <cstdint>

class SceneNode;
class Texture;

// The draw passes, in the order they are drawn.
enum RenderMode : int {
    kRenderNone = 0,
    kRenderSky = 1,         // no fog, no depth test, farthest first
    kRenderOpaque = 2,      // grouped by texture, then farthest first
    kRenderFlat = 3,        // flat translucent strips, lowest first
    kRenderTranslucent = 4, // far to near, mixed with sprites
    kRenderSprite = 5,      // camera-facing sprites, far to near, mixed with translucent geometry
    kRenderOverlay = 6,     // screen overlays, by depth; no fog, no depth test
};

// Cull types.
constexpr int kCullSphere = 1; // test the sphere (position, radius) against the frustum

struct RenderItem {
    SceneNode* owner = nullptr; // draws the item; null makes it invisible
    float key = 0;              // written by the draw list each frame
    uint8_t visible = 0;        // this frame's culling result
    int mode = kRenderNone;
    platform::Vec3 position; // world position; for overlays z is the overlay depth
    int cullType = 0;
    float radius = 0;
    Texture* texture = nullptr; // not a reference: the owner holds the texture
    intptr_t ownerValue = 0;    // free for the owner (node index, strip segment, text object)
    // Camera-facing sprites (mode 5).
    uint8_t additive = 0;
    float size = 0;
    float rotation = 0; // radians
    platform::Argb colour = 0;
    uint8_t hasScale = 0;
    float scaleX = 0, scaleY = 0, pivotX = 0, pivotY = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    uint8_t cornerQuad = 0;
    platform::Vec3 corners[4];
    // Screen overlays: back-buffer pixels the owner's draw is sure to cover with opaque colour (empty for
    // none), kept up to date by the owner. What the draw list draws before the item may leave them out.
    platform::Rect opaqueRect;
    // Kept by the engine across zeroing: the allocation serial number (the last tie-break of the sort) and
    // whether the record waits in the pool.
    uint32_t serial = 0;
    uint8_t pooled = 0;
    // Kept by the engine: where the item stands in the draw list (-1 outside it), so that taking it out
    // costs the same however long the list is.
    int32_t listIndex = -1;
};

// A texture projected onto the ground below it (a shadow or a scorch mark); model drawing adds one pass per
// projector that touches a node.
struct Projector {
    Texture* texture = nullptr; // one reference, released by Engine::ReleaseProjector
    platform::Vec3 position;
    float size = 0;
    float angle = 0;
    uint8_t additive = 0;
    float alpha = 0;
    uint8_t active = 0;
};
