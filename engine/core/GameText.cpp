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
    "Score",
    "Understood, sir!",
    "Aim\nFire\nZoom (binoculars)\nThrow a grenade\nGuns 1 to 6\nNext gun with ammunition\n"
    "Previous gun\nNext gun\nAir strike\nTorpedo run\nBombing run\nChat\nHelp\nMenu",
    "Mouse\nLeft button or Space\nRight button\nG or middle button\n1 - 6\nTab\n[ or wheel down\n"
    "] or wheel up\nQ or A\nW or T\nE or B\nEnter\nF1\nEsc",
    "Do you really want to delete this player?",
    "\"%s\"",
    "Health bonus",
    "HealthBonus",
    "Choose how to connect to the other players",
    "Play over the Internet or a local network by address",
    "Play on a local network; the games found are listed",
    "Gunner",
    "Type the address of the host to join, or create a game",
    "MP: searching for IPX hosts",
    "MP: searching for IPX hosts failed",
    "Searching for games failed",
    "MP: stop searching for IPX hosts",
    "MP: joining IPX host %s",
    "MP: joining IPX host %s failed: %s",
    "Joining the game failed",
    "MP: hosting an IPX game as %s",
    "MP: hosting an IPX game as %s failed: %s",
    "Creating the game failed",
    "MP: IPX game created",
    "Creating the game failed",
    "Joining the game failed",
    "Easy",
    "Normal",
    "Hard",
    "Host IP: %s",
    "You were removed from the game by the host",
    "Your game data differ from the host's",
    "Removed from the game",
    "The game has ended",
    "%s left the game",
    "Unable to join the game at '%s': '%s'",
    "Morning Haze",
    "Clear Day",
    "Overcast",
    "Sea Fog",
    "Hazy Noon",
    "Afternoon",
    "Dusk Mist",
    "Sunset",
    "Moonlight",
    "Dark Night",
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
