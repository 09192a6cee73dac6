// The sound manager: the owner of every shared sound resource and of the 128 channels that play them as
// positional voices. Each frame it gives every resource's copies to the channels that deserve them most
// (the nearest sources of a looping sound, the newest shots of a one-shot sound) and sets each sounding
// copy's volume, pitch and pan from the listener, which is the current camera.
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundResource.h"
#include "platform/math/MathTypes.h"

// Master volume 0..100 and the doppler switch, read from "Volume" and "Doppler" by the SoundManager
// constructor; the options screen changes them. Live for the whole run.
extern int g_soundVolume;
extern bool g_soundDoppler;

class SoundManager : public SceneNode {
public:
    static constexpr int kChannelCount = 128;
    // Units per second.
    static constexpr float kSpeedOfSound = 13500.0f;

    SoundManager();
    ~SoundManager() override;

    // Finds the resource of that name (a new reference) or makes it, and adds copies more copies (voices).
    // With copies 0 it only returns the resource (a new one is not put into the list). Null when the first
    // copy cannot be loaded.
    SoundResource* LoadSoundResource(const char* name, int copies, bool looping, bool resident,
                                     bool streaming, bool separateCopies);
    // Takes the first free channel for the resource; null when all 128 hold resources.
    SoundChannel* PlaySound(SoundResource* resource, bool autoRelease, bool is3D);
    // True when some copy of the resource is not playing.
    bool HasIdleCopy(SoundResource* resource) const;
    // Releases every channel that holds a resource (a mission is cancelled).
    void StopAll();

    void OnKey(int key, bool down) override;
    void Update(float dt) override;

    // Sets the listener directly; Update replaces it from the engine's current camera when there is one
    // (its eye, its view direction, its up vector and the engine's camera velocity).
    void SetListener(const platform::Vec3& position, const platform::Vec3& forward, const platform::Vec3& up,
                     const platform::Vec3& velocity);
    // The volume, pitch and pan of one channel with a copy (public for the tests).
    void UpdateChannel3D(SoundChannel& channel);

    const platform::Vec3& GetListenerPosition() const { return m_listenerPosition; }
    SoundChannel& GetChannel(int index) { return m_channels[index]; }
    const PtrArray<SoundResource>& GetResources() const { return m_resources; }
    int FindResourceIndex(const char* name) const;

private:
    friend class SoundResource;
    void ReadListenerFromCamera();
    void AssignCopies();

    PtrArray<SoundResource> m_resources{true};
    SoundChannel m_channels[kChannelCount];
    PtrArray<SoundChannel> m_sorted{false};
    platform::Vec3 m_listenerPosition;
    platform::Vec3 m_listenerVelocity;
    platform::Vec3 m_listenerForward{0, 1, 0};
    platform::Vec3 m_listenerUp{0, 0, 1};
};

// Orders the frame's active channels: by resource; a looping resource's nearest first; for others the
// channels without a copy (oldest first) before those with one (youngest first); then by channel index.
bool CompareSoundChannels(const SoundChannel* a, const SoundChannel* b);

// The resource of that name, or null. Takes no reference: a holder that keeps it must take one with
// LoadSoundResource (0 copies) and release it.
SoundResource* FindSoundResource(const char* name);

// The one sound manager: made by Engine::Init as the last engine manager, deleted with the engine's
// children at shutdown; null before and after.
extern SoundManager* g_soundManager;
