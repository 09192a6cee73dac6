// The ambient-sounds record: the loop file names, the sound links and the timing ranges.
#include "battlefield/effects/AmbientSoundsType.h"

#include "battlefield/effects/SoundEffectType.h"

#include <cstdio>

AmbientSoundsType::AmbientSoundsType(IniFile& ini) : TypeInfo(ini) {
    const char* text = "";
    if (ini.GetString("loopingDaySound", text))
        std::snprintf(loopingDaySound, sizeof loopingDaySound, "%s", text);
    if (ini.GetString("loopingNightSound", text))
        std::snprintf(loopingNightSound, sizeof loopingNightSound, "%s", text);
    if (ini.GetString("waveSoundEffect", text))
        AddLink(waveSound, text, SoundEffectType::kCategory);
    ini.GetRange("seagullRange", seagullRange);
    ini.GetRange("seagullFreq", seagullFrequency);
    if (ini.GetString("seagullSoundEffect", text))
        AddLink(seagullSound, text, SoundEffectType::kCategory);
    ini.GetRange("windFreq", windFrequency);
    if (ini.GetString("windSoundEffect", text))
        AddLink(windSound, text, SoundEffectType::kCategory);
}

TypeInfo* AmbientSoundsType::Create(IniFile& ini, TypeDatabase&) {
    return new AmbientSoundsType(ini);
}
