// The alpha of a fade on its clock, shared by text objects and screen sprites: `from` until the start,
// a straight line to `to` until the end (the value truncated), `to` from then on.
#pragma once

inline int AlphaFadeValue(float clock, float start, float end, int from, int to) {
    if (clock <= start)
        return from;
    if (clock < end) {
        float fraction = end != start ? (clock - start) / (end - start) : 0.0f;
        return static_cast<int>(static_cast<float>(from) + fraction * static_cast<float>(to - from));
    }
    return to;
}
