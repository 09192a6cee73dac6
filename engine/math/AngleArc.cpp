// An interval of angles with bounded turning and random picking.
#include "engine/math/AngleArc.h"

#include "engine/math/MathUtil.h"
#include "platform/system/Random.h"

#include <algorithm>

float AngleArc::Normalize(float a) const {
    float w = WrapAngle(a);
    return w < m_from ? w + kTwoPi : w;
}

bool AngleArc::Set(float from, float to) {
    m_from = WrapAngle(from);
    m_to = Normalize(to);
    float gap = m_from + kTwoPi - m_to;
    m_fullCircle = gap > -0.00001f && gap < 0.00001f;
    if (m_fullCircle) {
        m_from = 0;
        m_to = kTwoPi;
    }
    return m_fullCircle != 0;
}

bool AngleArc::Contains(float a) const {
    float n = Normalize(a);
    return m_from <= n && n <= m_to;
}

float AngleArc::TurnTowards(float target, float current, float step) const {
    float c = Normalize(target);
    float d = Normalize(current);
    float turn;
    if (m_fullCircle) {
        float g = Normalize(c - d);
        float l = Normalize(d - c);
        turn = g < l ? std::min(g, step) : -std::min(l, step);
    } else {
        turn = d < c ? std::min(c - d, step) : -std::min(d - c, step);
    }
    return WrapAngle(d + turn);
}

float AngleArc::RandomAngle() const {
    float a = m_from;
    if (m_from != m_to) {
        float r = static_cast<float>(platform::GameRand()) / static_cast<float>(platform::kRandMax);
        a = m_from + r * (m_to - m_from);
    }
    return WrapAngle(a);
}
