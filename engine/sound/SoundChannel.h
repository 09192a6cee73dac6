// One of the sound manager's 128 channels: a source that wants to sound, with its position, velocity and
// the ranges that turn distance and speed into volume and pitch. The manager assigns it one of its
// resource's copies each frame when it deserves one. A channel pointer stays valid until the update after
// its release; its generation changes whenever it is freed, so a holder can tell its use has ended.
#pragma once

#include "platform/math/MathTypes.h"

#include <cstdint>

class Sound;
class SoundResource;

class SoundChannel {
public:
    // Plain stores.
    void SetPosition(const platform::Vec3& position, const platform::Vec3& velocity);
    void SetDistanceRange(float nearDistance, float nearVolume, float nearPitch, float farDistance,
                          float farVolume, float farPitch);
    void SetPitchByHeight(bool pitchByHeight, float heightScale);
    void SetSpeedRange(float speedScale, float fadeInStart, float fullStart, float fullEnd, float fadeOutEnd,
                       float pitchAtRest, float pitchAtFullSpeed);
    void SetLifetime(float lifetime, float fadeTime);
    void SetDoppler(bool doppler) { m_doppler = doppler; }

    // Makes an inactive channel active with age 0.
    void Start();
    // Makes an active channel inactive, stopping its copy; an auto-release channel is released.
    void Stop();
    // Stops and unassigns the copy and asks for the channel to be freed at the next update.
    void Release();

    SoundResource* GetResource() const { return m_resource; }
    Sound* GetCopy() const { return m_copy; }
    bool IsActive() const { return m_active; }
    bool IsReleaseRequested() const { return m_releaseRequested; }
    bool IsAutoRelease() const { return m_autoRelease; }
    bool Is3D() const { return m_3d; }
    float GetAge() const { return m_age; }
    float GetDistance() const { return m_distance; }
    float GetFadeFactor() const { return m_fadeFactor; }
    // Seconds; a lifetime of 0 is unlimited.
    float GetLifetime() const { return m_lifetime; }
    float GetFadeTime() const { return m_fadeTime; }
    int GetSortIndex() const { return m_sortIndex; }
    uint32_t GetGeneration() const { return m_generation; }
    const platform::Vec3& GetPosition() const { return m_position; }

private:
    friend class SoundManager;
    // What PlaySound gives a channel it takes.
    void Reset(SoundResource* resource, bool autoRelease, bool is3D);
    // Frees the channel (the manager's update after a release).
    void Free();

    SoundResource* m_resource = nullptr;
    Sound* m_copy = nullptr;
    bool m_active = false;
    float m_age = 0;
    bool m_3d = false;
    platform::Vec3 m_position;
    platform::Vec3 m_velocity;
    bool m_autoRelease = false;
    bool m_releaseRequested = false;
    float m_distance = 0;
    int m_sortIndex = -1;
    float m_fadeFactor = 1;
    bool m_doppler = false;
    float m_nearDistance = 300, m_nearVolume = 1, m_nearPitch = 1;
    float m_farDistance = 30000, m_farVolume = 0, m_farPitch = 1;
    bool m_pitchByHeight = false;
    float m_heightScale = 0;
    float m_speedScale = 100;
    float m_fadeInStart = 0, m_fullStart = 0, m_fullEnd = 1, m_fadeOutEnd = 1;
    float m_pitchAtRest = 1, m_pitchAtFullSpeed = 1;
    float m_lifetime = 0, m_fadeTime = 0;
    int m_index = 0;
    uint32_t m_generation = 0;
};
