// The effect manager's ambient sounds (the day and night loops, seagulls and wind while a mission runs)
// and the creaks of sinking ships.
#include "battlefield/effects/AmbientSoundsType.h"
#include "battlefield/effects/BubblySoundEffectType.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Sky.h"
#include "engine/math/GameRandom.h"
#include "engine/sound/SoundChannel.h"

#include <algorithm>
#include <cmath>

using platform::Vec3;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// The time of day of the battlefield; without a sky it is day.
bool IsDaytime() {
    return !g_sky || g_sky->IsDaytime();
}

// Seconds until the next ambient call: a random share of the range's max, 0 for a max of 0.
float NextInterval(const FloatRange& frequency) {
    return frequency.max != 0 ? Random01() * frequency.max : 0.0f;
}

void StartIfSilent(Sound& loop) {
    if (!loop.IsPlaying())
        loop.Play();
}

void StopIfPlaying(Sound& loop) {
    if (loop.IsPlaying())
        loop.Stop();
}

} // namespace

void EffectManager::UpdateAmbient(float dt) {
    if (!IsMissionRunning()) {
        StopIfPlaying(m_dayLoop);
        StopIfPlaying(m_nightLoop);
        return;
    }
    const Vec3 listener = ListenerPosition();
    if (IsDaytime()) {
        StartIfSilent(m_dayLoop);
        StopIfPlaying(m_nightLoop);
        m_dayLoop.Service(dt);
        m_seagullTimer -= dt;
        if (m_seagullTimer <= 0) {
            const float distance = Uniform(m_ambient->seagullRange.min, m_ambient->seagullRange.max);
            const float angle = Random01() * kTwoPi;
            // (0, distance, 0) turned about z.
            const Vec3 offset{-distance * std::sin(angle), distance * std::cos(angle), 0};
            PlaySound(m_ambient->seagullSound, listener + offset, 0, 0);
            m_seagullTimer = NextInterval(m_ambient->seagullFrequency);
        }
    } else {
        StopIfPlaying(m_dayLoop);
        StartIfSilent(m_nightLoop);
        m_nightLoop.Service(dt);
    }
    m_windTimer -= dt;
    if (m_windTimer <= 0) {
        PlaySound(m_ambient->windSound, listener, 0, 0);
        m_windTimer = NextInterval(m_ambient->windFrequency);
    }
}

void EffectManager::PlayCreak(BubblySoundEffectType* type, const Vec3& position, float lifetime) {
    if (!type)
        return;
    CreakSlot* free = nullptr;
    for (CreakSlot& creak : m_creaks)
        if (!creak.active) {
            free = &creak;
            break;
        }
    if (!free)
        return;
    const float fade = Uniform(type->fadePercent.min, type->fadePercent.max) * lifetime;
    SoundChannel* channel = PlaySound(type->bubblySound, position, lifetime, fade);
    if (!channel)
        return;
    free->active = true;
    free->type = type;
    free->bubbling.Take(channel);
    free->timeToCreak = NextInterval(type->creakFrequency);
}

void EffectManager::UpdateCreaks(float dt) {
    for (CreakSlot& creak : m_creaks) {
        if (!creak.active)
            continue;
        if (!creak.bubbling.IsSounding()) {
            creak = CreakSlot();
            continue;
        }
        creak.timeToCreak -= dt;
        if (creak.timeToCreak > 0)
            continue;
        const SoundChannel* bubbling = creak.bubbling.channel;
        const float remaining = std::max(0.0f, bubbling->GetLifetime() - bubbling->GetAge());
        // A bubbling at the end of its limited life gets no creak: with no time left the creak would be
        // unlimited and outlive it.
        if (bubbling->GetLifetime() == 0 || remaining > 0)
            PlaySound(creak.type->creakSound, bubbling->GetPosition(), remaining,
                      std::max(0.0f, bubbling->GetFadeTime()));
        creak.timeToCreak = Uniform(creak.type->creakFrequency.min, creak.type->creakFrequency.max);
    }
}
