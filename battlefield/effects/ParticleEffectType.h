// ParticleEffectType ("Particle Effect"): a list of particle systems of particle.dat, started together
// whenever an effect that names the record is played.
#pragma once

#include "engine/defs/TypeInfo.h"

#include <vector>

class IniFile;
class TypeDatabase;
struct ParticleSystemDef;

class ParticleEffectType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Particle Effect";

    // Reads every `system` entry and looks its name up in the engine's particle manager; a name that
    // particle.dat does not define is a data error and stays in the list as null.
    explicit ParticleEffectType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    // In key order; entries may be null.
    std::vector<ParticleSystemDef*> systems;
    // Set once the effect manager has logged that the record holds more systems than an effect can run.
    bool loggedTooManySystems = false;
};
