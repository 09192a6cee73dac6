// The effect record: its links to a particle effect, sound effects, a chunk explosion and a ripple.
#include "battlefield/effects/EffectType.h"

#include "battlefield/bullets/ChunkExplosionType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/effects/RippleEffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "engine/defs/IniFile.h"

#include <string>

EffectType::EffectType(IniFile& ini) : TypeInfo(ini) {
    const char* name = "";
    if (ini.HasEntry("particleEffect") && ini.GetString("particleEffect", name))
        AddLink(particleEffect, name, ParticleEffectType::kCategory);
    // The names are collected first, so that the list does not move while its entries are linked.
    std::vector<std::string> soundNames;
    while (ini.HasEntry("soundEffect")) {
        if (ini.GetString("soundEffect", name))
            soundNames.emplace_back(name);
    }
    soundEffects.resize(soundNames.size(), nullptr);
    for (size_t i = 0; i < soundNames.size(); ++i)
        AddLink(soundEffects[i], soundNames[i].c_str(), SoundEffectType::kCategory);
    if (ini.HasEntry("chunkExplosion") && ini.GetString("chunkExplosion", name))
        AddLink(chunkExplosion, name, ChunkExplosionType::kCategory);
    if (ini.HasEntry("rippleEffect") && ini.GetString("rippleEffect", name))
        AddLink(rippleEffect, name, RippleEffectType::kCategory);
}

TypeInfo* EffectType::Create(IniFile& ini, TypeDatabase&) {
    return new EffectType(ini);
}
