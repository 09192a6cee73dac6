// Writes particle.dat images: whole definitions from a description, or field by field (tests build
// malformed files with the raw calls).
#pragma once

#include "platform/ByteWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace particles {

// The curve numbers of a definition, in file order.
enum Curve : int {
    kDiscRadius,
    kTiltX,
    kTiltY,
    kSpeed,
    kSpeedSpread,
    kLife,
    kLifeSpread,
    kRate,
    kRateSpread,
    kDragX,
    kDragY,
    kDragZ,
    kGravity,
    kSize,
    kSizeSpread,
    kAlpha,
    kUnused,
    kRed,
    kGreen,
    kBlue,
    kSpin,
    kSpinSpread,
    kFrame,
    kInherit,
    kRotationSpread,
    kAlign,
    kCurveCount
};

struct CurveSpec {
    bool linear = true;
    std::vector<std::pair<float, float>> keys; // (time, value)
};

// A constant curve.
CurveSpec Constant(float value);
// A straight line from (0, a) to (1, b).
CurveSpec Ramp(float a, float b, bool linear = true);

struct DefinitionSpec {
    std::string name;
    std::string texture;
    std::string node;
    float startDelay = 0;
    float emitterLife = 0;
    bool additive = false;
    int frameCount = 1;
    // Curve i of the file; fewer than 26 leaves the rest at their default. A curve without keys is written
    // with a key count of 0.
    std::vector<CurveSpec> curves;
    // Sets curve index (growing the list with constant-0 curves).
    DefinitionSpec& Set(int index, CurveSpec curve);
};

class ParticleFileWriter {
public:
    static constexpr uint32_t kMagic = 0xF3430023;
    static constexpr uint32_t kMagicFrames = 0xF3430024;
    static constexpr uint32_t kMarker = 0xDEED8080;

    void PutU8(uint8_t value);
    void PutU32(uint32_t value);
    void PutF32(float value);
    // The length with the terminating zero counted, then the bytes and the zero.
    void PutText(const std::string& text);
    void PutCurve(const CurveSpec& curve);

    void PutHeader(uint32_t magic, uint32_t count);
    // One record; the frame count is written only when withFrames.
    void PutDefinition(const DefinitionSpec& def, bool withFrames);

    const std::vector<uint8_t>& Bytes() const { return m_out.Bytes(); }
    // Writes the bytes to a file; false when it cannot be written.
    bool Save(const std::string& path) const;

private:
    ByteWriter m_out;
};

// A complete file with the frame-count magic.
std::vector<uint8_t> WriteParticleFile(const std::vector<DefinitionSpec>& definitions);

} // namespace particles
