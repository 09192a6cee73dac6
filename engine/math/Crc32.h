// The reflected CRC-32 (polynomial 0x04C11DB7) and the file checksum built on it. The file checksum chains
// block results that are already complemented, so a file longer than one block does not give the standard
// CRC-32 of its bytes; the multiplayer data-file checksum depends on exactly this chaining.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The lowest n bits of value in reverse order (0 when n <= 0; n above 32 counts as 32).
uint32_t ReflectBits(uint32_t value, int n);
// Fills the 256-entry table; Crc32 calls it on first use.
void Crc32BuildTable();
// For each byte: value = (value >> 8) ^ table[(value ^ byte) & 0xFF]; returns ~value. Passing 0xFFFFFFFF
// gives the standard CRC-32 of one block.
uint32_t Crc32(const void* data, size_t length, uint32_t value);
// Reads the file in blocks of 1024 bytes, value = Crc32(block, bytes read, value) starting with seed, and
// returns the last value (the seed for an empty file). 0 when the file cannot be opened.
uint32_t FileCrc32(const char* path, uint32_t seed);
// The same over the rest of an open file.
uint32_t StreamCrc32(FILE* file, uint32_t seed);
