// Resources, channel allocation and the per-frame voice assignment and 3D mixing.
#include "engine/sound/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/render/Camera.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <strings.h>

int g_soundVolume = 100;
bool g_soundDoppler = true;
SoundManager* g_soundManager = nullptr;

namespace {
constexpr float kDopplerFactor = 1.0f / SoundManager::kSpeedOfSound;
}

SoundManager::SoundManager() {
    g_soundDoppler = GetSettingInt("", "Doppler", SettingDefault("Doppler")) != 0;
    g_soundVolume = GetSettingInt("", "Volume", SettingDefault("Volume"));
    for (int i = 0; i < kChannelCount; ++i) {
        m_channels[i] = SoundChannel();
        m_channels[i].m_index = i;
    }
    g_soundManager = this;
}

SoundManager::~SoundManager() {
    for (SoundChannel& channel : m_channels)
        channel.m_copy = nullptr;
    while (m_resources.Count() > 0) {
        SoundResource* resource = m_resources.Pop();
        Log("SoundManager: Deleting soundresource '%s'", resource->m_name);
        while (resource->m_copies.Count() > 0) {
            Log("SoundManager: Deleting copy %d", resource->m_copies.Count());
            delete resource->m_copies.Pop();
        }
        delete resource;
        Log("SoundManager: Done deleting soundresource");
    }
    if (g_soundManager == this)
        g_soundManager = nullptr;
}

int SoundManager::FindResourceIndex(const char* name) const {
    for (int i = 0; i < m_resources.Count(); ++i)
        if (strcasecmp(m_resources[i]->m_name, name) == 0)
            return i;
    return -1;
}

SoundResource* SoundManager::LoadSoundResource(const char* name, int copies, bool looping, bool resident,
                                               bool streaming, bool separateCopies) {
    int index = FindResourceIndex(name);
    SoundResource* resource;
    bool isNew = index < 0;
    if (!isNew) {
        resource = m_resources[index];
    } else {
        resource = new SoundResource(name, looping, resident, streaming, separateCopies);
    }
    ++resource->m_referenceCount;
    if (copies <= 0)
        return resource;
    if (resource->m_copies.Count() == 0) {
        Sound* first = new Sound;
        first->SetStreaming(resource->m_streaming);
        first->SetFileName(resource->m_name);
        first->SetLooping(resource->m_looping);
        bool loaded;
        if (resource->m_resident) {
            loaded = first->Load();
        } else {
            first->SetLoadOnPlay(true);
            loaded = first->Load();
            first->Unload();
        }
        if (!loaded) {
            delete first;
            resource->Release();
            return nullptr;
        }
        resource->m_copies.Add(first);
        ++resource->m_copyCount;
        --copies;
    }
    if (isNew)
        m_resources.Add(resource);
    for (; copies > 0; --copies) {
        Sound* copy = new Sound;
        copy->SetStreaming(resource->m_streaming);
        copy->SetLooping(resource->m_looping);
        if (resource->m_separateCopies || resource->m_streaming || !resource->m_resident) {
            copy->SetFileName(resource->m_name);
            if (resource->m_resident)
                copy->Load();
            else
                copy->SetLoadOnPlay(true);
        } else {
            copy->DuplicateFrom(*resource->m_copies[0]);
        }
        resource->m_copies.Add(copy);
        ++resource->m_copyCount;
    }
    return resource;
}

SoundResource* FindSoundResource(const char* name) {
    Log("FindSoundResource(%s)", name);
    int index = g_soundManager ? g_soundManager->FindResourceIndex(name) : -1;
    if (index < 0) {
        Log("FindSoundResource(%s) failed to find the sound", name);
        return nullptr;
    }
    Log("FindSoundResource(%s) worked: %d", name, index);
    return g_soundManager->GetResources()[index];
}

SoundChannel* SoundManager::PlaySound(SoundResource* resource, bool autoRelease, bool is3D) {
    if (!resource)
        return nullptr;
    for (SoundChannel& channel : m_channels) {
        if (!channel.m_resource) {
            channel.Reset(resource, autoRelease, is3D);
            return &channel;
        }
    }
    return nullptr;
}

