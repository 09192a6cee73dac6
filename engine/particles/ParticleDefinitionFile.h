// Reading particle.dat: a magic number, a definition count and the definitions, little-endian.
//
//   u32 magic           0xF3430023 (no frame counts) or 0xF3430024 (a frame count in every record)
//   u32 count
//   count records:      u32 marker 0xDEED8080; name, texture name, node name (each u32 length n with the
//                       terminating zero counted, then n bytes); f32 start delay; f32 emitter life;
//                       u8 additive; [u32 frame count]; u32 curve count (at most 26); the curves, each
//                       u8 linear, u32 key count k, k x (f32 time, f32 value)
#pragma once

#include "engine/particles/ParticleSystemDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t kParticleFileMagic = 0xF3430023;
constexpr uint32_t kParticleFileMagicFrames = 0xF3430024;
constexpr uint32_t kParticleRecordMarker = 0xDEED8080;

struct ParticleFileResult {
    // The definitions in file order.
    std::vector<std::unique_ptr<ParticleSystemDef>> definitions;
    // True when the magic was known and every record was read.
    bool complete = false;
    // Why reading stopped early, empty when it did not ("" also for an unknown magic, see knownMagic).
    std::string error;
    bool knownMagic = false;
};

// Reads the records of a particle.dat image. A record that is malformed (no marker, a name longer than
// its field, more than 26 curves, a curve without keys, a delay, life, key time or key value that is not
// finite, a frame count other than 1, 4, 16 or 64, or the bytes ending inside it) ends the reading; the
// records before it are kept and error names the record and the reason. fileName is only used in the
// error text.
ParticleFileResult ReadParticleDefinitions(const uint8_t* data, size_t size, const char* fileName);
