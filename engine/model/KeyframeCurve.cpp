// Curves of keys with linear or eased segments.
#include "engine/model/KeyframeCurve.h"

#include "platform/ByteReader.h"

#include <cmath>
#include <numbers>

KeyframeCurve::KeyframeCurve() : m_keys{Key{0, 0}} {}

float KeyframeCurve::Evaluate(float t) const {
    int count = static_cast<int>(m_keys.size());
    if (count == 1) {
        return m_keys[0].value;
    }
    for (int i = 0; i < count; ++i) {
        float d = m_keys[i].time - t;
        if (d >= -0.00001f && d <= 0.00001f) {
            return m_keys[i].value;
        }
        if (d > 0.00001f) {
            return i == 0 ? EvaluateSegment(t, 0, 1) : EvaluateSegment(t, i - 1, i);
        }
    }
    return EvaluateSegment(t, count - 2, count - 1);
}

float KeyframeCurve::EvaluateSegment(float t, int i, int j) const {
    const Key& a = m_keys[i];
    const Key& b = m_keys[j];
    float span = b.time - a.time;
    float u = span == 0.0f ? 0.0f : (t - a.time) / span;
    if (!m_linear && u >= -0.00001f && u - 1.0f <= 0.00001f) {
        u = (1.0f - std::cos(std::numbers::pi_v<float> * u)) * 0.5f;
    }
    return (1.0f - u) * a.value + u * b.value;
}

bool KeyframeCurve::Read(ByteReader& reader, std::string& error) {
    uint8_t linear = 0;
    int32_t count = 0;
    if (!reader.ReadU8(linear) || !reader.ReadI32(count)) {
        error = "the file ends inside a curve";
        return false;
    }
    if (count <= 0) {
        error = "a curve has no keys";
        return false;
    }
    if (static_cast<uint64_t>(count) * 8 > reader.Remaining()) {
        error = "the file ends inside a curve";
        return false;
    }
    std::vector<Key> keys(static_cast<size_t>(count));
    for (size_t i = 0; i < keys.size(); ++i) {
        Key& key = keys[i];
        reader.ReadF32(key.time);
        reader.ReadF32(key.value);
        // Infinity or NaN would spread through every value the curve gives.
        if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
            error = "key " + std::to_string(i) + " is not a finite number";
            return false;
        }
    }
    m_keys = std::move(keys);
    m_linear = linear;
    return true;
}

void KeyframeCurve::SetKeys(std::vector<Key> keys, bool linear) {
    m_keys = keys.empty() ? std::vector<Key>{Key{0, 0}} : std::move(keys);
    m_linear = linear ? 1 : 0;
}
