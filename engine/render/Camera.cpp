// Camera: transforms, frustum and screen projection.
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/math/MathUtil.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"

#include <cmath>

using platform::Vec3;

Camera::Camera() {
    ResetView();
}

Camera::~Camera() {
    if (g_engine && g_engine->GetCamera() == this) {
        g_engine->SetCamera(nullptr);
    }
}

void Camera::OnActivate(bool) {}

void Camera::ResetView() {
    m_eye = {0, 0, 0};
    m_at = {0, 1, 0};
    m_up = {0, 0, 1};
}

void Camera::Move(float dx, float dy, float dz) {
    Vec3 d{dx, dy, dz};
    m_eye += d;
    m_at += d;
}

void Camera::Rotate(float angleX, float angleZ, float angleY) {
    if (angleX != 0) {
        RotateVectorX(m_at, angleX);
        RotateVectorX(m_up, angleX);
    }
    if (angleY != 0) {
        RotateVectorY(m_at, angleY);
        RotateVectorY(m_up, angleY);
    }
    if (angleZ != 0) {
        RotateVectorZ(m_at, angleZ);
        RotateVectorZ(m_up, angleZ);
    }
}

float Camera::ScreenAspect() {
    if (g_screenHeight == 0) {
        return 1.0f;
    }
    return static_cast<float>(g_screenWidth) / static_cast<float>(g_screenHeight);
}

void Camera::Apply() {
    m_projection = platform::PerspectiveFovRH(m_fieldOfView, ScreenAspect(), m_near, m_far);
    m_view = platform::LookAtRH(m_eye, m_at, m_up);
    if (g_device) {
        g_device->SetTransform(platform::TransformKind::Projection, m_projection);
        g_device->SetTransform(platform::TransformKind::View, m_view);
    }
}

void Camera::UpdateFrustum() {
    // The basis LookAtRH builds: forward, the side to the right, and the up that is square to both.
    Vec3 forward = platform::Normalized(m_at - m_eye);
    Vec3 side = platform::Normalized(platform::Cross(forward, m_up));
    Vec3 up = platform::Cross(side, forward);
    float t = std::tan(m_fieldOfView * 0.5f);
    Vec3 u = up * t;
    Vec3 r = side * (t * ScreenAspect());
    const float distances[2] = {m_near, m_far};
    for (int i = 0; i < 2; ++i) {
        float d = distances[i];
        m_corners[i * 4 + 0] = m_eye + (forward - r + u) * d;
        m_corners[i * 4 + 1] = m_eye + (forward + r + u) * d;
        m_corners[i * 4 + 2] = m_eye + (forward - r - u) * d;
        m_corners[i * 4 + 3] = m_eye + (forward + r - u) * d;
    }
    const Vec3* c = m_corners;
    enum { NTL, NTR, NBL, NBR, FTL, FTR, FBL, FBR };
    m_planes[kNear] = platform::PlaneFromPoints(c[NBL], c[NTL], c[NTR]);
    m_planes[kFar] = platform::PlaneFromPoints(c[FTL], c[FBL], c[FTR]);
    m_planes[kTop] = platform::PlaneFromPoints(c[NTR], c[NTL], c[FTL]);
    m_planes[kBottom] = platform::PlaneFromPoints(c[NBL], c[NBR], c[FBR]);
    m_planes[kLeft] = platform::PlaneFromPoints(c[NTL], c[NBL], c[FBL]);
    m_planes[kRight] = platform::PlaneFromPoints(c[NTR], c[FTR], c[FBR]);
}

bool Camera::IsSphereVisible(const Vec3& centre, float radiusSquared) const {
    for (const platform::Plane& plane : m_planes) {
        float d = platform::PlaneDistance(plane, centre);
        if (d < 0 && d * d > radiusSquared) {
            return false;
        }
    }
    return true;
}

bool Camera::IsBoxVisible(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) const {
    const Vec3 corners[8] = {{minX, minY, minZ}, {maxX, minY, minZ}, {minX, maxY, minZ}, {maxX, maxY, minZ},
                             {minX, minY, maxZ}, {maxX, minY, maxZ}, {minX, maxY, maxZ}, {maxX, maxY, maxZ}};
    for (const platform::Plane& plane : m_planes) {
        int outside = 0;
        for (const Vec3& corner : corners) {
            if (platform::PlaneDistance(plane, corner) < 0) {
                ++outside;
            }
        }
        if (outside == 8) {
            return false;
        }
    }
    return true;
}

float Camera::ViewDepth(const Vec3& point) const {
    return platform::TransformPoint(point, m_view).z;
}

Vec3 Camera::WorldToClip(const Vec3& point) const {
    return platform::TransformPoint(platform::TransformPoint(point, m_view), m_projection);
}

bool Camera::WorldToScreen(const Vec3& point, int& x, int& y) const {
    Vec3 clip = WorldToClip(point);
    if (!(clip.z > 0.0f && clip.z < 1.0f)) {
        x = 0;
        y = 0;
        return false;
    }
    // Points near the eye's plane project far off the screen; keep them in the range of an int.
    auto pixel = [](float v) { return static_cast<int>(std::fmax(-1e9f, std::fmin(1e9f, v))); };
    x = pixel((clip.x * 0.5f + 0.5f) * static_cast<float>(g_screenWidth));
    y = pixel((0.5f - clip.y * 0.5f) * static_cast<float>(g_screenHeight));
    return x >= 0 && x < g_screenWidth && y >= 0 && y < g_screenHeight;
}
