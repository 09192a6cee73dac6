// The particle-effect record: its systems looked up by name.
#include "battlefield/effects/ParticleEffectType.h"

#include "engine/core/Engine.h"
#include "engine/defs/IniFile.h"
#include "engine/particles/ParticleManager.h"

ParticleEffectType::ParticleEffectType(IniFile& ini) : TypeInfo(ini) {
    ParticleManager* particles = g_engine ? g_engine->GetParticleManager() : nullptr;
    while (ini.HasEntry("system")) {
        const char* name = "";
        ini.GetString("system", name);
        ParticleSystemDef* definition = particles ? particles->FindDefinition(name) : nullptr;
        IniCheck(definition != nullptr, "failed to find particle system %s, see %s : %s, and particle.dat",
                 name, GetName().c_str(), GetIniPath());
        systems.push_back(definition);
    }
}

TypeInfo* ParticleEffectType::Create(IniFile& ini, TypeDatabase&) {
    return new ParticleEffectType(ini);
}
