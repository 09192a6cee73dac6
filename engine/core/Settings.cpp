// Settings getters and setters over the platform's settings store.
#include "engine/core/Settings.h"

#include "platform/system/SettingsStore.h"

#include <cstring>
#include <string>

namespace {
std::string g_settingsKeyPath = "Software\\Orvanta\\Korvane";
}

void SetSettingsStore(bool, const char* keyPath) {
    g_settingsKeyPath = keyPath;
}

const char* GetSettingsStore() {
    return g_settingsKeyPath.c_str();
}

int GetSettingInt(const char*, const char* name, int defaultValue) {
    auto value = platform::ReadSetting(g_settingsKeyPath, name);
    if (!value || value->type != platform::SettingType::Int)
        return defaultValue;
    return static_cast<int>(value->intValue);
}

int GetSettingString(const char*, const char* name, int size, char* buffer, const char* defaultValue) {
    if (size <= 0 || !buffer)
        return -1;
    std::strncpy(buffer, defaultValue ? defaultValue : "", static_cast<size_t>(size) - 1);
    buffer[size - 1] = 0;
    auto value = platform::ReadSetting(g_settingsKeyPath, name);
    if (!value || value->type != platform::SettingType::Text)
        return -1;
    if (value->text.size() + 1 > static_cast<size_t>(size))
        return -1;
    std::memcpy(buffer, value->text.c_str(), value->text.size() + 1);
    return 1;
}

int SetSettingInt(const char*, const char* name, int value) {
    platform::SettingValue v;
    v.type = platform::SettingType::Int;
    v.intValue = static_cast<uint32_t>(value);
    return platform::WriteSetting(g_settingsKeyPath, name, v) ? 1 : -1;
}

int SetSettingString(const char*, const char* name, const char* text) {
    platform::SettingValue v;
    v.type = platform::SettingType::Text;
    v.text = text ? text : "";
    return platform::WriteSetting(g_settingsKeyPath, name, v) ? 1 : -1;
}
