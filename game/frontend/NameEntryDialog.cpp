#include "game/frontend/NameEntryDialog.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/FrontEndPlayers.h"
#include "game/frontend/ScreenControls.h"
#include "platform/system/FileSystem.h"

#include <cstdio>
#include <strings.h>

void NameEntryDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    m_names.clear();
    // FindFiles lists in byte-wise order.
    for (const std::string& file : platform::FindFiles("Saved\\*.sps")) {
        if (strcasecmp(file.c_str(), ".sps") == 0)
            continue;
        std::string name = file.substr(0, file.rfind('.'));
        // A longer name could not be loaded again under its own file name.
        if (name.size() >= static_cast<size_t>(kFrontEndNameSize)) {
            Log("UI NameEntry: the profile file %s has too long a name, not listed", file.c_str());
            continue;
        }
        m_names.push_back(name);
    }
    m_list = FindControl("savedGames");
    if (m_list) {
        m_list->itemCount = static_cast<int>(m_names.size());
        m_list->selection = 0;
        m_list->top = 0;
        m_list->refresh = true;
    }
    RefreshListArrows(*this, m_list, "ArrowUp", "ArrowDown");
}

void NameEntryDialog::FillListRow(UIControl*, int item, TextObject* row, bool) {
    row->SetText(item >= 0 && item < static_cast<int>(m_names.size()) ? m_names[item].c_str() : "");
}

bool NameEntryDialog::OnListSelect(UIControl*, int, int) {
    return true;
}

const char* NameEntryDialog::SelectedName() const {
    if (!m_list || m_list->selection < 0 || m_list->selection >= static_cast<int>(m_names.size()))
        return nullptr;
    return m_names[m_list->selection].c_str();
}

bool NameEntryDialog::OnClick(UIControl* control, int) {
    const char* name = control->name;
    if (strcasecmp(name, "AddButton") == 0) {
        OpenScreen(*this, "AddPlayer");
    } else if (strcasecmp(name, "DeleteButton") == 0) {
        if (const char* selected = SelectedName()) {
            std::snprintf(g_deleteName, sizeof g_deleteName, "%s", selected);
            OpenScreen(*this, "DeleteChar");
        }
    } else if (strcasecmp(name, "CancelButton") == 0) {
        OpenScreen(*this, "MainMenu");
    } else if (strcasecmp(name, "ArrowUp") == 0) {
        PageListUp(m_list);
        RefreshListArrows(*this, m_list, "ArrowUp", "ArrowDown");
    } else if (strcasecmp(name, "ArrowDown") == 0) {
        PageListDown(m_list);
        RefreshListArrows(*this, m_list, "ArrowUp", "ArrowDown");
    } else if (strcasecmp(name, "OkButton") == 0) {
        const char* selected = SelectedName();
        if (!selected)
            return true;
        std::snprintf(g_playerName, sizeof g_playerName, "%s", selected);
        SetSettingString("", "Username", g_playerName);
        Log("UI NameEntry: current name=%s", g_playerName);
        FrontEndPlayers& players = GetFrontEndPlayers();
        players.SetPlayer(g_playerName, 1);
        players.LoadSavedGame();
        OpenScreen(*this, "LevelSelect");
    }
    return true;
}
