// The bubbly-sound record: its two sound links and its ranges.
#include "battlefield/effects/BubblySoundEffectType.h"

#include "battlefield/effects/SoundEffectType.h"

namespace {

float AsShare(float value) {
    return value > 1.0f ? value * 0.01f : value;
}

} // namespace

BubblySoundEffectType::BubblySoundEffectType(IniFile& ini) : TypeInfo(ini) {
    const char* name = "";
    if (ini.GetString("bubblySoundEffect", name))
        AddLink(bubblySound, name, SoundEffectType::kCategory);
    ini.GetRange("fadePercent", fadePercent);
    fadePercent.min = AsShare(fadePercent.min);
    fadePercent.max = AsShare(fadePercent.max);
    if (ini.GetString("creakSoundEffect", name))
        AddLink(creakSound, name, SoundEffectType::kCategory);
    ini.GetRange("creakFreq", creakFrequency);
}

TypeInfo* BubblySoundEffectType::Create(IniFile& ini, TypeDatabase&) {
    return new BubblySoundEffectType(ini);
}
