// BubblySoundEffectType ("Bubbly Sound Effect"): the bubbling of a sinking ship with creaks at random
// intervals while it lasts.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

class SoundEffectType;
class TypeDatabase;

class BubblySoundEffectType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Bubbly Sound Effect";

    explicit BubblySoundEffectType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    SoundEffectType* bubblySound = nullptr;
    // The share of the bubbling's play time that fades out; a value above 1 in the file is a percentage.
    FloatRange fadePercent;
    SoundEffectType* creakSound = nullptr;
    // Seconds between creaks.
    FloatRange creakFrequency;
};
