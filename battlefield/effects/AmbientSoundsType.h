// AmbientSoundsType ("Ambient Sounds"): the sounds of the coast while a mission runs: a streamed day and
// night loop, breaking waves, seagulls by day and wind. The effect manager plays the one record there may
// be.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

class SoundEffectType;
class TypeDatabase;

class AmbientSoundsType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Ambient Sounds";

    explicit AmbientSoundsType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    // Wave file names, up to 259 characters.
    char loopingDaySound[260] = "";
    char loopingNightSound[260] = "";
    SoundEffectType* waveSound = nullptr;
    // Distances from the listener.
    FloatRange seagullRange;
    // Seconds; only the max values are used.
    FloatRange seagullFrequency;
    SoundEffectType* seagullSound = nullptr;
    FloatRange windFrequency;
    SoundEffectType* windSound = nullptr;
};
