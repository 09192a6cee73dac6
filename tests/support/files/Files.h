// Reading and writing whole files in tests; the writers make the missing parent folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole content of a file, empty when it cannot be read.
std::string ReadText(const std::string& path);
// The lines of a file without their line feeds.
std::vector<std::string> ReadLines(const std::string& path);
// Writes the bytes as they are; false when the file could not be written.
bool WriteText(const std::string& path, const std::string& bytes);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Writes the bytes unless the file already holds exactly them: an unchanged data file keeps its times, so a
// second start of the type database reads the derived-data cache whatever the clock did in between.
bool WriteTextIfChanged(const std::string& path, const std::string& bytes);
// Writes text given with LF line ends with CR LF line ends, as the data files are.
bool WriteCrLf(const std::string& path, const std::string& text);
// The little-endian 32-bit value at a byte offset of file bytes (the offset must leave four bytes).
uint32_t U32At(const std::string& bytes, size_t at);
// The text with the first occurrence of from replaced by to; unchanged when from does not occur.
std::string Replaced(std::string text, const std::string& from, const std::string& to);
// The bytes without their last one: a message or file cut one byte short.
std::vector<uint8_t> Short(std::vector<uint8_t> bytes);
