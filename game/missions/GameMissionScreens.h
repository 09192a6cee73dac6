// The screens the mission manager shows in the game: the newspaper page and the campaign war map of the
// game object. The HUD's parts answer as MissionScreens does while the game has no HUD.
#pragma once

#include "game/missions/MissionScreens.h"

class GameMissionScreens : public MissionScreens {
public:
    bool ShowNewspaper(int province) override;
    bool IsNewspaperActive() const override;
    bool ShowWarMap(int province) override;
};
