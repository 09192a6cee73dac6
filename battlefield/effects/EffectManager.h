// EffectManager: plays the effect definitions. Other parts start an EffectType once at a point (an impact,
// an explosion), attach one to a node of a model instance (smoke from a hit airplane, a sinking ship's
// fire), or start one at a matrix and move it themselves (a projectile's trail). An effect runs its
// particle systems through the engine's particle manager, its sounds as 3D channels of the sound manager,
// throws the pieces of its chunk explosion through the bullet manager, and may leave a ripple on the water,
// which the manager draws itself. It also plays single sound effects for anyone (a distance band and a
// weighted file), the creaking of sinking ships, the islands' breaking waves and the coast's ambient sounds
// while a mission runs.
//
// Running effects live in 128 slots and are named by handles (0 is no effect); a one-shot effect takes
// no slot. Sound channels are kept with the generation they had when taken: a channel whose generation
// changed (released, freed, reused) counts as ended.
//
// A child of the game object, made and initialised by Game::Init outside the viewer; g_effectManager is
// set while it lives.
#pragma once

#include "engine/core/SceneNode.h"
#include "engine/sound/Sound.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <cstdint>
#include <memory>

class AmbientSoundsType;
class BubblySoundEffectType;
class EffectType;
class MissionLink;
class ModelInstance;
class ParticleEffectType;
class RippleEffectType;
class SoundChannel;
class SoundEffectType;
class SoundResource;
class TypeDatabase;
struct ParticleSystem;
struct ParticleSystemDef;
struct RenderItem;
struct SoundRange;

// A sound channel as a holder keeps it: the channel and the generation it had when taken.
struct HeldChannel {
    SoundChannel* channel = nullptr;
    uint32_t generation = 0;

    // Still the sound that was started: same generation, holding its resource, no release asked for.
    bool IsSounding() const;
    void Take(SoundChannel* taken);
    void Clear() { *this = HeldChannel(); }
    // Gives the channel back while it is still this holder's (same generation), and forgets it either way:
    // nothing touches a channel that may be another sound's by now.
    void Release();
};

// A unit's engine channel (looping, 3D, not started) for an engine-flagged sound picked at the point: the
// sound type's doppler flag, the picked range's distances, volumes and pitches, and its fade and pitch over
// the unit's full speed. Empty without the effect or sound manager or when nothing was picked.
HeldChannel TakeEngineChannel(SoundEffectType* sound, const platform::Vec3& pickPoint, float fullSpeed);

struct EffectSlot {
    static constexpr int kMaxSystems = 32;
    static constexpr int kMaxChannels = 16;

    // 0 while the slot is free.
    int handle = 0;
    EffectType* effect = nullptr;
    // The running systems, in the order of the particle effect's list; null when not started or ended.
    ParticleSystem* systems[kMaxSystems] = {};
    // The definition each system was started with, to tell a slot reused by someone else.
    ParticleSystemDef* definitions[kMaxSystems] = {};
    HeldChannel channels[kMaxChannels];
    // How many entries of systems and channels the effect uses; the rest stay empty.
    int systemCount = 0;
    int channelCount = 0;
    bool attached = false;
    ModelInstance* instance = nullptr;
    int node = -1;
};

struct CreakSlot {
    bool active = false;
    BubblySoundEffectType* type = nullptr;
    HeldChannel bubbling;
    // Seconds.
    float timeToCreak = 0;
};

struct RippleSlot {
    bool active = false;
    RippleEffectType* type = nullptr;
    platform::Vec3 position;
    // Half the side of the ring's square.
    float size = 0;
    // Size units per second.
    float expandRate = 0;
    // Seconds.
    float lifeLeft = 0;
    float fadeTime = 0;
    RenderItem* item = nullptr;
};

class EffectManager : public SceneNode {
public:
    static constexpr int kEffectSlots = 128;
    static constexpr int kCreakSlots = 16;
    static constexpr int kRippleSlots = 64;
    // The ripple's square is lifted this far towards the camera, over the sea's own surface.
    static constexpr float kRippleLift = 18.0f;
    // Bytes of one ripple vertex: position, diffuse colour, one texture coordinate pair.
    static constexpr int kRippleVertexBytes = 24;

    // Next handle 1, all slots free, no buffers, no ambient record. Sets g_effectManager.
    EffectManager();
    // Returns the draw items of live ripples, releases the ripple buffers and stops the ambient loops.
    // Clears g_effectManager.
    ~EffectManager() override;

    // Reads the setting Gore, frees every slot, makes the ripple buffers, finds the ambient record (a
    // second one is a data error; the later wins) and prepares its streamed day and night loops. True.
    bool Init(TypeDatabase& database);
    // The ambient sounds by mission state and time of day (g_sky; no sky is day), then the effect slots, the
    // creaks and the ripples; then the children.
    void Update(float dt) override;
    // Draws one ripple's item; returns the primitives drawn.
    int Render(RenderItem* item) override;

    // The mission the ambient sounds and the wave sound ask whether it is running; null for none (then no
    // mission runs).
    void SetMissionLink(MissionLink* mission) { m_mission = mission; }
    // The first link the game must hand over and has not (its name), null when every one is set.
    const char* MissingLink() const { return m_mission ? nullptr : "mission link"; }