bool SoundManager::HasIdleCopy(SoundResource* resource) const {
    for (int i = 0; resource && i < resource->m_copies.Count(); ++i)
        if (!resource->m_copies[i]->PlayingFlag())
            return true;
    return false;
}

void SoundManager::StopAll() {
    for (SoundChannel& channel : m_channels)
        if (channel.m_resource)
            channel.Release();
}

void SoundManager::OnKey(int, bool) {}

void SoundManager::SetListener(const platform::Vec3& position, const platform::Vec3& forward,
                               const platform::Vec3& up, const platform::Vec3& velocity) {
    m_listenerPosition = position;
    m_listenerForward = forward;
    m_listenerUp = up;
    m_listenerVelocity = velocity;
}

void SoundManager::ReadListenerFromCamera() {
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    if (!camera)
        return;
    m_listenerPosition = camera->GetEye();
    platform::Vec3 forward = camera->GetAt() - camera->GetEye();
    float length = platform::Length(forward);
    if (std::fabs(length) > 0.00001f)
        forward = forward / length;
    m_listenerForward = forward;
    m_listenerUp = camera->GetUp();
    m_listenerVelocity = g_engine->GetCameraVelocity();
}

bool CompareSoundChannels(const SoundChannel* a, const SoundChannel* b) {
    if (a->GetResource() != b->GetResource())
        return std::less<const SoundResource*>()(a->GetResource(), b->GetResource());
    if (a->GetResource()->IsLooping()) {
        if (a->GetDistance() != b->GetDistance())
            return a->GetDistance() < b->GetDistance();
    } else {
        bool aHas = a->GetCopy() != nullptr, bHas = b->GetCopy() != nullptr;
        if (aHas != bHas)
            return !aHas;
        if (a->GetAge() != b->GetAge())
            return aHas ? a->GetAge() < b->GetAge() : a->GetAge() > b->GetAge();
    }
    return a < b;
}

void SoundManager::Update(float dt) {
    ReadListenerFromCamera();
    m_sorted.Clear();
    for (SoundChannel& channel : m_channels) {
        if (channel.m_releaseRequested) {
            channel.Free();
        } else {
            if (channel.m_resource && channel.m_copy) {
                channel.m_copy->Service(dt);
                if (!channel.m_copy->PlayingFlag()) {
                    channel.m_copy = nullptr;
                    channel.m_active = false;
                    if (channel.m_autoRelease)
                        channel.Release();
                }
            }
            // Channels that hold a copy enter the list too, so they can lose it to a better claim.
            if (channel.m_active && channel.m_resource && !channel.m_releaseRequested) {
                channel.m_distance = platform::Length(m_listenerPosition - channel.m_position);
                m_sorted.Add(&channel);
            }
        }
        channel.m_sortIndex = -1;
    }
    std::sort(m_sorted.Data(), m_sorted.Data() + m_sorted.Count(), CompareSoundChannels);
    for (int i = 0; i < m_sorted.Count(); ++i)
        m_sorted[i]->m_sortIndex = i;
    AssignCopies();
    for (SoundChannel& channel : m_channels) {
        if (!channel.m_resource)
            continue;
        channel.m_age += dt;
        if (channel.m_copy)
            UpdateChannel3D(channel);
    }
    SceneNode::Update(dt);
}

void SoundManager::AssignCopies() {
    int runStart = 0;
    while (runStart < m_sorted.Count()) {
        SoundResource* resource = m_sorted[runStart]->m_resource;
        int runEnd = runStart;
        while (runEnd < m_sorted.Count() && m_sorted[runEnd]->m_resource == resource)
            ++runEnd;
        int voices = resource->m_copyCount;
        for (int i = runStart + voices; i < runEnd; ++i) {
            SoundChannel& channel = *m_sorted[i];
            if (!channel.m_copy)
                continue;
            channel.m_copy->Rewind();
            channel.m_copy = nullptr;
            // A looping source that lost its voice to a nearer one stays active and waits for a voice,
            // auto-release or not: it has not ended. A one-shot that lost its voice is over.
            if (resource->m_looping)
                continue;
            if (channel.m_autoRelease) {
                channel.Release();
            } else {
                channel.m_active = false;
                channel.m_age = 0;
            }
        }
        int next = 0;
        for (int i = runStart; i < std::min(runEnd, runStart + voices); ++i) {
            SoundChannel& channel = *m_sorted[i];
            if (channel.m_copy)
                continue;
            while (next < resource->m_copies.Count() && resource->m_copies[next]->PlayingFlag())
                ++next;
            if (next >= resource->m_copies.Count())
                break;
            Sound* copy = resource->m_copies[next++];
            channel.m_copy = copy;
            copy->SetVolume(0);
            copy->SetPan(0);
            copy->Rewind();
            copy->Play();
            copy->SetFrequencyFactor(1);
        }
        runStart = runEnd;
    }
}

