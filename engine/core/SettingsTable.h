// The registry values of the game: every name with its type, default and clamp, and the process-wide values
// that start-up derives from them.
#pragma once

struct SettingInfo {
    const char* name;
    bool isText;
    int defaultValue;        // integer values
    const char* defaultText; // text values; null where the game's own text table supplies the default
    int textSize;            // text values: buffer size in characters, terminator included
};

// Every value the game reads or writes, in a fixed order.
extern const SettingInfo kSettingsTable[];
extern const int kSettingsTableSize;

// The table entry of a value (exact name), or null.
const SettingInfo* FindSettingInfo(const char* name);
// The default of an integer value in the table; 0 for a name not in it.
int SettingDefault(const char* name);

// "MaxParticles": above 511 becomes 512, below 32 becomes 32.
int ClampMaxParticles(int value);
// "MouseSpeed": 100 or more gives 100, 10 or less gives 10.
int ClampMouseSpeed(int value);

// Read at start-up, before the window; kept for the whole run (the options screen changes some of them).
extern bool g_loadEverythingAtStart;
extern int g_textureScaledown;
extern int g_maxParticles;
extern bool g_animatedOcean;
extern bool g_invertMouse;

// Reads "LoadEverythingAtStart" into g_loadEverythingAtStart.
void ReadLoadEverythingSetting();
// Reads "MemoryCheck" (no effect), "TextureScaledown", "MaxParticles" (clamped), "AnimatedOcean" and
// "InvertMouse"; returns the value of "ShowCursor".
int ReadDisplayAndGameplaySettings();
