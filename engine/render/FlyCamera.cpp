// FlyCamera: keyboard and mouse steered free camera.
#include "engine/render/FlyCamera.h"

#include "engine/core/Engine.h"
#include "engine/math/MathUtil.h"
#include "engine/render/SphereMarker.h"
#include "platform/math/VectorMath.h"

#include <cmath>

using platform::Vec3;

FlyCamera::FlyCamera() {
    m_near = 240.0f;
    m_marker = new SphereMarker(0, 0, 0, 0, 200, 200, 200, 255);
    m_marker->SetActive(false);
    AddChild(m_marker);
}

void FlyCamera::OnKey(int key, bool down) {
    if (down && key == kKeyI && !(g_engine && g_engine->IsUIActive())) {
        m_invertPitch = !m_invertPitch;
    }
}

void FlyCamera::SetPose(float x, float y, float z) {
    m_position = {x, y, z};
}

void FlyCamera::Update(float dt) {
    bool input = g_engine && !g_engine->IsUIActive();
    float mx = 0, my = 0, k = 1;
    if (input) {
        float scale = g_engine->GetTimeScale();
        if (scale != 0) {
            mx = g_engine->GetMouseAxis(0) / scale;
            my = g_engine->GetMouseAxis(1) / scale;
        }
        if (g_engine->IsKeyDown(kKeyLeftShift) || g_engine->IsKeyDown(kKeyRightShift)) {
            k = 2.5f;
        }
        if (g_engine->IsKeyDown(kKeyLeftControl) || g_engine->IsKeyDown(kKeyRightControl)) {
            k *= 20.0f;
        }
    }

    m_eye = m_position;
    Vec3 dir = platform::Normalized(m_at - m_eye);
    auto near = [](float a, float b) { return std::fabs(a - b) <= 0.00001f; };
    bool vertical = near(dir.x, 0) && near(dir.y, 0) && (near(dir.z, 1) || near(dir.z, -1));
    // Straight up or down (or no direction at all, with the look-at point on the eye) has no side.
    if (vertical || dir == Vec3{}) {
        dir = {0, 1, 0};
    }
    RotateVectorZ(dir, mx * -0.5f * kDegreesToRadians);
    Vec3 side = platform::Normalized(Vec3{dir.y, -dir.x, 0});
    float pitch = my * (m_invertPitch ? 0.5f : -0.5f) * kDegreesToRadians;
    dir = platform::TransformDirection(dir, platform::RotationAxis(side, pitch));
    m_up = platform::Normalized(platform::Cross(side, dir));

    if (input) {
        float v = m_speed * k * g_engine->GetRealDt();
        if (g_engine->IsKeyDown(kKeyW)) {
            m_position += dir * v;
        }
        if (g_engine->IsKeyDown(kKeyS)) {
            m_position -= dir * v;
        }
        if (g_engine->IsKeyDown(kKeyA)) {
            m_position -= side * v;
        }
        if (g_engine->IsKeyDown(kKeyD)) {
            m_position += side * v;
        }
        if (g_engine->IsKeyDown(kKeyQ)) {
            m_position.z += v;
        }
        if (g_engine->IsKeyDown(kKeyZ)) {
            m_position.z -= v;
        }
    }
    m_at = m_position + dir;
    SceneNode::Update(dt);
}
