// A value over time given by keys (time, value), evaluated linearly or with a cosine ease between two keys
// and extrapolated linearly beyond the first and last ones. The particle systems' 26 curves are these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteReader;

class KeyframeCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
    };

    // One key (0, 0), linear: 0 everywhere.
    KeyframeCurve();

    // The value at time t: a key within 0.00001 of t gives its value; otherwise the segment around t (the
    // first two keys before the first, the last two after the last).
    float Evaluate(float t) const;
    // (1 - u) value_i + u value_j with u = (t - t_i) / (t_j - t_i) (0 for equal times); a curve that is not
    // linear eases u by (1 - cos(pi u)) / 2 while u lies in [0, 1].
    float EvaluateSegment(float t, int i, int j) const;
    // Reads the linear flag (1 byte), the key count (32 bits) and the keys (time, value). On failure
    // returns false with the reason in error and leaves the curve unchanged: the file ends early, or the
    // key count is not positive.
    bool Read(ByteReader& reader, std::string& error);

    void SetKeys(std::vector<Key> keys, bool linear);
    const std::vector<Key>& GetKeys() const { return m_keys; }
    bool IsLinear() const { return m_linear != 0; }

private:
    std::vector<Key> m_keys;
    uint8_t m_linear = 1;
};
