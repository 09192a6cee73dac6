#include "game/frontend/LevelSelectDialog.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/FrontEndPlayers.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"

#include <algorithm>
#include <strings.h>

void LevelSelectDialog::ShowLevelScore(int level) {
    FrontEndPlayers& players = GetFrontEndPlayers();
    SetCaptionf(*this, "LevelHighScore", "%d",
                level <= players.HighestLevel() ? players.LevelScore(level) : 0);
}

void LevelSelectDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    MissionManager* missions = GetFrontEndLinks().missions;
    FrontEndPlayers& players = GetFrontEndPlayers();
    const int n = missions ? missions->GetMissionCount() : 0;
    const int highest = players.HighestLevel();
    const bool all = GetSettingInt("", "ShowAllLevels", SettingDefault("ShowAllLevels")) != 0;
    const int rows = all ? n : std::min(highest + 2, n);
    // Without missions there is no row to select (min (highestLevel + 1, n - 1) would be -1).
    const int selected = n > 0 ? std::max(0, std::min(highest + 1, n - 1)) : 0;
    m_list = FindControl("LevelList");
    if (m_list) {
        m_list->itemCount = std::max(rows, 0);
        m_list->selection = selected;
        m_list->top = m_list->rowCount > 0 ? selected / m_list->rowCount * m_list->rowCount : 0;
        m_list->refresh = true;
    }
    ShowLevelScore(selected);
    SetCaptionf(*this, "GameScore", "%d", players.TotalScore());
    RefreshListArrows(*this, m_list, "LevelUp", "LevelDown");
}

void LevelSelectDialog::FillListRow(UIControl*, int item, TextObject* row, bool) {
    MissionManager* missions = GetFrontEndLinks().missions;
    Mission* mission = missions ? missions->GetMission(item) : nullptr;
    const char* name = mission ? mission->name.c_str() : "";
    row->SetText(name);
    Log("%d: %s", item, name);
}

bool LevelSelectDialog::OnListSelect(UIControl*, int, int newItem) {
    ShowLevelScore(newItem);
    return true;
}

bool LevelSelectDialog::OnClick(UIControl* control, int) {
    const char* name = control->name;
    if (strcasecmp(name, "OkButton") == 0) {
        if (!m_list || m_list->itemCount <= 0)
            return true;
        g_selectedMission = m_list->selection;
        g_campaignMissionPending = false;
        OpenScreen(*this, "Objectives");
        Log("UI LevelSelect: launching mission %d", g_selectedMission);
    } else if (strcasecmp(name, "CancelButton") == 0) {
        OpenScreen(*this, "NameEntry");
    } else if (strcasecmp(name, "LevelUp") == 0) {
        PageListUp(m_list);
        RefreshListArrows(*this, m_list, "LevelUp", "LevelDown");
    } else if (strcasecmp(name, "LevelDown") == 0) {
        PageListDown(m_list);
        RefreshListArrows(*this, m_list, "LevelUp", "LevelDown");
    }
    return true;
}
