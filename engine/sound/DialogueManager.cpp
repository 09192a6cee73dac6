// Loading the dialogue groups and playing the channels' queues.
#include "engine/sound/DialogueManager.h"

#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/render/Camera.h"
#include "engine/sound/SoundManager.h"
#include "platform/system/Random.h"

#include <cstdio>
#include <strings.h>

DialogueManager* g_dialogueManager = nullptr;

namespace {
// A line that found no free sound channel is tried again this much later.
constexpr float kRetrySeconds = 0.5f;
} // namespace

DialogueChannel::DialogueChannel(const char* name) {
    std::snprintf(m_name, sizeof m_name, "%s", name);
}

DialogueChannel::~DialogueChannel() {
    ReleaseVoice();
}

bool DialogueChannel::VoiceSounding() const {
    return m_voice && m_voice->GetGeneration() == m_voiceGeneration && m_voice->GetResource() &&
           !m_voice->IsReleaseRequested();
}

void DialogueChannel::ReleaseVoice() {
    if (VoiceSounding())
        m_voice->Release();
    m_voice = nullptr;
}

uint32_t DialogueChannel::Queue(float delay, const char* groupName, int line) {
    DialogueGroup* group = g_dialogueManager ? g_dialogueManager->FindGroup(groupName) : nullptr;
    FatalCondition(group != nullptr, "Dialogue group '%s' not found", groupName);
    if (line < -1 || line >= group->lines.Count()) {
        Log("Dialogue group '%s' has no line %d, playing any of its %d", groupName, line,
            group->lines.Count());
        line = -1;
    }
    DialogueRequest* request = m_free.Count() > 0 ? m_free.Pop() : new DialogueRequest;
    request->started = false;
    request->delay = delay;
    request->group = group;
    request->line = line;
    request->sequence = m_nextSequence++;
    m_queue.Add(request);
    return request->sequence;
}

void DialogueChannel::Stop() {
    ReleaseVoice();
    while (m_queue.Count() > 0)
        m_free.Add(m_queue.RemoveAt(0));
    m_timer = 0;
}

void DialogueChannel::FinishHead() {
    m_free.Add(m_queue.RemoveAt(0));
    m_voice = nullptr;
}

void DialogueChannel::Update(float dt) {
    if (m_queue.Count() == 0)
        return;
    DialogueRequest* head = m_queue[0];
    if (!head->started) {
        head->started = true;
        m_timer = head->delay > 0 ? head->delay : 0.001f;
        return;
    }
    if (m_timer > 0) {
        m_timer -= dt;
        if (m_timer > 0)
            return;
        m_timer = 0;
        DialogueGroup* group = head->group;
        int line = head->line >= 0 ? head->line : platform::GameRand() % group->lines.Count();
        SoundChannel* voice =
            g_soundManager ? g_soundManager->PlaySound(group->lines[line], true, false) : nullptr;
        if (!voice) {
            m_timer = kRetrySeconds;
            return;
        }
        Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
        voice->SetPosition(camera ? camera->GetEye() : platform::Vec3{0, 0, 0}, {0, 0, 0});
        voice->Start();
        m_voice = voice;
        m_voiceGeneration = voice->GetGeneration();
        return;
    }
    // The line is over once its voice was released: by the sound manager at its end, by a stop, or by a
    // release of every channel (the channel may since have been freed or taken by another sound).
    if (!VoiceSounding())
        FinishHead();
}

DialogueManager::DialogueManager() {
    g_dialogueManager = this;
    LoadGroups();
}

DialogueManager::~DialogueManager() {
    m_channels.Clear();
    for (int i = 0; i < m_groups.Count(); ++i) {
        DialogueGroup* group = m_groups[i];
        for (int j = 0; g_soundManager && j < group->lines.Count(); ++j)
            group->lines[j]->Release();
    }
    m_groups.Clear();
    if (g_dialogueManager == this)
        g_dialogueManager = nullptr;
}

void DialogueManager::LoadGroups() {
    IniFile ini("Dialogue.ini");
    while (ini.HasCategory("DialogueGroup")) {
        ini.FindCategory("DialogueGroup");
        auto* group = new DialogueGroup;
        std::string name;
        ini.GetStringCopy("Name", name);
        std::snprintf(group->name, sizeof group->name, "%s", name.c_str());
        Log("Loading Dialogue Group %s", group->name);
        for (int n = 1;; ++n) {
            char key[32];
            std::snprintf(key, sizeof key, "Sound%d", n);
            if (!ini.HasEntry(key))
                break;
            const char* file = nullptr;
            ini.GetString(key, file);
            Log("  Loading Dialogue Line '%s'", file);
            FatalCondition(g_soundManager != nullptr, "Couldn't load dialogue sound '%s' for group '%s'",
                           file, group->name);
            // Found or made, the group takes its own reference on the resource.
            SoundResource* resource =
                FindSoundResource(file)
                    ? g_soundManager->LoadSoundResource(file, 0, false, false, true, false)
                    : g_soundManager->LoadSoundResource(file, 1, false, false, true, false);
            FatalCondition(resource != nullptr, "Couldn't load dialogue sound '%s' for group '%s'", file,
                           group->name);
            group->lines.Add(resource);
        }
        IniCheck(group->lines.Count() > 0, "dialogue group %s has no Sound1, see %s", group->name,
                 ini.GetPath());
        if (group->lines.Count() == 0) {
            delete group;
            continue;
        }
        m_groups.Add(group);
    }
}

DialogueChannel* DialogueManager::GetChannel(const char* name) {
    for (int i = 0; i < m_channels.Count(); ++i)
        if (strncasecmp(m_channels[i]->GetName(), name, 63) == 0)
            return m_channels[i];
    auto* channel = new DialogueChannel(name);
    m_channels.Add(channel);
    return channel;
}

DialogueGroup* DialogueManager::FindGroup(const char* name) const {
    for (int i = 0; i < m_groups.Count(); ++i)
        if (strncasecmp(m_groups[i]->name, name, sizeof m_groups[i]->name - 1) == 0)
            return m_groups[i];
    return nullptr;
}

void DialogueManager::UpdateChannels(float realDt) {
    for (int i = 0; i < m_channels.Count(); ++i)
        m_channels[i]->Update(realDt);
}

void DialogueManager::Update(float dt) {
    UpdateChannels(g_engine ? g_engine->GetRealDt() : dt);
    SceneNode::Update(dt);
}
