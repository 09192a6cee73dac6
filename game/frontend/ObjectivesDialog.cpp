#include "game/frontend/ObjectivesDialog.h"

#include "engine/core/Engine.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/defs/IniFile.h"
#include "engine/net/NetSession.h"
#include "engine/sound/DialogueManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/missions/MissionManager.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

void ObjectivesDialog::ReadBriefings(int missionCount) {
    m_read = true;
    m_briefings.clear();
    m_current = nullptr;
    m_channel = g_dialogueManager ? g_dialogueManager->GetChannel(GetGameText(GameTextId::kCommanderChannel))
                                  : nullptr;
    DialogueGroup* group = g_dialogueManager ? g_dialogueManager->FindGroup(kBriefingGroup) : nullptr;
    const int groupLines = group ? group->lines.Count() : 0;
    if (!FileExists("ObjectiveDialogue.ini")) {
        Log("UI Objectives: no ObjectiveDialogue.ini, the missions start without a briefing");
        return;
    }
    IniFile ini("ObjectiveDialogue.ini");
    for (int i = 0; i < missionCount; ++i) {
        char category[32];
        std::snprintf(category, sizeof category, "mission %d", i + 1);
        if (!ini.HasCategory(category))
            continue;
        ini.FindCategory(category);
        Briefing briefing;
        briefing.mission = i;
        const int count = ini.CountEntries("Line");
        IniCheck(count > 0, "[%s] has no Line, see %s", category, ini.GetPath());
        for (int l = 0; l < count; ++l) {
            std::string line;
            ini.GetStringCopy("Line", line);
            briefing.lines.push_back(line);
        }
        int dialogue = 0;
        ini.GetInt("Dialogue", dialogue);
        const bool within = dialogue >= 1 && (!g_dialogueManager || dialogue <= groupLines);
        IniCheck(within, "[%s] Dialogue = %d, a line 1..%d of %s expected, see %s", category, dialogue,
                 groupLines, kBriefingGroup, ini.GetPath());
        briefing.dialogue = within ? dialogue : 0;
        if (!briefing.lines.empty())
            m_briefings.push_back(std::move(briefing));
    }
    while (ini.HasCategory("Control"))
        ini.FindCategory("Control");
}

void ObjectivesDialog::OnActivate() {
    GetManager()->StopMenuMusic();
    if (IsNetworked()) {
        GetManager()->Hide();
        return;
    }
    m_music.Play("Sounds\\WarMap Loop.wav", true);
    if (!m_read) {
        // Once per run, for the longest of the difficulties' lists, so that a change of difficulty finds its
        // briefings too.
        int longest = 0;
        if (MissionManager* missions = GetFrontEndLinks().missions)
            for (int d = 0; d < MissionManager::kDifficultyCount; ++d)
                longest = std::max(longest, missions->GetMissions(d).Count());
        ReadBriefings(longest);
    }
    m_current = nullptr;
    for (const Briefing& briefing : m_briefings)
        if (briefing.mission == g_selectedMission)
            m_current = &briefing;
    if (!m_current) {
        GetManager()->Hide();
        return;
    }
    if (UIControl* text = FindControl("ObjectiveText")) {
        text->itemCount = static_cast<int>(m_current->lines.size()) - 1;
        text->top = 0;
        text->selection = 0;
        text->refresh = true;
    }
    SetCaption(*this, "Title", m_current->lines[0].c_str());
    if (m_channel && m_current->dialogue > 0)
        m_channel->Queue(1.0f, kBriefingGroup, m_current->dialogue - 1);
}

void ObjectivesDialog::FillListRow(UIControl*, int item, TextObject* row, bool) {
    const bool valid = m_current && item + 1 < static_cast<int>(m_current->lines.size());
    row->SetText(valid ? m_current->lines[item + 1].c_str() : "");
}

bool ObjectivesDialog::OnClick(UIControl* control, int) {
    if (strcasecmp(control->name, "OkButton") == 0)
        GetManager()->Hide();
    return true;
}

void ObjectivesDialog::Update(float dt) {
    m_music.Service(g_engine ? g_engine->GetRealDt() : 0.0f);
    UIDialog::Update(dt);
}

void ObjectivesDialog::OnDeactivate() {
    m_music.Stop();
    if (m_channel)
        m_channel->Stop();
    MissionManager* missions = GetFrontEndLinks().missions;
    if (!missions)
        return;
    if (g_campaignMissionPending) {
        missions->NextMission();
    } else {
        missions->CancelMission();
        missions->StartSinglePlayerMission(g_selectedMission, platform::GameRand() % 10,
                                           platform::GameRand() % 10);
    }
}