void SoundManager::UpdateChannel3D(SoundChannel& channel) {
    Sound* copy = channel.m_copy;
    if (!copy)
        return;
    if (channel.m_lifetime != 0) {
        float fade =
            channel.m_fadeTime != 0 ? (channel.m_lifetime - channel.m_age) / channel.m_fadeTime : 0.0f;
        fade = std::min(fade, 1.0f);
        if (fade <= 0) {
            channel.Release();
            return;
        }
        channel.m_fadeFactor = fade;
    }
    float span = channel.m_farDistance - channel.m_nearDistance;
    float a = span != 0 ? std::clamp((channel.m_distance - channel.m_nearDistance) / span, 0.0f, 1.0f) : 0.0f;
    float volume =
        channel.m_3d ? channel.m_nearVolume + (channel.m_farVolume - channel.m_nearVolume) * a : 1.0f;
    float t = a;
    if (channel.m_pitchByHeight)
        t = channel.m_heightScale != 0 ? channel.m_position.z / channel.m_heightScale : 0.0f;
    float pitch = channel.m_nearPitch + t * (channel.m_farPitch - channel.m_nearPitch);
    if (channel.m_resource->m_looping) {
        float s = channel.m_speedScale != 0
                      ? std::min(platform::Length(channel.m_velocity) / channel.m_speedScale, 1.0f)
                      : 0.0f;
        pitch *= channel.m_pitchAtRest + s * (channel.m_pitchAtFullSpeed - channel.m_pitchAtRest);
        float ramp = 1.0f;
        if (s < channel.m_fadeInStart || s > channel.m_fadeOutEnd)
            ramp = 0.0f;
        else if (s < channel.m_fullStart)
            ramp = channel.m_fullStart != channel.m_fadeInStart
                       ? (s - channel.m_fadeInStart) / (channel.m_fullStart - channel.m_fadeInStart)
                       : 1.0f;
        else if (s > channel.m_fullEnd)
            ramp = channel.m_fadeOutEnd != channel.m_fullEnd
                       ? (channel.m_fadeOutEnd - s) / (channel.m_fadeOutEnd - channel.m_fullEnd)
                       : 1.0f;
        volume *= ramp;
    }
    float w = volume * static_cast<float>(g_soundVolume) * 0.01f * channel.m_fadeFactor * 0.4f + 0.6f;
    copy->SetVolume(w - 0.6f < 0.00001f ? 0.0f : w);
    if (w <= 0.6f)
        return;
    platform::Vec3 n = channel.m_position - m_listenerPosition;
    float length = platform::Length(n);
    if (length > 0.00001f)
        n = n / length;
    if (channel.m_3d && channel.m_doppler && g_soundDoppler) {
        float h = 1.0f + platform::Dot(n, channel.m_velocity) * kDopplerFactor;
        if (h != 0) {
            float d = (1.0f + platform::Dot(n, m_listenerVelocity) * kDopplerFactor) / h;
            pitch *= std::clamp(d, 0.9f, 1.1f);
        }
    }
    copy->SetFrequencyFactor(pitch);
    if (channel.m_3d) {
        platform::Vec3 right = platform::Cross(m_listenerForward, m_listenerUp);
        float rightLength = platform::Length(right);
        float p = 0.0f;
        // A listener looking along its up vector has no right: such a view stays centred.
        if (rightLength > 0.00001f && std::isfinite(rightLength))
            p = platform::Dot(n, right / rightLength);
        if (p >= -0.2f && p <= 0.2f)
            p = 0.0f;
        else if (p > 0.2f)
            p -= 0.2f;
        else
            p += 0.2f;
        copy->SetPan(p * 0.1375f);
    }
}
