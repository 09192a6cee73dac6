// The per-user settings store that stands in for the registry: a typed text file per key path under
// $XDG_CONFIG_HOME (default ~/.config). Values keep their names and types (integer or text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class SettingType { Int, Text };

struct SettingValue {
    SettingType type = SettingType::Int;
    uint32_t intValue = 0;
    std::string text;
};

// The file that holds a key path such as "Software\Orvanta\Korvane":
// $XDG_CONFIG_HOME/Orvanta/Korvane/settings.txt (a leading "Software" component is dropped).
std::string SettingsFilePath(std::string_view keyPath);

// True when the key exists (its file has been written once).
bool SettingsKeyExists(std::string_view keyPath);

// Reads one value; nullopt when the key or the value is missing. Never creates anything.
std::optional<SettingValue> ReadSetting(std::string_view keyPath, std::string_view name);

// Writes one value, creating the key when needed; the file is replaced atomically. A value the key holds
// already (same type, same value) leaves the file as it is. False on failure.
bool WriteSetting(std::string_view keyPath, std::string_view name, const SettingValue& value);

} // namespace platform
