#include "game/frontend/AddPlayerDialog.h"

#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/FrontEndPlayers.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/MissionManager.h"
#include "platform/system/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
const char* const kDifficultyButtons[3] = {"easyButton", "mediumButton", "hardButton"};
} // namespace

AddPlayerDialog::AddPlayerDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {
    for (int i = 0; i < 3; ++i)
        m_buttons[i] = FindControl(kDifficultyButtons[i]);
    if (m_buttons[1])
        m_buttons[1]->ticked = true;
    m_nameEdit = FindControl("NameEdit");
    if (m_nameEdit && m_nameEdit->text)
        m_nameEdit->text->SetText("");
}

void AddPlayerDialog::OnActivate() {
    GetManager()->StartMenuMusic();
}

std::string AddPlayerDialog::TypedName() const {
    return m_nameEdit ? GetManager()->TypedText(*m_nameEdit) : std::string();
}

void AddPlayerDialog::CreateProfile(const std::string& name) {
    char previousName[sizeof g_playerName];
    std::snprintf(previousName, sizeof previousName, "%s", g_playerName);
    std::snprintf(g_playerName, sizeof g_playerName, "%s", name.c_str());
    SetSettingString("", "Username", g_playerName);
    Log("UI NameEntry: current name=%s", g_playerName);
    FrontEndPlayers& players = GetFrontEndPlayers();
    players.SetPlayer(g_playerName, m_difficulty);
    if (!players.LoadSavedGame()) {
        players.SetPlayer(g_playerName, m_difficulty);
        if (!players.SaveSavedGame()) {
            // No profile was made: the player is told why on this screen, which stays, and the name of
            // before stays the current one.
            const std::string reason = players.SaveError();
            Log("UI AddPlayer: player '%s' could not be saved: %s", name.c_str(), reason.c_str());
            std::snprintf(g_playerName, sizeof g_playerName, "%s", previousName);
            SetSettingString("", "Username", g_playerName);
            if (players.IsValidPlayerName(g_playerName)) {
                players.SetPlayer(g_playerName, m_difficulty);
                players.LoadSavedGame();
            }
            const std::string line1 = "Player " + name + " could not be saved";
            ShowErrorMessage(*this, "AddPlayer", line1.c_str(), reason.c_str());
            return;
        }
    }
    GetSettingString("", "Username", sizeof g_playerName, g_playerName,
                     GetGameText(GameTextId::kDefaultPlayerName));
    if (m_nameEdit && m_nameEdit->text)
        m_nameEdit->text->SetText(g_playerName);
    const FrontEndLinks& links = GetFrontEndLinks();
    if (links.showWarMapIntro) {
        GetManager()->Hide();
        if (links.showWarMapIntro())
            return;
    }
    OpenScreen(*this, "LevelSelect");
}

bool AddPlayerDialog::OnClick(UIControl* control, int) {
    for (int i = 0; i < 3; ++i)
        if (control == m_buttons[i]) {
            // A click on the ticked button changes nothing (not taken: it stays ticked).
            if (control->ticked)
                return false;
            m_difficulty = i;
            if (MissionManager* missions = GetFrontEndLinks().missions)
                missions->SetDifficulty(i);
            for (UIControl* other : m_buttons)
                if (other && other != control)
                    other->ticked = false;
            return true;
        }
    if (strcasecmp(control->name, "CancelButton") == 0) {
        OpenScreen(*this, "NameEntry");
    } else if (strcasecmp(control->name, "OkButton") == 0) {
        const std::string name = TypedName();
        if (name.empty())
            return true;
        // The name becomes a file name: one the player manager refuses could never be saved.
        if (!GetFrontEndPlayers().IsValidPlayerName(name.c_str())) {
            Log("UI AddPlayer: '%s' cannot be a player name", name.c_str());
            return true;
        }
        char path[64];
        std::snprintf(path, sizeof path, "Saved\\%s.sps", name.c_str());
        if (platform::PathExists(path))
            return true;
        CreateProfile(name);
    }
    return true;
}
