// Writes particle.dat images.
#include "tools/make_particles/ParticleFileWriter.h"

#include <cstdio>

namespace particles {

CurveSpec Constant(float value) {
    return CurveSpec{true, {{0.0f, value}}};
}

CurveSpec Ramp(float a, float b, bool linear) {
    return CurveSpec{linear, {{0.0f, a}, {1.0f, b}}};
}

DefinitionSpec& DefinitionSpec::Set(int index, CurveSpec curve) {
    while (static_cast<int>(curves.size()) <= index) {
        curves.push_back(Constant(0));
    }
    curves[static_cast<size_t>(index)] = std::move(curve);
    return *this;
}

void ParticleFileWriter::PutU8(uint8_t value) {
    m_out.WriteU8(value);
}

void ParticleFileWriter::PutU32(uint32_t value) {
    m_out.WriteU32(value);
}

void ParticleFileWriter::PutF32(float value) {
    m_out.WriteF32(value);
}

void ParticleFileWriter::PutText(const std::string& text) {
    m_out.WriteU32(static_cast<uint32_t>(text.size() + 1));
    m_out.WriteBytes(text.c_str(), text.size() + 1);
}

void ParticleFileWriter::PutCurve(const CurveSpec& curve) {
    PutU8(curve.linear ? 1 : 0);
    PutU32(static_cast<uint32_t>(curve.keys.size()));
    for (const auto& [time, value] : curve.keys) {
        PutF32(time);
        PutF32(value);
    }
}

void ParticleFileWriter::PutHeader(uint32_t magic, uint32_t count) {
    PutU32(magic);
    PutU32(count);
}

void ParticleFileWriter::PutDefinition(const DefinitionSpec& def, bool withFrames) {
    PutU32(kMarker);
    PutText(def.name);
    PutText(def.texture);
    PutText(def.node);
    PutF32(def.startDelay);
    PutF32(def.emitterLife);
    PutU8(def.additive ? 1 : 0);
    if (withFrames) {
        PutU32(static_cast<uint32_t>(def.frameCount));
    }
    PutU32(static_cast<uint32_t>(def.curves.size()));
    for (const CurveSpec& curve : def.curves) {
        PutCurve(curve);
    }
}

bool ParticleFileWriter::Save(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const std::vector<uint8_t>& bytes = m_out.Bytes();
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> WriteParticleFile(const std::vector<DefinitionSpec>& definitions) {
    ParticleFileWriter writer;
    writer.PutHeader(ParticleFileWriter::kMagicFrames, static_cast<uint32_t>(definitions.size()));
    for (const DefinitionSpec& def : definitions) {
        writer.PutDefinition(def, true);
    }
    return writer.Bytes();
}

} // namespace particles
