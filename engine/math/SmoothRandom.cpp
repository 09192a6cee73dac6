// A smoothly wandering random value on a uniform cubic B-spline.
#include "engine/math/SmoothRandom.h"

#include "platform/system/Random.h"

#include <cmath>

void SmoothRandom::Reset() {
    m_phase = 0;
    m_count = 0;
}

void SmoothRandom::Init(float period, float minimum, float maximum) {
    Reset();
    m_period = period;
    SetRange(minimum, maximum);
}

void SmoothRandom::SetRange(float minimum, float maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void SmoothRandom::Push(float value) {
    if (m_count >= kMaxValues) {
        return;
    }
    m_values[m_count++] = value;
    if (m_count == 4) {
        ComputeCoefficients();
    }
}

void SmoothRandom::ComputeCoefficients() {
    float v0 = m_values[0], v1 = m_values[1], v2 = m_values[2], v3 = m_values[3];
    m_c0 = -v0 + 3 * v1 - 3 * v2 + v3;
    m_c1 = 3 * v0 - 6 * v1 + 3 * v2;
    m_c2 = -3 * v0 + 3 * v2;
    m_c3 = v0 + 4 * v1 + v2;
}

void SmoothRandom::Refill() {
    while (m_count < 4) {
        if (m_minimum == m_maximum) {
            Push(m_minimum);
        } else {
            float r = static_cast<float>(platform::GameRand()) / static_cast<float>(platform::kRandMax);
            Push(m_minimum + r * (m_maximum - m_minimum));
        }
    }
}

void SmoothRandom::Shift() {
    if (m_count > 0) {
        for (int i = 1; i < m_count; ++i) {
            m_values[i - 1] = m_values[i];
        }
        --m_count;
    }
    Refill();
    if (m_count >= 4) {
        ComputeCoefficients();
    }
}

float SmoothRandom::Advance(float dt) {
    if (m_period != 0) {
        m_phase += dt / m_period;
    }
    Refill();
    constexpr float kMaxShifts = SmoothRandom::kMaxValues + 4;
    if (m_phase > kMaxShifts + 1) {
        // Keep the fraction of the phase; shifts beyond what the queue holds would be replaced unseen.
        float whole = std::floor(m_phase);
        float fraction = std::isfinite(whole) ? m_phase - whole : 0.0f;
        m_phase = kMaxShifts + (fraction > 0 ? fraction : 1.0f);
    }
    while (m_phase > 1) {
        m_phase -= 1;
        Shift();
    }
    float t = m_phase;
    return (((m_c0 * t + m_c1) * t + m_c2) * t + m_c3) / 6.0f;
}
