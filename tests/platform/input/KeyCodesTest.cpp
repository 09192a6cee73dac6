// The physical-key table: every SDL scancode number the game can see, mapped once, to the right codes.
#include "platform/input/KeyCodes.h"

#include "platform/input/CharacterInput.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(KeyCodesTest, KnownKeysMapToTheGamesCodes) {
    struct Case {
        int scancode;
        int expected;
    } cases[] = {
        {41, 0x01},  // Escape
        {30, 0x02},  // 1
        {35, 0x07},  // 6
        {39, 0x0B},  // 0
        {43, 0x0F},  // Tab
        {20, 0x10},  // Q
        {40, 0x1C},  // Enter
        {224, 0x1D}, // left control
        {4, 0x1E},   // A
        {225, 0x2A}, // left shift
        {17, 0x31},  // N
        {44, 0x39},  // space
        {58, 0x3B},  // F1
        {62, 0x3F},  // F5
        {66, 0x43},  // F9
        {67, 0x44},  // F10
        {68, 0x57},  // F11
        {228, 157},  // right control
        {230, 0xB8}, // right alt
        {88, 0x9C},  // keypad Enter
        {82, 0xC8},  // up
        {81, 0xD0},  // down
        {80, 0xCB},  // left
        {79, 0xCD},  // right
        {76, 0xD3},  // delete
        {42, 0x0E},  // backspace
        {0, 0},      {-1, 0}, {512, 0}, {300, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::GameKeyFromPhysicalKey(c.scancode), c.expected) << c.scancode;
}

TEST(KeyCodesTest, EveryScancodeMapsToAtMostOneDistinctCode) {
    // Two physical keys share a code on purpose: the ISO board's key beside Enter and the media mute key.
    const std::set<int> aliases = {50, 262};
    std::map<int, int> firstScancodeOfCode;
    int mapped = 0;
    for (int scancode = 0; scancode < platform::kPhysicalKeyCount; ++scancode) {
        int code = platform::GameKeyFromPhysicalKey(scancode);
        if (code == 0)
            continue;
        ++mapped;
        auto [it, inserted] = firstScancodeOfCode.emplace(code, scancode);
        if (!inserted) {
            EXPECT_TRUE(aliases.count(scancode))
                << scancode << " repeats code " << code << " of " << it->second;
        }
    }
    int count = 0;
    const platform::PhysicalKeyMapping* table = platform::GetPhysicalKeyTable(&count);
    EXPECT_EQ(mapped, count);
    for (int i = 1; i < count; ++i)
        EXPECT_LT(table[i - 1].physicalKey, table[i].physicalKey);
    // Every letter, digit and function key of the board is there.
    for (int scancode = 4; scancode <= 69; ++scancode)
        EXPECT_NE(platform::GameKeyFromPhysicalKey(scancode), 0) << scancode;
}

TEST(CharacterInputTest, ControlCharactersComeFromKeys) {
    struct Case {
        GameKey key;
        int expected;
    } cases[] = {{kKeyBackspace, 8}, {kKeyTab, 9},   {kKeyEnter, 13}, {kKeyNumpadEnter, 13},
                 {kKeyEscape, 27},   {kKeySpace, 0}, {kKeyA, 0},      {kKeyF5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::ControlCharacterForKey(c.key), c.expected) << int(c.key);
}

TEST(CharacterInputTest, TextBecomesTheCodePagesBytes) {
    struct Case {
        const char* utf8;
        std::string expected;
    } cases[] = {
        {"Ab~ ", "Ab~ "},
        {"\xC3\xA9\xC3\xBF", "\xE9\xFF"},         // e acute, y diaeresis
        {"\xE2\x82\xAC\xE2\x80\x94", "\x80\x97"}, // euro sign, em dash
        {"\xD0\x96x", "x"},                       // a Cyrillic letter has no byte
        {"\x7F\x01z", "z"},                       // control characters come from keys only
        {"\xC3(", "("},                           // malformed sequence dropped
        {"\xF0\x9F\x98\x80!", "!"},               // outside the code page
    };
    for (const Case& c : cases) {
        std::string out;
        platform::AppendCodePageText(c.utf8, &out);
        EXPECT_EQ(out, c.expected) << c.utf8;
    }
}

} // namespace
