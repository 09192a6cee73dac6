// The table of registry values and the start-up reads.
#include "engine/core/SettingsTable.h"

#include "engine/core/Settings.h"
#include "platform/net/PeerSession.h"

#include <cstring>

const SettingInfo kSettingsTable[] = {
    {"LoadEverythingAtStart", false, 0, nullptr, 0},
    {"RelLog", false, 0, nullptr, 0},
    {"MemoryCheck", false, 0, nullptr, 0},
    {"TextureScaledown", false, 0, nullptr, 0},
    {"MaxParticles", false, 256, nullptr, 0},
    {"AnimatedOcean", false, 1, nullptr, 0},
    {"InvertMouse", false, 0, nullptr, 0},
    {"ShowCursor", false, 0, nullptr, 0},
    {"SkipLogo", false, 0, nullptr, 0},
    {"ScreenWidth", false, 640, nullptr, 0},
    {"ScreenHeight", false, 480, nullptr, 0},
    {"ScreenDepth", false, 16, nullptr, 0},
    {"FullScreen", false, 1, nullptr, 0},
    {"WaitForVSync", false, 1, nullptr, 0},
    {"ZBufferToggle", false, 1, nullptr, 0},
    {"MouseSpeed", false, 100, nullptr, 0},
    {"Volume", false, 100, nullptr, 0},
    {"Doppler", false, 1, nullptr, 0},
    {"ShowCrosshair", false, 1, nullptr, 0},
    {"Gore", false, 1, nullptr, 0},
    {"LoadModelTextures", false, 1, nullptr, 0},
    {"WeldNormals", false, 1, nullptr, 0},
    {"LoadSounds", false, 1, nullptr, 0},
    {"LoadSky", false, 1, nullptr, 0},
    {"BoatTurretDebug", false, 0, nullptr, 0},
    {"ShowAllLevels", false, 0, nullptr, 0},
    {"ShowMissionWaveHealth", false, 0, nullptr, 0},
    {"AdjustGunPosition", false, 0, nullptr, 0},
    {"WriteMissionStats", false, 0, nullptr, 0},
    {"ShowIntro", false, 0, nullptr, 0},
    {"Username", true, 0, nullptr, 24},
    {"NetUsername", true, 0, nullptr, 24},
    {"HostIP", true, 0, "127.0.0.1", 16},
    {"MultiplayerMission", false, 0, nullptr, 0},
    {"MultiplayerSky", false, 0, nullptr, 0},
    {"LanBroadcastAddress", true, 0, "255.255.255.255", 16},
    {"LanDiscoveryPort", false, platform::kDefaultDiscoveryPort, nullptr, 0},
};
const int kSettingsTableSize = sizeof kSettingsTable / sizeof kSettingsTable[0];

bool g_loadEverythingAtStart = false;
int g_textureScaledown = 0;
int g_maxParticles = 256;
bool g_animatedOcean = true;
bool g_invertMouse = false;

const SettingInfo* FindSettingInfo(const char* name) {
    for (const SettingInfo& info : kSettingsTable)
        if (std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

int SettingDefault(const char* name) {
    const SettingInfo* info = FindSettingInfo(name);
    return info && !info->isText ? info->defaultValue : 0;
}

int ClampMaxParticles(int value) {
    if (value > 511)
        return 512;
    if (value < 32)
        return 32;
    return value;
}

int ClampMouseSpeed(int value) {
    if (value >= 100)
        return 100;
    if (value <= 10)
        return 10;
    return value;
}

void ReadLoadEverythingSetting() {
    g_loadEverythingAtStart =
        GetSettingInt("", "LoadEverythingAtStart", SettingDefault("LoadEverythingAtStart"));
}

int ReadDisplayAndGameplaySettings() {
    GetSettingInt("", "MemoryCheck", SettingDefault("MemoryCheck"));
    g_textureScaledown = GetSettingInt("", "TextureScaledown", SettingDefault("TextureScaledown"));
    g_maxParticles = ClampMaxParticles(GetSettingInt("", "MaxParticles", SettingDefault("MaxParticles")));
    g_animatedOcean = GetSettingInt("", "AnimatedOcean", SettingDefault("AnimatedOcean")) != 0;
    g_invertMouse = GetSettingInt("", "InvertMouse", SettingDefault("InvertMouse")) != 0;
    return GetSettingInt("", "ShowCursor", SettingDefault("ShowCursor"));
}
