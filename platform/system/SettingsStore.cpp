// Settings as a text file: one "name=i:123" or "name=s:text" line per value; text escapes \\ and \n. The
// values of a file are parsed once and kept with the file's bytes: each read reads the file again and
// takes the values kept while its bytes are the same.
#include "platform/system/SettingsStore.h"

#include "platform/system/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

std::string ConfigRoot() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config";
}

std::string KeyFolder(std::string_view keyPath) {
    std::string folder = ConfigRoot();
    std::string component;
    bool first = true;
    auto flush = [&]() {
        if (!component.empty() && !(first && component == "Software"))
            folder += "/" + component;
        if (!component.empty())
            first = false;
        component.clear();
    };
    for (char c : keyPath) {
        if (c == '\\' || c == '/')
            flush();
        else
            component += c;
    }
    flush();
    return folder;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

using Values = std::map<std::string, SettingValue>;

Values Parse(std::string_view text) {
    Values values;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || line.size() < eq + 3 || line[eq + 2] != ':')
            continue;
        SettingValue v;
        std::string_view rest = line.substr(eq + 3);
        if (line[eq + 1] == 'i') {
            v.type = SettingType::Int;
            v.intValue = static_cast<uint32_t>(std::strtoul(std::string(rest).c_str(), nullptr, 10));
        } else if (line[eq + 1] == 's') {
            v.type = SettingType::Text;
            v.text = Unescape(rest);
        } else {
            continue;
        }
        values[std::string(line.substr(0, eq))] = v;
    }
    return values;
}

// The files parsed last, each with the bytes its values came from. Start-up reads some 80 values, nearly
// all from the one file, which was opened, read and parsed whole for each.
struct HeldFile {
    std::vector<uint8_t> bytes;
    Values values;
};
std::mutex g_heldMutex;
std::map<std::string, HeldFile> g_held;

// Calls use with the values the file holds now (none when it is missing or unreadable); they are parsed
// again only when the file's bytes differ from those last parsed.
template <typename Use> auto WithValues(const std::string& file, Use use) {
    std::lock_guard<std::mutex> lock(g_heldMutex);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFileAsWritten(file, bytes)) {
        g_held.erase(file);
        return use(Values{});
    }
    HeldFile& held = g_held[file];
    if (held.bytes != bytes) {
        held.values = Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        held.bytes = std::move(bytes);
    }
    return use(held.values);
}

bool MakeFolders(const std::string& folder) {
    std::string path;
    std::stringstream parts(folder);
    std::string part;
    if (!folder.empty() && folder[0] == '/')
        path = "";
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        path += (path.empty() && folder[0] != '/') ? part : "/" + part;
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

std::string SettingsFilePath(std::string_view keyPath) {
    return KeyFolder(keyPath) + "/settings.txt";
}

bool SettingsKeyExists(std::string_view keyPath) {
    struct stat st;
    return ::stat(SettingsFilePath(keyPath).c_str(), &st) == 0;
}

std::optional<SettingValue> ReadSetting(std::string_view keyPath, std::string_view name) {
    return WithValues(SettingsFilePath(keyPath), [&](const Values& values) -> std::optional<SettingValue> {
        auto it = values.find(std::string(name));
        if (it == values.end())
            return std::nullopt;
        return it->second;
    });
}

bool WriteSetting(std::string_view keyPath, std::string_view name, const SettingValue& value) {
    std::string folder = KeyFolder(keyPath);
    std::string file = folder + "/settings.txt";
    Values values = WithValues(file, [](const Values& held) { return held; });
    // A value the key already holds is not written again: the file (and its flush to the disk) stays.
    auto held = values.find(std::string(name));
    if (held != values.end() && held->second.type == value.type &&
        (value.type == SettingType::Int ? held->second.intValue == value.intValue
                                        : held->second.text == value.text))
        return true;
    if (!MakeFolders(folder))
        return false;
    values[std::string(name)] = value;
    std::string text;
    for (const auto& [key, v] : values) {
        text += key;
        text += v.type == SettingType::Int ? "=i:" + std::to_string(v.intValue) : "=s:" + Escape(v.text);
        text += "\n";
    }
    return WriteFileAtomically(file, text.data(), text.size());
}

} // namespace platform
