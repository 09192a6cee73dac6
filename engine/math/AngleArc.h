// An interval of angles (radians) from `from` to `to`, possibly the full circle, with turning that never
// leaves the interval and random picking inside it. Gun traverse limits are arcs.
#pragma once

#include <cstdint>

class AngleArc {
public:
    // WrapAngle(a), plus 2 pi when that is below from, so that from <= result <= from + 2 pi.
    float Normalize(float a) const;
    // from = WrapAngle(from), to = Normalize(to); an arc within 0.00001 of a whole turn becomes the full
    // circle 0 .. 2 pi. Returns the full-circle flag.
    bool Set(float from, float to);
    // from <= Normalize(a) <= to.
    bool Contains(float a) const;
    // Turns current towards target by at most step: the shorter way on a full circle (a tie turns negative),
    // else inside the arc only. Returns the new angle, wrapped.
    float TurnTowards(float target, float current, float step) const;
    // A random angle inside the arc (from when the arc is empty), wrapped.
    float RandomAngle() const;

    float GetFrom() const { return m_from; }
    float GetTo() const { return m_to; }
    bool IsFullCircle() const { return m_fullCircle != 0; }

private:
    float m_from = 0;
    float m_to = 0;
    uint8_t m_fullCircle = 0;
};
