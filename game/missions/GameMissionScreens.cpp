// The game's screens for the mission manager: forwarding to the game object's newspaper and war map.
#include "game/missions/GameMissionScreens.h"

#include "game/Game.h"
#include "game/newspaper/NewspaperSplash.h"

bool GameMissionScreens::ShowNewspaper(int province) {
    NewspaperSplash* newspaper = g_game ? g_game->GetNewspaper() : nullptr;
    if (!newspaper)
        return false;
    newspaper->Show(province);
    return newspaper->IsActive();
}

bool GameMissionScreens::IsNewspaperActive() const {
    NewspaperSplash* newspaper = g_game ? g_game->GetNewspaper() : nullptr;
    return newspaper && newspaper->IsActive();
}

bool GameMissionScreens::ShowWarMap(int province) {
    if (!g_game || !g_game->GetWarMap())
        return false;
    g_game->SetWarMapMode(true, province);
    return true;
}
