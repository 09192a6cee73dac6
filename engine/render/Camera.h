// Camera: the viewpoint base class. A scene node with an eye, a point looked at and an up vector in the
// right-handed, Z-up world, near and far planes and a vertical field of view. It builds the projection and
// view transforms, the culling frustum and the projections to the screen. The engine draws through the
// current camera (Engine::SetCamera); units, the player and the screens derive from Camera so that any of
// them can become the view.
#pragma once

#include "engine/core/SceneNode.h"
#include "platform/math/MathTypes.h"

class Camera : public SceneNode {
public:
    // Frustum plane order.
    enum FrustumPlane { kNear, kFar, kTop, kBottom, kLeft, kRight, kPlaneCount };
    // Frustum corner order: near top-left, near top-right, near bottom-left, near bottom-right, then the
    // same four on the far plane.
    static constexpr int kCornerCount = 8;

    Camera();
    // Leaves the engine without a camera when this one is current.
    ~Camera() override;

    // Called with false on the camera that stops being current, with true on the one that becomes current.
    virtual void OnActivate(bool active);

    // Eye (0, 0, 0), looking at (0, 1, 0), up (0, 0, 1).
    void ResetView();
    // Moves eye and look-at point together.
    void Move(float dx, float dy, float dz);
    // Turns the look-at point and the up vector about the world axes through the origin: first about X,
    // then about Y, then about Z (each only when its angle is not 0), with the signs of RotateVectorX/Y/Z.
    void Rotate(float angleX, float angleZ, float angleY);

    // Builds the projection (from g_screenWidth / g_screenHeight) and view matrices and sets them as the
    // device's transforms (when there is a device).
    void Apply();
    // Recomputes the frustum corners and planes from the camera's orthonormal basis, so that culling
    // matches the projection Apply builds.
    void UpdateFrustum();
    // False when the centre lies outside some plane by more than the radius (radiusSquared is the square).
    bool IsSphereVisible(const platform::Vec3& centre, float radiusSquared) const;
    // False when all eight corners of the box lie outside the same plane.
    bool IsBoxVisible(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) const;
    // View-space z of the point (negative in front of the camera).
    float ViewDepth(const platform::Vec3& point) const;
    // Screen pixel of a point (y down). False with (0, 0) when the point is not between the near and far
    // planes in front of the camera; false (with the pixel) when it falls outside the screen.
    bool WorldToScreen(const platform::Vec3& point, int& x, int& y) const;
    // The point through view and projection, divided by w.
    platform::Vec3 WorldToClip(const platform::Vec3& point) const;

    // The aspect ratio the projection and the frustum use: width / height, 1 when the height is 0.
    static float ScreenAspect();

    const platform::Vec3& GetEye() const { return m_eye; }
    const platform::Vec3& GetAt() const { return m_at; }
    const platform::Vec3& GetUp() const { return m_up; }
    void SetEye(const platform::Vec3& eye) { m_eye = eye; }
    void SetAt(const platform::Vec3& at) { m_at = at; }
    void SetUp(const platform::Vec3& up) { m_up = up; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    float GetFieldOfView() const { return m_fieldOfView; }
    void SetNear(float nearZ) { m_near = nearZ; }
    void SetFar(float farZ) { m_far = farZ; }
    void SetFieldOfView(float radians) { m_fieldOfView = radians; }
    const platform::Plane& GetPlane(int index) const { return m_planes[index]; }
    const platform::Vec3& GetCorner(int index) const { return m_corners[index]; }
    const platform::Matrix& GetProjection() const { return m_projection; }
    const platform::Matrix& GetView() const { return m_view; }

protected:
    float m_near = 24.0f;
    float m_far = 40000.0f;
    float m_fieldOfView = 0.78539819f;
    platform::Vec3 m_eye;
    platform::Vec3 m_at;
    platform::Vec3 m_up;
    platform::Plane m_planes[kPlaneCount];
    platform::Vec3 m_corners[kCornerCount];
    platform::Matrix m_projection;
    platform::Matrix m_view;
};
