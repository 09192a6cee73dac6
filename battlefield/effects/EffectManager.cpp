// The effect manager's slots: starting, moving and stopping effects, one-shot effects, and picking and
// playing single sounds.
#include "battlefield/effects/EffectManager.h"

#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/AmbientSoundsType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/mission/MissionLink.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/model/ModelInstance.h"
#include "engine/particles/ParticleManager.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

using platform::Matrix;
using platform::Vec3;

uint8_t g_gore = 1;
EffectManager* g_effectManager = nullptr;

namespace {

ParticleManager* Particles() {
    return g_engine ? g_engine->GetParticleManager() : nullptr;
}

bool IsZeroPosition(const Vec3& p) {
    return std::fabs(p.x) < 0.00001f && std::fabs(p.y) < 0.00001f && std::fabs(p.z) < 0.00001f;
}

Vec3 PositionOf(const Matrix& m) {
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// The systems an effect runs: the particle effect's first EffectSlot::kMaxSystems, the rest logged once.
size_t SystemsToStart(ParticleEffectType& particles) {
    const size_t count = particles.systems.size();
    if (count <= static_cast<size_t>(EffectSlot::kMaxSystems))
        return count;
    if (!particles.loggedTooManySystems) {
        particles.loggedTooManySystems = true;
        Log("Particle effect '%s' has %d systems; only the first %d start", particles.GetName().c_str(),
            static_cast<int>(count), EffectSlot::kMaxSystems);
    }
    return EffectSlot::kMaxSystems;
}

// A system still running for the slot that started it: EndSystem clears the definition, and a freed
// system taken by someone else runs another start.
bool StillRunning(const ParticleSystem* system, const ParticleSystemDef* definition) {
    return system && system->active && !system->ending && system->definition == definition;
}

} // namespace

bool HeldChannel::IsSounding() const {
    return channel && channel->GetGeneration() == generation && channel->GetResource() &&
           !channel->IsReleaseRequested();
}

void HeldChannel::Take(SoundChannel* taken) {
    channel = taken;
    generation = taken ? taken->GetGeneration() : 0;
}

void HeldChannel::Release() {
    if (channel && channel->GetGeneration() == generation)
        channel->Release();
    Clear();
}

HeldChannel TakeEngineChannel(SoundEffectType* sound, const platform::Vec3& pickPoint, float fullSpeed) {
    HeldChannel held;
    if (!sound || !g_effectManager || !g_soundManager)
        return held;
    const SoundRange* range = nullptr;
    SoundResource* resource = nullptr;
    g_effectManager->PickSound(sound, pickPoint, range, resource);
    if (!resource || !range)
        return held;
    SoundChannel* channel = g_soundManager->PlaySound(resource, false, true);
    if (!channel)
        return held;
    channel->SetDoppler(sound->doppler);
    channel->SetDistanceRange(range->minDistance, range->volume.max, range->pitch.max, range->maxDistance,
                              range->volume.min, range->pitch.min);
    channel->SetSpeedRange(fullSpeed, sound->fadeInStart, sound->fullStart, sound->fullEnd, sound->fadeOutEnd,
                           sound->pitchAtRest, sound->pitchAtFullSpeed);
    held.Take(channel);
    return held;
}

EffectManager::EffectManager() {
    g_effectManager = this;
}

EffectManager::~EffectManager() {
    for (RippleSlot& ripple : m_ripples)
        ReturnRippleItem(ripple);
    m_rippleVertices.reset();
    m_rippleIndices.reset();
    if (m_ambient) {
        m_dayLoop.Stop();
        m_nightLoop.Stop();
    }
    if (g_effectManager == this)
        g_effectManager = nullptr;
}

bool EffectManager::Init(TypeDatabase& database) {
    g_gore = GetSettingInt("", "Gore", SettingDefault("Gore")) != 0 ? 1 : 0;
    for (EffectSlot& slot : m_slots)
        slot = EffectSlot();
    for (CreakSlot& creak : m_creaks)
        creak = CreakSlot();
    for (RippleSlot& ripple : m_ripples) {
        ReturnRippleItem(ripple);
        ripple = RippleSlot();
    }
    CreateRippleBuffers();

    m_ambient = nullptr;
    for (int i = 0; i < database.GetRecordCount(); ++i) {
        TypeInfo* record = database.GetRecord(i);
        if (!TypeDatabase::IsCategory(record, AmbientSoundsType::kCategory))
            continue;
        auto* ambient = dynamic_cast<AmbientSoundsType*>(record);
        if (!ambient)
            continue;
        IniCheck(m_ambient == nullptr,
                 "more than one [Ambient Sounds] found, there may be only one, see %s and %s",
                 m_ambient ? m_ambient->GetIniPath() : "", ambient->GetIniPath());
        m_ambient = ambient;
    }
    if (m_ambient) {
        auto prepare = [](Sound& loop, const char* file) {
            loop.SetFileName(file);
            loop.SetStreaming(true);
            loop.SetLooping(true);
            loop.Load();
            loop.Stop();
        };
        prepare(m_dayLoop, m_ambient->loopingDaySound);
        prepare(m_nightLoop, m_ambient->loopingNightSound);
        const float seagullMax = m_ambient->seagullFrequency.max;
        m_seagullTimer = seagullMax != 0 ? Random01() * seagullMax : 0.0f;
        const float windMax = m_ambient->windFrequency.max;
        m_windTimer = windMax != 0 ? Random01() * windMax : 0.0f;
    }
    return true;
}

int EffectManager::FindFreeSlot() const {
    for (int i = 0; i < kEffectSlots; ++i)
        if (m_slots[i].handle == 0)
            return i;
    return -1;
}

int EffectManager::FindSlot(int handle) const {
    if (handle == 0)
        return -1;
    for (int i = 0; i < kEffectSlots; ++i)
        if (m_slots[i].handle == handle)
            return i;
    return -1;
}

int EffectManager::NextHandle() {
    const int handle = m_nextHandle;
    m_nextHandle = m_nextHandle < 0x7FFFFFFF ? m_nextHandle + 1 : 1;
    return handle;
}

Vec3 EffectManager::ListenerPosition() const {
    return g_soundManager ? g_soundManager->GetListenerPosition() : Vec3{};
}

bool EffectManager::IsMissionRunning() const {
    return m_mission && m_mission->IsMissionRunning();
}

void EffectManager::PickSound(SoundEffectType* type, const Vec3& position, const SoundRange*& range,
                              SoundResource*& sound) {
    range = nullptr;
    sound = nullptr;
    if (!type || type->ranges.empty())
        return;
    const float d = platform::Length(position - ListenerPosition());
    float bestMiss = 0;
    for (const SoundRange& band : type->ranges) {
        float miss = 0;
        if (d < band.minDistance)
            miss = band.minDistance - d;
        else if (d > band.maxDistance)
            miss = d - band.maxDistance;
        if (!range || miss < bestMiss) {
            range = &band;
            bestMiss = miss;
        }
    }
    const std::vector<SoundChoice>& choices = range->choices;
    // A choice whose file is not loaded (its record was not loaded for the mission) is never taken.
    if (type->dontDuplicate) {
        for (int attempt = 0; attempt < 10 && !sound; ++attempt) {
            float u = Random01();
            for (const SoundChoice& choice : choices) {
                u -= choice.weight;
                if (u > 0)
                    continue;
                if (choice.sound && g_soundManager && g_soundManager->HasIdleCopy(choice.sound)) {
                    sound = choice.sound;
                    break;
                }
            }
        }
        return;
    }
    float u = Random01();
    for (const SoundChoice& choice : choices) {
        u -= choice.weight;
        if (u <= 0) {
            sound = choice.sound;
            return;
        }
    }
}

void EffectManager::StartChannel(SoundChannel* channel, SoundEffectType* type, const SoundRange& range,
                                 const Vec3& position) {
    channel->SetDoppler(type->doppler);
    channel->SetDistanceRange(range.minDistance, range.volume.max, range.pitch.max, range.maxDistance,
                              range.volume.min, range.pitch.min);
    channel->SetPitchByHeight(type->bomb, position.z);
    channel->SetPosition(position, {0, 0, 0});
}

SoundChannel* EffectManager::PlaySound(SoundEffectType* type, const Vec3& position, float lifetime,
                                       float fadeTime) {
    if (!type || !g_soundManager)
        return nullptr;
    const Vec3 at = IsZeroPosition(position) ? ListenerPosition() : position;
    const SoundRange* range = nullptr;
    SoundResource* sound = nullptr;
    PickSound(type, at, range, sound);
    if (!sound)
        return nullptr;
    SoundChannel* channel = g_soundManager->PlaySound(sound, true, true);
    if (!channel)
        return nullptr;
    StartChannel(channel, type, *range, at);
    if (lifetime != 0)
        channel->SetLifetime(lifetime, fadeTime);
    channel->Start();
    return channel;
}

void EffectManager::PlayWaveSound(const Vec3& position) {
    if (m_ambient && IsMissionRunning())
        PlaySound(m_ambient->waveSound, position, 0, 0);
}

float EffectManager::StartParticleSystems(ParticleEffectType* particles, const Vec3& position) {
    if (!particles)
        return 0;
    ParticleManager* manager = Particles();
    const size_t count = SystemsToStart(*particles);
    const Matrix at = platform::Translation(position.x, position.y, position.z);
    float life = 0;
    for (size_t i = 0; i < count; ++i) {
        ParticleSystemDef* definition = particles->systems[i];
        if (!definition)
            continue;
        life = std::max(life, definition->emitterLife);
        if (ParticleSystem* system = manager ? manager->StartSystem(definition) : nullptr)
            system->matrix = at;
    }
    return life;
}

void EffectManager::TriggerEffect(EffectType* effect, const Vec3& position, const Vec3& velocity) {
    if (!effect)
        return;
    float life = 0;
    bool endless = false;
    ParticleEffectType* particles = effect->particleEffect;
    if (particles && (g_gore || strncasecmp(particles->GetName().c_str(), "Blood", 5) != 0)) {
        const float result = StartParticleSystems(particles, position);
        if (result >= 0)
            life = result;
        const size_t count =
            std::min(particles->systems.size(), static_cast<size_t>(EffectSlot::kMaxSystems));
        for (size_t i = 0; i < count; ++i)
            if (particles->systems[i] && particles->systems[i]->emitterLife <= 0)
                endless = true;
    }
    for (SoundEffectType* sound : effect->soundEffects) {
        if (!sound)
            continue;
        const float soundLife = sound->dieWithParticleEffect ? life : 0.0f;
        if (PlaySound(sound, position, soundLife, soundLife * sound->fadePercent) && sound->looping &&
            soundLife == 0)
            endless = true;
    }
    if (effect->chunkExplosion && g_bulletManager)
        g_bulletManager->ExplodeChunks(effect->chunkExplosion, position, velocity, false, false);
    StartRipple(effect->rippleEffect, position);
    if (endless && !effect->loggedEndlessOneShot) {
        effect->loggedEndlessOneShot = true;
        Log("Effect '%s' started as a one-shot holds an endless particle system or looping sound, which runs "
            "until everything is stopped",
            effect->GetName().c_str());
    }
}

int EffectManager::StartInSlot(int index, EffectType* effect, const Matrix& frame, const Vec3& velocity,
                               bool attached, ModelInstance* instance, int node, const Vec3& offset) {
    EffectSlot& slot = m_slots[index];
    slot = EffectSlot();
    slot.handle = NextHandle();
    slot.effect = effect;
    slot.attached = attached;
    slot.instance = attached ? instance : nullptr;
    slot.node = attached ? node : -1;

    float life = 0;
    if (ParticleEffectType* particles = effect->particleEffect) {
        ParticleManager* manager = Particles();
        const size_t count = SystemsToStart(*particles);
        slot.systemCount = static_cast<int>(count);
        for (size_t i = 0; i < count; ++i) {
            ParticleSystemDef* definition = particles->systems[i];
            if (!definition)
                continue;
            life = std::max(life, definition->emitterLife);
            ParticleSystem* system = manager ? manager->StartSystem(definition) : nullptr;
            if (!system)
                continue;
            system->matrix = frame;
            if (attached) {
                system->offset = offset;
                system->emitterVelocity = velocity;
            }
            slot.systems[i] = system;
            slot.definitions[i] = definition;
        }
    }

    const Vec3 position = PositionOf(frame);
    const size_t sounds =
        std::min(effect->soundEffects.size(), static_cast<size_t>(EffectSlot::kMaxChannels));
    slot.channelCount = static_cast<int>(sounds);
    for (size_t i = 0; i < sounds && g_soundManager; ++i) {
        SoundEffectType* type = effect->soundEffects[i];
        const SoundRange* range = nullptr;
        SoundResource* sound = nullptr;
        PickSound(type, position, range, sound);
        if (!sound)
            continue;
        SoundChannel* channel = g_soundManager->PlaySound(sound, true, true);
        if (!channel)
            continue;
        StartChannel(channel, type, *range, position);
        if (type->dieWithParticleEffect && life != 0)
            channel->SetLifetime(life, life * type->fadePercent);
        channel->Start();
        slot.channels[i].Take(channel);
    }

    if (effect->chunkExplosion && g_bulletManager)
        g_bulletManager->ExplodeChunks(effect->chunkExplosion, position, velocity, false, false);
    StartRipple(effect->rippleEffect, position);
    return slot.handle;
}

int EffectManager::StartEffectOnNode(EffectType* effect, const Vec3& velocity, ModelInstance* instance,
                                     int node, const Vec3& offset) {
    // FindNode's -1 (or any index outside the instance) would follow the identity: the world origin.
    if (!effect || !instance || node < 0 || node >= instance->GetNodeCount())
        return 0;
    const int index = FindFreeSlot();
    if (index < 0)
        return 0;
    Matrix frame;
    instance->GetNodeWorldMatrix(node, frame);
    return StartInSlot(index, effect, frame, velocity, true, instance, node, offset);
}

int EffectManager::StartEffectAt(EffectType* effect, const Matrix& matrix) {
    if (!effect)
        return 0;
    const int index = FindFreeSlot();
    if (index < 0)
        return 0;
    return StartInSlot(index, effect, matrix, {0, 0, 0}, false, nullptr, -1, {0, 0, 0});
}

void EffectManager::MoveEffect(int handle, const Matrix& matrix, const Vec3& velocity) {
    const int index = FindSlot(handle);
    if (index < 0)
        return;
    EffectSlot& slot = m_slots[index];
    for (int i = 0; i < slot.systemCount; ++i)
        if (StillRunning(slot.systems[i], slot.definitions[i]))
            slot.systems[i]->matrix = matrix;
    const Vec3 position = PositionOf(matrix);
    for (int i = 0; i < slot.channelCount; ++i)
        if (slot.channels[i].IsSounding())
            slot.channels[i].channel->SetPosition(position, velocity);
}

void EffectManager::StopEffect(int handle) {
    const int index = FindSlot(handle);
    if (index >= 0)
        StopSlot(index);
}

void EffectManager::StopSlot(int index) {
    if (index < 0 || index >= kEffectSlots || m_slots[index].handle == 0)
        return;
    EffectSlot& slot = m_slots[index];
    ParticleManager* manager = Particles();
    for (int i = 0; i < slot.systemCount; ++i)
        if (manager && StillRunning(slot.systems[i], slot.definitions[i]))
            manager->EndSystem(slot.systems[i]);
    for (int i = 0; i < slot.channelCount; ++i)
        if (slot.channels[i].IsSounding())
            slot.channels[i].channel->Release();
    slot = EffectSlot();
}

void EffectManager::StopAll() {
    for (int i = 0; i < kEffectSlots; ++i)
        StopSlot(i);
    for (CreakSlot& creak : m_creaks) {
        if (creak.active && creak.bubbling.IsSounding())
            creak.bubbling.channel->Release();
        creak = CreakSlot();
    }
    for (RippleSlot& ripple : m_ripples) {
        ReturnRippleItem(ripple);
        ripple.active = false;
    }
}

void EffectManager::LoadAmbientSounds() {
    if (m_ambient)
        m_ambient->Load();
}

void EffectManager::UnloadAmbientSounds() {
    if (m_ambient)
        m_ambient->Unload();
}

void EffectManager::UpdateSlots() {
    for (int index = 0; index < kEffectSlots; ++index) {
        EffectSlot& slot = m_slots[index];
        if (slot.handle == 0)
            continue;
        Matrix world;
        if (slot.attached) {
            ModelInstance* instance = slot.instance;
            const bool present =
                instance && (instance->IsNodeAttached(slot.node) || instance->IsNodeVisible(slot.node)) &&
                instance->IsActive();
            if (!present) {
                StopSlot(index);
                continue;
            }
            instance->GetNodeWorldMatrix(slot.node, world);
        }
        bool running = false;
        for (int i = 0; i < slot.systemCount; ++i) {
            if (!slot.systems[i])
                continue;
            if (!StillRunning(slot.systems[i], slot.definitions[i])) {
                slot.systems[i] = nullptr;
                slot.definitions[i] = nullptr;
                continue;
            }
            if (slot.attached)
                slot.systems[i]->matrix = world;
            running = true;
        }
        const Vec3 position = PositionOf(world);
        for (int i = 0; i < slot.channelCount; ++i) {
            HeldChannel& held = slot.channels[i];
            if (!held.channel)
                continue;
            if (!held.IsSounding()) {
                held.Clear();
                continue;
            }
            if (slot.attached)
                held.channel->SetPosition(position, {0, 0, 0});
            running = true;
        }
        if (!running)
            slot = EffectSlot();
    }
}

void EffectManager::Update(float dt) {
    if (m_ambient)
        UpdateAmbient(dt);
    UpdateSlots();
    UpdateCreaks(dt);
    UpdateRipples(dt);
    SceneNode::Update(dt);
}
