// SoundEffectType ("Sound Effect"): a 3D sound described by distance bands. Each band (SoundRange) gives
// the volume and pitch at its near and far distance and weighted choices of wave files; the effect manager
// picks the band nearest to the listener's distance and a choice by weight. The record's wave files are
// its own resources: Load takes them from the sound manager, Unload gives them back.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

#include <vector>

class SoundResource;
class TypeDatabase;

struct SoundChoice {
    // The probability of the choice, 0 to 1.
    float weight = 0;
    // The wave file, up to 259 characters.
    char file[260] = "";
    // While the record is loaded; null otherwise.
    SoundResource* sound = nullptr;
};

struct SoundRange {
    float minDistance = 300;
    float maxDistance = 30000;
    // min: at the max distance; max: at the min distance.
    FloatRange volume{0, 1};
    FloatRange pitch{1, 1};
    std::vector<SoundChoice> choices;
};

class SoundEffectType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Sound Effect";

    // Reads the flags, the engine values and the bands. With the setting LoadSounds 0 the bands' `sound`
    // entries are consumed but no choice is stored.
    explicit SoundEffectType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    // Loads every choice's wave file that is not loaded yet (3 copies for an engine sound, 1 otherwise;
    // separate copies when the pitch varies); a file that cannot be loaded is fatal. Then the links.
    void Load() override;
    // Releases every loaded wave file; then the links.
    void Unload() override;

    bool alwaysLoaded = true;
    bool streaming = false;
    bool looping = false;
    // The share of a limited play time that fades out at its end.
    float fadePercent = 0.3f;
    // A choice is taken only while its sound has a copy that is not playing.
    bool dontDuplicate = false;
    bool engine = false;
    // Speed fractions of an engine sound: silent below fadeInStart, full from fullStart to fullEnd, silent
    // above fadeOutEnd.
    float fadeInStart = 0, fullStart = 0, fullEnd = 1, fadeOutEnd = 1;
    float pitchAtRest = 1, pitchAtFullSpeed = 1;
    // The pitch follows the source's height instead of its distance (a falling bomb).
    bool bomb = false;
    // Started by an effect, the sound ends with the effect's particle systems.
    bool dieWithParticleEffect = false;
    bool doppler = false;
    // At least one.
    std::vector<SoundRange> ranges;
};
