// Spoken radio lines on named channels. A channel plays its queued requests one after another, each after
// its own delay (real time, also while paused), so that lines of one speaker never overlap. A request names
// a dialogue group (alternative recordings of one line, read from "Dialogue.ini") and one of its lines or
// a random one. Lines play as non-positional sounds of the sound manager, which must be updated first in
// each frame.
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"

#include <cstdint>

class SoundChannel;
class SoundResource;

struct DialogueGroup {
    char name[64] = "";
    // The recordings in file order; the group holds one reference on each, released when it is deleted.
    PtrArray<SoundResource> lines{false};
};

struct DialogueRequest {
    bool started = false;
    float delay = 0;
    uint32_t sequence = 0;
    DialogueGroup* group = nullptr;
    // Index into the group's lines, -1 for a random one.
    int line = -1;
};

class DialogueChannel {
public:
    explicit DialogueChannel(const char* name);
    ~DialogueChannel();
    DialogueChannel(const DialogueChannel&) = delete;
    DialogueChannel& operator=(const DialogueChannel&) = delete;

    // Appends a request for a line of the named group (line -1: any of them) after delay seconds, counted
    // from when the request reaches the head of the queue. Returns its sequence number. A group that does
    // not exist is fatal; a line the group does not have is logged and played as a random one.
    uint32_t Queue(float delay, const char* groupName, int line);
    // Cuts off the current line and drops every queued request.
    void Stop();
    // Advances the head request by dt seconds of real time.
    void Update(float dt);

    const char* GetName() const { return m_name; }
    int GetQueueLength() const { return m_queue.Count(); }
    // The sound channel of the line being spoken, or null.
    SoundChannel* GetVoice() const { return m_voice; }
    float GetTimer() const { return m_timer; }

private:
    // True while the voice is still the line this channel started (not released, not freed or reused).
    bool VoiceSounding() const;
    void ReleaseVoice();
    void FinishHead();

    char m_name[64] = "";
    uint32_t m_nextSequence = 0;
    float m_timer = 0;
    PtrArray<DialogueRequest> m_queue{true};
    PtrArray<DialogueRequest> m_free{true};
    SoundChannel* m_voice = nullptr;
    uint32_t m_voiceGeneration = 0;
};

class DialogueManager : public SceneNode {
public:
    // Loads the groups from "Dialogue.ini" (a missing file or an unloadable line is fatal).
    DialogueManager();
    ~DialogueManager() override;

    // The channel of that name (without regard to case), made when absent; the pointer stays valid for the
    // manager's life.
    DialogueChannel* GetChannel(const char* name);
    // The group of that name (without regard to case), or null.
    DialogueGroup* FindGroup(const char* name) const;
    // Updates every channel with the engine's real frame time, then the children.
    void Update(float dt) override;
    // As Update, with the real frame time given (tests).
    void UpdateChannels(float realDt);

    const PtrArray<DialogueGroup>& GetGroups() const { return m_groups; }

private:
    void LoadGroups();

    PtrArray<DialogueGroup> m_groups{true};
    PtrArray<DialogueChannel> m_channels{true};
};

// The one dialogue manager: made by Game::Init in every mode, deleted with the game's children; null
// before and after.
extern DialogueManager* g_dialogueManager;
