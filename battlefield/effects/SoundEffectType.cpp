// The sound-effect record: flags, engine values and distance bands from the ini file, and the wave files
// as sound-manager resources while loaded.
#include "battlefield/effects/SoundEffectType.h"

#include "engine/core/FatalError.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/sound/SoundManager.h"

#include <cstdint>
#include <cstdio>
#include <strings.h>
#include <vector>

namespace {

// Weights may add up to 1 through float rounding (3 x 33.333...), which is not above 100 %.
constexpr float kWeightSumTolerance = 1e-5f;

void CopyFileName(char (&out)[260], const char* file) {
    std::snprintf(out, sizeof out, "%s", file ? file : "");
}

// Positions of the `range` entries in the current category, in file order.
std::vector<size_t> RangeEntries(const IniFile& ini) {
    std::vector<size_t> positions;
    const int current = ini.GetCurrentCategoryIndex();
    if (current < 0 || current >= ini.GetCategoryCount())
        return positions;
    const std::vector<IniEntry>& entries = ini.GetCategories()[static_cast<size_t>(current)].entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (strcasecmp(entries[i].key, "range") == 0)
            positions.push_back(i);
    return positions;
}

// Whether the first unread entry of the name stands before the entry at position end: the one a getter
// of the name reads next then belongs to the band that ends there.
bool NextUnreadBefore(const IniFile& ini, const char* name, size_t end) {
    const int current = ini.GetCurrentCategoryIndex();
    if (current < 0 || current >= ini.GetCategoryCount())
        return false;
    const std::vector<IniEntry>& entries = ini.GetCategories()[static_cast<size_t>(current)].entries;
    for (size_t i = 0; i < entries.size() && i < end; ++i)
        if (!entries[i].used && strcasecmp(entries[i].key, name) == 0)
            return true;
    return false;
}

} // namespace

SoundEffectType::SoundEffectType(IniFile& ini) : TypeInfo(ini) {
    if (ini.HasEntry("alwaysLoaded"))
        ini.GetBool("alwaysLoaded", alwaysLoaded);
    if (ini.HasEntry("streaming"))
        ini.GetBool("streaming", streaming);
    if (ini.HasEntry("looping"))
        ini.GetBool("looping", looping);
    if (ini.HasEntry("fadePercent"))
        ini.GetFloat("fadePercent", fadePercent);
    if (ini.HasEntry("dontDuplicate"))
        ini.GetBool("dontDuplicate", dontDuplicate);
    doppler = false;
    if (ini.HasEntry("engine"))
        ini.GetBool("engine", engine);

    if (engine) {
        fullEnd = 1;
        fadeOutEnd = 1;
        pitchAtRest = 1;
        pitchAtFullSpeed = 1;
        looping = true;
        doppler = true;
        fadeInStart = 0;
        fullStart = 0;
        if (ini.HasEntry("engineFade")) {
            float a = 0, b = 0;
            ini.GetPair("engineFade", a, b);
            if (a < b) {
                fadeInStart = a;
                fullStart = b;
            } else {
                fadeOutEnd = a;
                fullEnd = b;
            }
        }
        if (ini.HasEntry("enginePitch"))
            ini.GetPair("enginePitch", pitchAtRest, pitchAtFullSpeed);
    }

    if (ini.HasEntry("doppler"))
        ini.GetBool("doppler", doppler);
    bomb = false;
    if (ini.HasEntry("bomb"))
        ini.GetBool("bomb", bomb);
    dieWithParticleEffect = looping;
    if (ini.HasEntry("dieWithPE"))
        ini.GetBool("dieWithPE", dieWithParticleEffect);

    const bool loadSounds = GetSettingInt("", "LoadSounds", SettingDefault("LoadSounds")) != 0;
    const std::vector<size_t> rangeEntries = RangeEntries(ini);
    const int rangeCount = rangeEntries.size() > 1 ? static_cast<int>(rangeEntries.size()) : 1;
    ranges.resize(static_cast<size_t>(rangeCount));
    for (size_t band = 0; band < ranges.size(); ++band) {
        SoundRange& range = ranges[band];
        // A band's volume and pitch are the next unread ones, written before or after its `range` line,
        // but never past the next band's `range` line (those belong to a later band).
        const size_t end = band + 1 < rangeEntries.size() ? rangeEntries[band + 1] : SIZE_MAX;
        if (NextUnreadBefore(ini, "volume", end))
            ini.GetRange("volume", range.volume);
        if (NextUnreadBefore(ini, "pitch", end))
            ini.GetRange("pitch", range.pitch);
        // The range is read last: the band's sounds are the unread ones that follow it up to the next
        // band's. Without any `range` line the one band takes every sound line.
        if (ini.HasEntry("range"))
            ini.GetPair("range", range.minDistance, range.maxDistance);
        const bool withRanges = !rangeEntries.empty();
        auto moreSounds = [&ini, withRanges] {
            return withRanges ? ini.HasEntryBefore("sound", "range") : ini.HasEntry("sound");
        };
        if (!loadSounds) {
            // The entries are taken, so that they do not count as unread, but no file is kept.
            while (moreSounds()) {
                const char* ignored = nullptr;
                ini.GetString("sound", ignored);
            }
            continue;
        }
        if (!moreSounds())
            continue;
        if (ini.IsListValue("sound")) {
            float sum = 0;
            while (moreSounds()) {
                float percent = 0;
                const char* file = nullptr;
                if (!ini.GetFloatString("sound", percent, file))
                    continue;
                SoundChoice choice;
                choice.weight = percent * 0.01f;
                CopyFileName(choice.file, file);
                sum += choice.weight;
                range.choices.push_back(choice);
            }
            IniCheck(sum <= 1.0f + kWeightSumTolerance, "percents for the sounds exceeds 100%%, see %s : %s",
                     GetName().c_str(), GetIniPath());
        } else {
            while (moreSounds()) {
                const char* file = nullptr;
                if (!ini.GetString("sound", file))
                    continue;
                SoundChoice choice;
                CopyFileName(choice.file, file);
                range.choices.push_back(choice);
            }
            for (SoundChoice& choice : range.choices)
                choice.weight = 1.0f / static_cast<float>(range.choices.size());
        }
    }
    IniCheck(!engine || rangeCount == 1,
             "engine sounds must have only one set of sounds (you have %d sound ranges), see %s : %s",
             rangeCount, GetName().c_str(), GetIniPath());
}

TypeInfo* SoundEffectType::Create(IniFile& ini, TypeDatabase&) {
    return new SoundEffectType(ini);
}

void SoundEffectType::Load() {
    for (SoundRange& range : ranges) {
        const bool separateCopies = doppler || range.pitch.min != 1.0f || range.pitch.max != 1.0f;
        for (SoundChoice& choice : range.choices) {
            if (choice.sound)
                continue;
            choice.sound = g_soundManager
                               ? g_soundManager->LoadSoundResource(choice.file, engine ? 3 : 1, looping,
                                                                   alwaysLoaded, streaming, separateCopies)
                               : nullptr;
            FatalCondition(choice.sound != nullptr, "failed to load sound %s, see %s : %s", choice.file,
                           GetName().c_str(), GetIniPath());
        }
    }
    TypeInfo::Load();
}

void SoundEffectType::Unload() {
    for (SoundRange& range : ranges)
        for (SoundChoice& choice : range.choices)
            if (choice.sound) {
                choice.sound->Release();
                choice.sound = nullptr;
            }
    TypeInfo::Unload();
}
