// EffectType ("Effect"): what the other parts trigger by name when something happens: one particle
// effect, any number of sound effects, a chunk explosion and a ripple on the water, played by the effect
// manager.
#pragma once

#include "engine/defs/TypeInfo.h"

#include <vector>

class ChunkExplosionType;
class IniFile;
class ParticleEffectType;
class RippleEffectType;
class SoundEffectType;
class TypeDatabase;

class EffectType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Effect";

    explicit EffectType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    ParticleEffectType* particleEffect = nullptr;
    // In key order; an entry is null when its name found no sound effect.
    std::vector<SoundEffectType*> soundEffects;
    // Thrown through the bullet manager wherever the effect starts.
    ChunkExplosionType* chunkExplosion = nullptr;
    RippleEffectType* rippleEffect = nullptr;
    // Set once the effect manager has logged that a one-shot start of the record holds an endless
    // particle system or an unlimited looping sound.
    bool loggedEndlessOneShot = false;
};
