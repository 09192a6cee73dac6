// A value that wanders smoothly between a minimum and a maximum: a uniform cubic B-spline through a queue
// of control values, a new random one entering every period. Callers may queue values of their own first
// to script a motion (the carrier's elevator queues six).
#pragma once

class SmoothRandom {
public:
    static constexpr int kMaxValues = 200;

    // Phase 0, queue emptied.
    void Reset();
    // Reset, then set the period (seconds per control value) and the range.
    void Init(float period, float minimum, float maximum);
    void SetRange(float minimum, float maximum);
    // Appends a control value; the coefficients are computed when the count becomes exactly 4. A value
    // pushed onto a full queue (kMaxValues) is dropped.
    void Push(float value);
    // The spline coefficients from the first four queued values.
    void ComputeCoefficients();
    // Queues random values in [minimum, maximum] (or the minimum when both are equal) until 4 are queued.
    void Refill();
    // Drops the first control value, refills, and recomputes the coefficients.
    void Shift();
    // Moves the phase on by dt / period (not at all with a period of 0) and returns the value there. Each
    // whole period passed shifts one control value; when more periods pass in one call than the queue can
    // hold, only the last kMaxValues + 4 shifts are made (the ones before would be replaced unseen).
    float Advance(float dt);

    float GetPhase() const { return m_phase; }
    int GetCount() const { return m_count; }

private:
    float m_period = 0;
    float m_minimum = 0;
    float m_maximum = 0;
    float m_phase = 0;
    float m_c0 = 0, m_c1 = 0, m_c2 = 0, m_c3 = 0;
    int m_count = 0;
    float m_values[kMaxValues] = {};
};
