// SphereMarker: a debug sphere in the draw list.
#include "engine/render/SphereMarker.h"

#include "engine/core/Engine.h"
#include "engine/render/DebugSphere.h"
#include "engine/render/RenderItem.h"
#include "engine/render/VideoSetup.h"

SphereMarker::SphereMarker(float x, float y, float z, float radius, int red, int green, int blue, int alpha)
    : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha), m_x(x), m_y(y), m_z(z), m_radius(radius) {
    if (g_engine) {
        m_item = g_engine->AddRenderItem(this);
    }
    RefreshItem();
}

SphereMarker::~SphereMarker() {
    if (m_item && g_engine) {
        g_engine->RemoveRenderItem(m_item);
    }
}

void SphereMarker::RefreshItem() {
    if (!m_item) {
        return;
    }
    m_item->mode = m_alpha == 255 ? kRenderOpaque : kRenderTranslucent;
    m_item->position = {m_x, m_y, m_z};
    m_item->cullType = 0;
    m_item->radius = m_radius;
}

void SphereMarker::Update(float dt) {
    RefreshItem();
    SceneNode::Update(dt);
}

int SphereMarker::Render(RenderItem*) {
    if (g_device) {
        g_device->SetTransform(platform::TransformKind::World, platform::Matrix{});
    }
    return DrawSphere(m_x, m_y, m_z, m_radius, m_red, m_green, m_blue, m_alpha);
}

void SphereMarker::SetCentre(float x, float y, float z) {
    m_x = x;
    m_y = y;
    m_z = z;
}

void SphereMarker::SetColour(int red, int green, int blue, int alpha) {
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_alpha = alpha;
}
