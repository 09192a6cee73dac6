// Whole-file reading and writing for tests.
#include "tests/support/files/Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool WriteText(const std::string& path, const std::string& bytes) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool WriteTextIfChanged(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored) && ReadText(path) == bytes)
        return true;
    return WriteText(path, bytes);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteText(path, std::string(bytes.begin(), bytes.end()));
}

bool WriteCrLf(const std::string& path, const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return WriteText(path, out);
}

uint32_t U32At(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::vector<uint8_t> Short(std::vector<uint8_t> bytes) {
    bytes.pop_back();
    return bytes;
}
