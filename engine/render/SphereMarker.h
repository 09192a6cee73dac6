// SphereMarker: a scene node that shows a debug sphere at a point (the fly camera's marker, path and
// target displays). It holds one draw item from the engine for its whole life.
#pragma once

#include "engine/core/SceneNode.h"

struct RenderItem;

class SphereMarker : public SceneNode {
public:
    // Colour values 0..255; alpha 255 draws in the opaque pass, anything else in the translucent pass.
    SphereMarker(float x, float y, float z, float radius, int red, int green, int blue, int alpha);
    // Gives the draw item back to the engine.
    ~SphereMarker() override;

    // Refreshes the draw item's pass, position and radius, then updates the children.
    void Update(float dt) override;
    // World transform identity, then the sphere.
    int Render(RenderItem* item) override;

    void SetCentre(float x, float y, float z);
    void SetRadius(float radius) { m_radius = radius; }
    void SetColour(int red, int green, int blue, int alpha);
    RenderItem* GetItem() const { return m_item; }

private:
    void RefreshItem();

    int m_red, m_green, m_blue, m_alpha;
    float m_x, m_y, m_z, m_radius;
    RenderItem* m_item = nullptr;
};
