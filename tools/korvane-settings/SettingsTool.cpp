// korvane-settings: reads and writes values of korvane's settings store.
//   korvane-settings get NAME              prints the value; exit code 1 when none is stored
//   korvane-settings set NAME INTEGER      stores an integer value
//   korvane-settings set-text NAME TEXT    stores a text value
//   korvane-settings default NAME INTEGER  stores the integer only when no value of that name is stored
#include "platform/system/SettingsStore.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kKeyPath = "Software\\Orvanta\\Korvane";

int Usage() {
    std::fprintf(stderr, "usage: korvane-settings get NAME | set NAME INTEGER | set-text NAME TEXT | "
                         "default NAME INTEGER\n");
    return 2;
}

bool ParseInteger(const char* text, uint32_t& value) {
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || parsed < INT_MIN || parsed > UINT_MAX)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool Write(const char* name, const platform::SettingValue& value) {
    if (platform::WriteSetting(kKeyPath, name, value))
        return true;
    std::fprintf(stderr, "korvane-settings: could not write %s\n",
                 platform::SettingsFilePath(kKeyPath).c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const char* command = argv[1];
    const char* name = argv[2];
    if (std::strcmp(command, "get") == 0 && argc == 3) {
        auto value = platform::ReadSetting(kKeyPath, name);
        if (!value)
            return 1;
        if (value->type == platform::SettingType::Int)
            std::printf("%d\n", static_cast<int>(value->intValue));
        else
            std::printf("%s\n", value->text.c_str());
        return 0;
    }
    if (std::strcmp(command, "set-text") == 0 && argc == 4) {
        platform::SettingValue value;
        value.type = platform::SettingType::Text;
        value.text = argv[3];
        return Write(name, value) ? 0 : 1;
    }
    if ((std::strcmp(command, "set") == 0 || std::strcmp(command, "default") == 0) && argc == 4) {
        platform::SettingValue value;
        value.type = platform::SettingType::Int;
        if (!ParseInteger(argv[3], value.intValue)) {
            std::fprintf(stderr, "korvane-settings: '%s' is not an integer\n", argv[3]);
            return 2;
        }
        if (command[0] == 'd' && platform::ReadSetting(kKeyPath, name))
            return 0;
        return Write(name, value) ? 0 : 1;
    }
    return Usage();
}
