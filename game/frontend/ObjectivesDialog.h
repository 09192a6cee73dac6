// The briefing of the chosen mission: its title, its lines and the commander's voice; closing it starts the
// mission (or the campaign's next one). The briefings are read once from "ObjectiveDialogue.ini".
#pragma once

#include "engine/ui/UIDialog.h"
#include "game/frontend/ScreenSound.h"

#include <string>
#include <vector>

class DialogueChannel;

struct Briefing {
    int mission = 0;
    // 1-based line of the dialogue group "CommanderSpecialMission"; 0 for none.
    int dialogue = 0;
    // The first is the title.
    std::vector<std::string> lines;
};

class ObjectivesDialog : public UIDialog {
public:
    static constexpr const char* kBriefingGroup = "CommanderSpecialMission";

    ObjectivesDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void OnDeactivate() override;
    void FillListRow(UIControl* list, int item, TextObject* row, bool selected) override;
    bool OnClick(UIControl* control, int button) override;
    void Update(float dt) override;

    // Reads "ObjectiveDialogue.ini" for missions 0 to missionCount - 1 (a Dialogue outside the group is a
    // data error: that briefing has no voice).
    void ReadBriefings(int missionCount);
    const std::vector<Briefing>& GetBriefings() const { return m_briefings; }
    const Briefing* GetCurrent() const { return m_current; }
    DialogueChannel* GetChannel() const { return m_channel; }

private:
    std::vector<Briefing> m_briefings;
    bool m_read = false;
    const Briefing* m_current = nullptr;
    DialogueChannel* m_channel = nullptr;
    ScreenSound m_music;
};
