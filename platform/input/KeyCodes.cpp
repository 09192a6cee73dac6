// The one table from physical key numbers (USB keyboard usages) to the game's key codes.
#include "platform/input/KeyCodes.h"

namespace platform {
namespace {

// Physical numbers: letters 4-29, digits 30-39, editing and punctuation 40-57, function keys 58-69 and
// 104-106, navigation 70-82, keypad 83-99 and 103, international 133-139, modifiers 224-231, media and
// browser keys from 258.
constexpr PhysicalKeyMapping kTable[] = {
    {4, kKeyA},
    {5, kKeyB},
    {6, kKeyC},
    {7, kKeyD},
    {8, kKeyE},
    {9, kKeyF},
    {10, kKeyG},
    {11, kKeyH},
    {12, kKeyI},
    {13, kKeyJ},
    {14, kKeyK},
    {15, kKeyL},
    {16, kKeyM},
    {17, kKeyN},
    {18, kKeyO},
    {19, kKeyP},
    {20, kKeyQ},
    {21, kKeyR},
    {22, kKeyS},
    {23, kKeyT},
    {24, kKeyU},
    {25, kKeyV},
    {26, kKeyW},
    {27, kKeyX},
    {28, kKeyY},
    {29, kKeyZ},
    {30, kKey1},
    {31, kKey2},
    {32, kKey3},
    {33, kKey4},
    {34, kKey5},
    {35, kKey6},
    {36, kKey7},
    {37, kKey8},
    {38, kKey9},
    {39, kKey0},
    {40, kKeyEnter},
    {41, kKeyEscape},
    {42, kKeyBackspace},
    {43, kKeyTab},
    {44, kKeySpace},
    {45, kKeyMinus},
    {46, kKeyEquals},
    {47, kKeyLeftBracket},
    {48, kKeyRightBracket},
    {49, kKeyBackslash},
    {50, kKeyBackslash}, // the ISO keyboard's key in the same place
    {51, kKeySemicolon},
    {52, kKeyApostrophe},
    {53, kKeyGrave},
    {54, kKeyComma},
    {55, kKeyPeriod},
    {56, kKeySlash},
    {57, kKeyCapsLock},
    {58, kKeyF1},
    {59, kKeyF2},
    {60, kKeyF3},
    {61, kKeyF4},
    {62, kKeyF5},
    {63, kKeyF6},
    {64, kKeyF7},
    {65, kKeyF8},
    {66, kKeyF9},
    {67, kKeyF10},
    {68, kKeyF11},
    {69, kKeyF12},
    {70, kKeyPrintScreen},
    {71, kKeyScrollLock},
    {72, kKeyPause},
    {73, kKeyInsert},
    {74, kKeyHome},
    {75, kKeyPageUp},
    {76, kKeyDelete},
    {77, kKeyEnd},
    {78, kKeyPageDown},
    {79, kKeyRight},
    {80, kKeyLeft},
    {81, kKeyDown},
    {82, kKeyUp},
    {83, kKeyNumLock},
    {84, kKeyNumpadDivide},
    {85, kKeyNumpadMultiply},
    {86, kKeyNumpadMinus},
    {87, kKeyNumpadPlus},
    {88, kKeyNumpadEnter},
    {89, kKeyNumpad1},
    {90, kKeyNumpad2},
    {91, kKeyNumpad3},
    {92, kKeyNumpad4},
    {93, kKeyNumpad5},
    {94, kKeyNumpad6},
    {95, kKeyNumpad7},
    {96, kKeyNumpad8},
    {97, kKeyNumpad9},
    {98, kKeyNumpad0},
    {99, kKeyNumpadPeriod},
    {100, kKeyExtraBackslash},
    {101, kKeyApplication},
    {102, kKeyPower},
    {103, kKeyNumpadEquals},
    {104, kKeyF13},
    {105, kKeyF14},
    {106, kKeyF15},
    {120, kKeyStop},
    {127, kKeyMute},
    {128, kKeyVolumeUp},
    {129, kKeyVolumeDown},
    {133, kKeyNumpadComma},
    {135, kKeyRo},
    {136, kKeyKana},
    {137, kKeyYen},
    {138, kKeyConvert},
    {139, kKeyNoConvert},
    {224, kKeyLeftControl},
    {225, kKeyLeftShift},
    {226, kKeyLeftAlt},
    {227, kKeyLeftWindows},
    {228, kKeyRightControl},
    {229, kKeyRightShift},
    {230, kKeyRightAlt},
    {231, kKeyRightWindows},
    {258, kKeyNextTrack},
    {259, kKeyPreviousTrack},
    {260, kKeyMediaStop},
    {261, kKeyPlayPause},
    {262, kKeyMute}, // the media keys' own mute key
    {263, kKeyMediaSelect},
    {265, kKeyMail},
    {266, kKeyCalculator},
    {267, kKeyMyComputer},
    {268, kKeyWebSearch},
    {269, kKeyWebHome},
    {270, kKeyWebBack},
    {271, kKeyWebForward},
    {272, kKeyWebStop},
    {273, kKeyWebRefresh},
    {274, kKeyWebFavorites},
    {282, kKeySleep},
};

struct Lookup {
    GameKey keys[kPhysicalKeyCount] = {};
    constexpr Lookup() {
        for (const PhysicalKeyMapping& m : kTable)
            keys[m.physicalKey] = m.gameKey;
    }
};

constexpr Lookup kLookup;

} // namespace

GameKey GameKeyFromPhysicalKey(int physicalKey) {
    if (physicalKey < 0 || physicalKey >= kPhysicalKeyCount)
        return kKeyNone;
    return kLookup.keys[physicalKey];
}

const PhysicalKeyMapping* GetPhysicalKeyTable(int* count) {
    *count = static_cast<int>(sizeof kTable / sizeof kTable[0]);
    return kTable;
}

} // namespace platform
