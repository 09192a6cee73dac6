// ChaseCam: orbits a centre point under mouse control.
#include "engine/render/ChaseCam.h"

#include "engine/core/Engine.h"
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

void ChaseCam::SetRadius(float radius, float heightRange) {
    m_radius = radius;
    m_heightRange = heightRange;
}

void ChaseCam::SetCenter(float x, float y, float z) {
    m_center = {x, y, z};
}

void ChaseCam::Update(float dt) {
    float mx = 0, my = 0;
    if (g_engine && !g_engine->IsUIActive()) {
        mx = g_engine->GetMouseAxis(0);
        my = g_engine->GetMouseAxis(1);
    }
    m_yaw += mx * 0.25f;
    m_pitchFactor = std::clamp(m_pitchFactor + my * 0.01f, -1.0f, 1.0f);
    float yaw = m_yaw * kDegreesToRadians;
    m_at = m_center;
    m_up = {0, 0, 1};
    m_eye = {m_center.x + std::sin(yaw) * m_radius, m_center.y + std::cos(yaw) * m_radius,
             m_center.z + m_pitchFactor * m_heightRange};
    SceneNode::Update(dt);
}
