// The texts of the game's own text table, in the order of GameTextId.
#include "engine/core/GameText.h"

namespace {
const char* const kGameTexts[] = {
    "Loading...",
    "Waiting for the other players...",
    "Mission complete - press N to continue",
    "Resupply delivered",
    "Commander",
    "%s destroyed %s",
    "Gunner",
    "%s %s, see %s",
    "NewspaperSplash::Show(%d)",
    "Loading the war map...",
    "The Liberation of the Coast",
    "Invalid soldier type, see %s : %s",
};
static_assert(sizeof kGameTexts / sizeof kGameTexts[0] == static_cast<int>(GameTextId::kCount),
              "one text per GameTextId");
} // namespace

const char* GetGameText(GameTextId id) {
    int index = static_cast<int>(id);
    if (index < 0 || index >= static_cast<int>(GameTextId::kCount))
        return "";
    return kGameTexts[index];
}