    // The first free slot, or -1.
    int FindFreeSlot() const;
    // The slot of a handle that is not 0, or -1.
    int FindSlot(int handle) const;
    // The current next handle, which then moves on (never to 0).
    int NextHandle();

    // The band of the type nearest to the position's distance from the listener, and a choice of it by
    // weight. sound is null when no choice was taken (a silent share of the weights, busy copies of a
    // don't-duplicate sound, a choice that is not loaded). range is null only for a null type.
    void PickSound(SoundEffectType* type, const platform::Vec3& position, const SoundRange*& range,
                   SoundResource*& sound);
    // Starts one sound of the type at the position ((0, 0, 0) is the listener's). A lifetime of 0 is
    // unlimited; otherwise the sound fades out over its last fadeTime seconds. Null when the type is null,
    // no sound was picked or no channel was free.
    SoundChannel* PlaySound(SoundEffectType* type, const platform::Vec3& position, float lifetime,
                            float fadeTime);
    // The ambient record's wave sound at the position, while a mission runs.
    void PlayWaveSound(const platform::Vec3& position);
    // The bubbling of a sinking ship for lifetime seconds, with creaks while it lasts.
    void PlayCreak(BubblySoundEffectType* type, const platform::Vec3& position, float lifetime);
    void StartRipple(RippleEffectType* type, const platform::Vec3& position);
    // Starts the particle effect's systems at the position; returns the largest emitter life of the
    // systems (0 for none, negative lives counting as 0).
    float StartParticleSystems(ParticleEffectType* particles, const platform::Vec3& position);

    // A one-shot effect at a point. Its systems and sounds end by themselves; it has no handle. Its chunk
    // explosion's pieces are thrown from the point with the velocity through g_bulletManager (enemy side, not
    // remote), also with the gore setting off.
    void TriggerEffect(EffectType* effect, const platform::Vec3& position, const platform::Vec3& velocity);
    // An effect that follows a node of an instance, its systems emitting from offset (a point in the
    // node's frame) with the velocity. 0 when the effect is null, the node is not one of the instance's,
    // or no slot is free.
    int StartEffectOnNode(EffectType* effect, const platform::Vec3& velocity, ModelInstance* instance,
                          int node, const platform::Vec3& offset);
    // An effect at a matrix that the caller moves with MoveEffect. 0 when the effect is null or no slot is
    // free. Here and on a node, a chunk explosion is thrown from the frame's position as in TriggerEffect
    // (without velocity at a matrix).
    int StartEffectAt(EffectType* effect, const platform::Matrix& matrix);
    // A handle of 0 or of a freed slot is ignored.
    void MoveEffect(int handle, const platform::Matrix& matrix, const platform::Vec3& velocity);
    void StopEffect(int handle);
    // Ends the slot's systems, releases its sounding channels and frees it.
    void StopSlot(int index);
    // Every slot, creak and ripple (a mission is cancelled).
    void StopAll();

    // Load and Unload of the ambient record (its linked sound effects); nothing without one.
    void LoadAmbientSounds();
    void UnloadAmbientSounds();

    const EffectSlot& GetSlot(int index) const { return m_slots[index]; }
    const CreakSlot& GetCreakSlot(int index) const { return m_creaks[index]; }
    const RippleSlot& GetRippleSlot(int index) const { return m_ripples[index]; }
    AmbientSoundsType* GetAmbient() const { return m_ambient; }
    Sound& GetDayLoop() { return m_dayLoop; }
    Sound& GetNightLoop() { return m_nightLoop; }
    float GetSeagullTimer() const { return m_seagullTimer; }
    float GetWindTimer() const { return m_windTimer; }
    bool HasRippleBuffers() const { return m_rippleVertices && m_rippleIndices; }

private:
    // Starts a slot's common part at the frame; returns the handle.
    int StartInSlot(int index, EffectType* effect, const platform::Matrix& frame,
                    const platform::Vec3& velocity, bool attached, ModelInstance* instance, int node,
                    const platform::Vec3& offset);
    // Sets up and starts a channel for a picked sound as PlaySound does.
    void StartChannel(SoundChannel* channel, SoundEffectType* type, const SoundRange& range,
                      const platform::Vec3& position);
    bool IsMissionRunning() const;
    void UpdateAmbient(float dt);
    void UpdateSlots();
    void UpdateCreaks(float dt);
    void UpdateRipples(float dt);
    // The ripple index buffer and, when it was made, the vertex buffer; the indices are written once.
    void CreateRippleBuffers();
    void ReturnRippleItem(RippleSlot& ripple);
    platform::Vec3 ListenerPosition() const;

    int m_nextHandle = 1;
    EffectSlot m_slots[kEffectSlots];
    CreakSlot m_creaks[kCreakSlots];
    RippleSlot m_ripples[kRippleSlots];
    std::unique_ptr<platform::VertexBuffer> m_rippleVertices;
    std::unique_ptr<platform::IndexBuffer> m_rippleIndices;
    AmbientSoundsType* m_ambient = nullptr;
    Sound m_dayLoop;
    Sound m_nightLoop;
    float m_seagullTimer = 0;
    float m_windTimer = 0;
    MissionLink* m_mission = nullptr;
};

// The gore setting: 0 keeps blood particles off. Read from "Gore" by EffectManager::Init.
extern uint8_t g_gore;

// The one effect manager; null before it is made and after it is deleted.
extern EffectManager* g_effectManager;
