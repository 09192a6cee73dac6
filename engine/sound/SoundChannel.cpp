// The per-channel stores and the start, stop and release of a channel.
#include "engine/sound/SoundChannel.h"

#include "engine/sound/Sound.h"
#include "engine/sound/SoundResource.h"

void SoundChannel::SetPosition(const platform::Vec3& position, const platform::Vec3& velocity) {
    m_position = position;
    m_velocity = velocity;
}

void SoundChannel::SetDistanceRange(float nearDistance, float nearVolume, float nearPitch, float farDistance,
                                    float farVolume, float farPitch) {
    m_nearDistance = nearDistance;
    m_nearVolume = nearVolume;
    m_nearPitch = nearPitch;
    m_farDistance = farDistance;
    m_farVolume = farVolume;
    m_farPitch = farPitch;
}

void SoundChannel::SetPitchByHeight(bool pitchByHeight, float heightScale) {
    m_pitchByHeight = pitchByHeight;
    m_heightScale = heightScale;
}

void SoundChannel::SetSpeedRange(float speedScale, float fadeInStart, float fullStart, float fullEnd,
                                 float fadeOutEnd, float pitchAtRest, float pitchAtFullSpeed) {
    m_speedScale = speedScale;
    m_fadeInStart = fadeInStart;
    m_fullStart = fullStart;
    m_fullEnd = fullEnd;
    m_fadeOutEnd = fadeOutEnd;
    m_pitchAtRest = pitchAtRest;
    m_pitchAtFullSpeed = pitchAtFullSpeed;
}

void SoundChannel::SetLifetime(float lifetime, float fadeTime) {
    m_lifetime = lifetime;
    m_fadeTime = fadeTime;
}

void SoundChannel::Start() {
    if (m_active)
        return;
    m_active = true;
    m_age = 0;
}

void SoundChannel::Stop() {
    if (!m_active)
        return;
    m_active = false;
    if (m_copy)
        m_copy->Stop();
    m_copy = nullptr;
    if (m_autoRelease)
        Release();
}

void SoundChannel::Release() {
    if (m_copy)
        m_copy->Stop();
    m_copy = nullptr;
    m_releaseRequested = true;
}

void SoundChannel::Reset(SoundResource* resource, bool autoRelease, bool is3D) {
    int index = m_index;
    uint32_t generation = m_generation + 1;
    *this = SoundChannel();
    m_index = index;
    m_generation = generation;
    m_resource = resource;
    m_autoRelease = autoRelease;
    m_3d = is3D;
    resource->Lock();
}

void SoundChannel::Free() {
    SoundResource* resource = m_resource;
    int index = m_index;
    uint32_t generation = m_generation + 1;
    *this = SoundChannel();
    m_index = index;
    m_generation = generation;
    if (resource)
        resource->Unlock();
}
