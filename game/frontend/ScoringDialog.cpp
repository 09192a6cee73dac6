#include "game/frontend/ScoringDialog.h"

#include "engine/core/Engine.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/net/NetSession.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/hud/Hud.h"
#include "game/missions/MissionManager.h"

#include <cstdio>
#include <strings.h>

namespace {
struct RowNames {
    char icon[32], name[32], text[32];
};
RowNames NamesOfRow(int row) {
    RowNames names;
    std::snprintf(names.icon, sizeof names.icon, "ScoreIcon%d", row + 1);
    std::snprintf(names.name, sizeof names.name, "ScoreIcon%dName", row + 1);
    std::snprintf(names.text, sizeof names.text, "ScoreIcon%dText", row + 1);
    return names;
}
} // namespace

void ScoringDialog::ComputeScores() {
    FrontEndPlayers& players = GetFrontEndPlayers();
    MissionManager* missions = GetFrontEndLinks().missions;
    const int mission = missions ? missions->GetMissionIndex() : 0;
    const bool single = !IsNetworked();
    if (single)
        players.EnsureLevelCount(mission);
    m_shown.clear();
    m_levelScore = 0;
    for (const FrontEndScoringGroup& group : players.ScoringGroups()) {
        if (group.kills <= 0)
            continue;
        m_levelScore += group.kills * group.points;
        // "None" groups score but take no row.
        if (strcasecmp(group.name.c_str(), "None") != 0) {
            m_shown.push_back(group);
            Log("Scoring: %s %d x %d", group.name.c_str(), group.kills, group.points);
        }
    }
    m_bonus = players.HasLocalPlayer() ? static_cast<int>(players.LocalHealth()) : 0;
    m_levelScore += m_bonus;
    players.AddPoints(m_bonus);
    if (single) {
        m_bestLevelScore = players.RecordLevelScore(mission, m_levelScore);
        m_gameScore = players.TotalScore();
    } else {
        m_bestLevelScore = m_levelScore;
        m_gameScore = m_levelScore;
    }
    SetCaptionf(*this, "LevelScore", "%d", m_levelScore);
    SetCaptionf(*this, "GameScore", "%d", m_gameScore);
}

void ScoringDialog::FillRows() {
    for (int row = 0; row < kRowsPerPage; ++row) {
        RowNames names = NamesOfRow(row);
        ShowControl(*this, names.icon, false);
        ShowControl(*this, names.name, false);
        ShowControl(*this, names.text, false);
    }
    const int count = static_cast<int>(m_shown.size());
    int row = 0;
    for (int i = m_page; i < count && row < kRowsPerPage; ++i, ++row) {
        const FrontEndScoringGroup& group = m_shown[i];
        RowNames names = NamesOfRow(row);
        ShowControl(*this, names.icon, true);
        ShowControl(*this, names.name, true);
        ShowControl(*this, names.text, true);
        if (UIControl* icon = FindControl(names.icon))
            SetControlImage(icon, 0, group.icon.c_str(), true);
        SetCaption(*this, names.name, group.name.c_str());
        SetCaptionf(*this, names.text, "%d x %d", group.kills, group.points);
    }
    // The bonus row follows the last group, on a page of its own when the groups fill their pages.
    if (row < kRowsPerPage && m_page + row >= count) {
        RowNames names = NamesOfRow(row);
        ShowControl(*this, names.icon, true);
        ShowControl(*this, names.name, true);
        ShowControl(*this, names.text, true);
        if (UIControl* icon = FindControl(names.icon))
            SetControlImage(icon, 0, GetGameText(GameTextId::kBonusImage), true);
        SetCaption(*this, names.name, GetGameText(GameTextId::kBonusLabel));
        SetCaptionf(*this, names.text, "%d", m_bonus);
    }
}

void ScoringDialog::RefreshArrows() {
    const int count = static_cast<int>(m_shown.size());
    ShowControl(*this, "IconUp", m_page > 0);
    ShowControl(*this, "IconDown", m_page + kRowsPerPage <= count);
}

void ScoringDialog::OnActivate() {
    m_page = 0;
    ComputeScores();
    FillRows();
    RefreshArrows();
    ShowControl(*this, "OkButton", !IsNetClient());
    m_music.Play("Sounds\\ScoreScreenMusic.wav", false);
}

bool ScoringDialog::OnClick(UIControl* control, int) {
    const int count = static_cast<int>(m_shown.size());
    if (strcasecmp(control->name, "IconUp") == 0) {
        m_page -= kRowsPerPage;
        if (m_page < 0)
            m_page = 0;
        FillRows();
        RefreshArrows();
    } else if (strcasecmp(control->name, "IconDown") == 0) {
        if (m_page + kRowsPerPage <= count)
            m_page += kRowsPerPage;
        FillRows();
        RefreshArrows();
    } else if (strcasecmp(control->name, "OkButton") == 0) {
        GetManager()->Hide();
        if (Hud* hud = GetFrontEndLinks().hud)
            hud->SetShown(false);
    }
    return true;
}

void ScoringDialog::Update(float dt) {
    m_music.Service(g_engine ? g_engine->GetRealDt() : 0.0f);
    UIDialog::Update(dt);
}

void ScoringDialog::OnDeactivate() {
    FrontEndPlayers& players = GetFrontEndPlayers();
    players.ClearPlayerStats();
    players.ClearKills();
    players.ClearScores();
    m_music.Stop();
}
