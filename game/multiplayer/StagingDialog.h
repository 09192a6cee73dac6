// "Staging", the lobby of a networked game: the players and their ready flags, a chat, the host's address,
// the host's choice of mission, time of day and difficulty, kicking a player and the start of the mission.
// It listens to the lobby messages 0x0401-0x0405 and the session's system messages while it lives; on entry
// every machine sends the host the checksum of its data files and the host removes a machine whose data
// differ. The game object keeps a pointer to it (Game::GetStagingDialog).
#pragma once

#include "engine/ui/UIDialog.h"

#include <cstdint>
#include <vector>

class StagingDialog : public UIDialog {
public:
    static constexpr int kChatTextSize = 64;
    static constexpr float kRefreshPeriod = 0.3f;

    struct ChatLine {
        uint32_t sender = 0;
        uint32_t colour = 0;
        char text[kChatTextSize] = "";
    };

    StagingDialog(UIManager* manager, const char* name);
    ~StagingDialog() override;

    void OnKey(int key, bool down) override;
    void Update(float dt) override;
    void HandleNetMessage(NetMessage* message) override;
    void FillListRow(UIControl* list, int item, TextObject* row, bool selected) override;
    void OnActivate() override;
    void OnDeactivate() override;
    bool OnClick(UIControl* control, int button) override;

    // MSG_LOBBY_SETTINGS with the lobby's mission, sky and difficulty to the others.
    void SendSettings();
    // Appends a chat line; with a name line, a line "<name>:" first when the sender differs from the last
    // line's. The oldest line goes when the list is full.
    void AddChatLine(const char* text, uint32_t colour, uint32_t sender, bool withNameLine);
    void DropOldestChatLine();

    int GetLobbyMission() const { return m_mission; }
    int GetLobbySky() const { return m_sky; }
    int GetLobbyDifficulty() const { return m_difficulty; }
    int GetChatLineCount() const { return static_cast<int>(m_lines.size()); }
    int GetChatCapacity() const { return m_capacity; }
    const ChatLine& GetChatLine(int index) const { return m_lines[index]; }

private:
    void Refused(const NetMessage& message, const char* why);
    void ShowMission();
    void ShowSky();
    void ShowDifficulty();
    int MissionCount() const;
    void Leave(const char* caption, const char* message);
    void SendKick(uint32_t target, const char* text);
    void SendChat(const char* text);
    void CheckChecksum(const NetMessage& message);

    int m_mission = 0;
    int m_sky = 0;
    int m_difficulty = 1;
    std::vector<ChatLine> m_lines;
    int m_capacity = 1;
    float m_refreshTimer = kRefreshPeriod;
    bool m_listening = false;
};
