// FlyCamera: a free camera for the war map and the model viewer. The mouse turns it, W/S/A/D move it
// along and across the view, Q/Z up and down; shift and control speed it up; I inverts the pitch.
#pragma once

#include "engine/render/Camera.h"

class SphereMarker;

class FlyCamera : public Camera {
public:
    // Key codes (the game's keyboard scan codes).
    static constexpr int kKeyQ = 16, kKeyW = 17, kKeyI = 23, kKeyLeftControl = 29, kKeyA = 30, kKeyS = 31,
                         kKeyD = 32, kKeyLeftShift = 42, kKeyZ = 44, kKeyRightShift = 54,
                         kKeyRightControl = 157;

    // Near plane 240; a marker sphere child, inactive, radius 0, light grey.
    FlyCamera();

    // I (when no dialog has the input) toggles the inverted pitch; no key reaches the children.
    void OnKey(int key, bool down) override;
    // Turns with the mouse, moves with the keys by the real frame time, then updates the children.
    void Update(float dt) override;

    // Sets the position; the view direction follows from the current look-at point at the next update.
    void SetPose(float x, float y, float z);

    const platform::Vec3& GetPosition() const { return m_position; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    bool IsPitchInverted() const { return m_invertPitch != 0; }
    SphereMarker* GetMarker() const { return m_marker; }

protected:
    platform::Vec3 m_position;
    float m_speed = 200.0f;
    uint8_t m_invertPitch = 0;
    SphereMarker* m_marker = nullptr; // a child of this camera, deleted with it
};
