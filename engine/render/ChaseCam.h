// ChaseCam: the model viewer's camera. It orbits a centre point at a fixed radius; the mouse turns it
// about the vertical axis and moves it up and down within a height range.
#pragma once

#include "engine/render/Camera.h"

class ChaseCam : public Camera {
public:
    void SetRadius(float radius, float heightRange);
    void SetCenter(float x, float y, float z);

    // Turns with the mouse (unless a dialog has the input), places the eye on the orbit looking at the
    // centre with up (0, 0, 1), then updates the children.
    void Update(float dt) override;

    float GetYaw() const { return m_yaw; }
    float GetPitchFactor() const { return m_pitchFactor; }
    void SetYaw(float degrees) { m_yaw = degrees; }
    void SetPitchFactor(float factor) { m_pitchFactor = factor; }

protected:
    platform::Vec3 m_center;
    float m_yaw = 0;             // degrees
    float m_pitchFactor = -0.3f; // -1 .. 1 of the height range
    float m_radius = 100.0f;
    float m_heightRange = 0;
};
