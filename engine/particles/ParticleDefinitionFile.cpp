// Reading particle.dat with every length and count checked.
#include "engine/particles/ParticleDefinitionFile.h"

#include "platform/ByteReader.h"

#include <cmath>
#include <cstdio>

namespace {

// A length-prefixed text; false with the reason when it is longer than its field or the bytes end.
bool ReadText(ByteReader& reader, size_t maxCharacters, const char* what, std::string& out,
              std::string& error) {
    uint32_t length = 0;
    if (!reader.ReadU32(length)) {
        error = std::string("the file ends inside the ") + what;
        return false;
    }
    if (length > maxCharacters + 1) {
        error =
            std::string("the ") + what + " is longer than " + std::to_string(maxCharacters) + " characters";
        return false;
    }
    const uint8_t* bytes = reader.ReadBytes(length);
    if (!bytes) {
        error = std::string("the file ends inside the ") + what;
        return false;
    }
    size_t n = 0;
    while (n < length && bytes[n] != 0) {
        ++n;
    }
    if (n > maxCharacters) {
        error =
            std::string("the ") + what + " is longer than " + std::to_string(maxCharacters) + " characters";
        return false;
    }
    out.assign(reinterpret_cast<const char*>(bytes), n);
    return true;
}

bool ReadRecord(ByteReader& reader, bool withFrames, ParticleSystemDef& def, std::string& error) {
    uint32_t marker = 0;
    if (!reader.ReadU32(marker)) {
        error = "the file ends before the record";
        return false;
    }
    if (marker != kParticleRecordMarker) {
        char text[64];
        std::snprintf(text, sizeof text, "no record marker (0x%08X)", marker);
        error = text;
        return false;
    }
    if (!ReadText(reader, ParticleSystemDef::kMaxName, "name", def.name, error) ||
        !ReadText(reader, ParticleSystemDef::kMaxTextureName, "texture name", def.textureName, error) ||
        !ReadText(reader, ParticleSystemDef::kMaxNodeName, "node name", def.nodeName, error)) {
        return false;
    }
    if (!reader.ReadF32(def.startDelay) || !reader.ReadF32(def.emitterLife) || !reader.ReadU8(def.additive)) {
        error = "the file ends inside the record";
        return false;
    }
    if (!std::isfinite(def.startDelay) || !std::isfinite(def.emitterLife)) {
        error = std::isfinite(def.startDelay) ? "the emitter life is not a finite number"
                                              : "the start delay is not a finite number";
        return false;
    }
    def.frameCount = 1;
    if (withFrames) {
        int32_t frames = 0;
        if (!reader.ReadI32(frames)) {
            error = "the file ends inside the record";
            return false;
        }
        if (frames != 1 && frames != 4 && frames != 16 && frames != 64) {
            error = "frame count " + std::to_string(frames) + " is not 1, 4, 16 or 64";
            return false;
        }
        def.frameCount = frames;
    }
    int32_t curves = 0;
    if (!reader.ReadI32(curves)) {
        error = "the file ends inside the record";
        return false;
    }
    if (curves < 0 || curves > kParticleCurveCount) {
        error =
            "curve count " + std::to_string(curves) + " is outside 0.." + std::to_string(kParticleCurveCount);
        return false;
    }
    for (int i = 0; i < curves; ++i) {
        std::string curveError;
        if (!def.curves[i].Read(reader, curveError)) {
            error = "curve " + std::to_string(i) + ": " + curveError;
            return false;
        }
    }
    return true;
}

} // namespace

ParticleFileResult ReadParticleDefinitions(const uint8_t* data, size_t size, const char* fileName) {
    ParticleFileResult result;
    ByteReader reader(data, size);
    uint32_t magic = 0;
    uint32_t count = 0;
    if (!reader.ReadU32(magic) || (magic != kParticleFileMagic && magic != kParticleFileMagicFrames)) {
        return result;
    }
    result.knownMagic = true;
    if (!reader.ReadU32(count)) {
        result.error = std::string(fileName) + ": the file ends before the definition count";
        return result;
    }
    bool withFrames = magic == kParticleFileMagicFrames;
    for (uint32_t i = 0; i < count; ++i) {
        auto def = std::make_unique<ParticleSystemDef>();
        std::string error;
        if (!ReadRecord(reader, withFrames, *def, error)) {
            std::string record = "record " + std::to_string(i + 1);
            if (!def->name.empty()) {
                record += " (\"" + def->name + "\")";
            }
            result.error = std::string(fileName) + ": " + record + ": " + error;
            return result;
        }
        result.definitions.push_back(std::move(def));
    }
    result.complete = true;
    return result;
}
