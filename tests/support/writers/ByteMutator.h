// Random damage to valid files and packets for the mutation fuzz programs. Every choice comes from the
// caller's generator, so a run repeats exactly from its seed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzzing {

// Damage for binary files and packets: one to four steps of bit flips, aligned words overwritten with edge
// values, cuts, spliced copies of the bytes' own pieces and random bytes.
inline std::vector<uint8_t> Mutate(const std::vector<uint8_t>& good, std::mt19937& rng) {
    std::vector<uint8_t> b = good;
    const uint32_t edges[] = {0,          1,          2,          3, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF,
                              0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 5, 6,    65535,  65536,   0x40000000};
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps && !b.empty(); ++s) {
        switch (rng() % 5) {
        case 0:
            b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1: {
            size_t at = (rng() % b.size()) & ~size_t(3);
            uint32_t v = edges[rng() % (sizeof edges / sizeof edges[0])];
            for (int i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = static_cast<uint8_t>(v >> (8 * i));
            break;
        }
        case 2:
            b.resize(rng() % b.size());
            break;
        case 3: {
            size_t from = rng() % b.size(), length = rng() % 64, to = rng() % b.size();
            std::vector<uint8_t> piece(b.begin() + from, b.begin() + std::min(b.size(), from + length));
            b.insert(b.begin() + to, piece.begin(), piece.end());
            break;
        }
        default:
            b[rng() % b.size()] = static_cast<uint8_t>(rng());
            break;
        }
    }
    return b;
}

// Damage for text files (and any bytes kept in a string): one to eight edits that favour the characters
// that structure ini files, words of edge values and zero bytes.
inline std::string MutateText(std::string text, std::mt19937& rng) {
    static const char kSpecial[] = "[]=/*\r\n,.-+ \t0123456789\x80\xff";
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 7) {
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(rng());
            break;
        case 1:
            text.insert(at, 1, kSpecial[rng() % (sizeof kSpecial - 1)]);
            break;
        case 2:
            if (at < text.size())
                text.erase(at, 1 + rng() % 16);
            break;
        case 3:
            text.resize(at);
            break;
        case 4:
            if (!text.empty()) {
                size_t from = rng() % text.size();
                text.insert(at, text.substr(from, 1 + rng() % 40));
            }
            break;
        case 5:
            if (at + 4 <= text.size()) {
                static const uint32_t kWords[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 100, 5};
                uint32_t w = kWords[rng() % 7];
                for (int i = 0; i < 4; ++i)
                    text[at + static_cast<size_t>(i)] = static_cast<char>(w >> (8 * i));
            }
            break;
        default:
            text.insert(at, 1, '\0');
            break;
        }
    }
    return text;
}

} // namespace fuzzing
