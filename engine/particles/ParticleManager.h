// ParticleManager: smoke, fire, spray, explosions and the like. It reads the particle system definitions
// from particle.dat once, hands out running systems (emitters) from 512 slots, and every frame emits, moves
// and ages the particles of a fixed pool of 512 (at most g_maxParticles live at once), showing each live
// particle as a camera-facing sprite item of the draw list. A child of the engine, made by Engine::Init;
// the definitions live until it is destroyed. Emission slows with distance from the camera and outside
// its view.
#pragma once

#include "engine/core/SceneNode.h"
#include "engine/particles/ParticleSystemDef.h"
#include "platform/math/MathTypes.h"

#include <memory>
#include <vector>

struct RenderItem;
class ModelInstance;

// One running system. Users write the emitter matrix (and, on a model node, the emitter offset) of the
// slot they were given.
struct ParticleSystem {
    ParticleSystemDef* definition = nullptr;
    uint8_t active = 0;
    float emission = 0;  // seconds until the next particle is due; negative = overdue
    float delayLeft = 0; // start delay still to wait
    float age = 0;       // 0 at start, 1 at the end of the emitter life
    float ageRate = 0;   // 1 / emitter life, 0 for an endless emitter
    platform::Matrix previousMatrix;
    platform::Vec3 emitterVelocity; // units per second
    uint8_t ending = 0;
    platform::Matrix matrix; // world transform of the emitter
    platform::Vec3 offset;   // a point in the emitter's frame
};

struct Particle {
    RenderItem* item = nullptr;
    ParticleSystemDef* definition = nullptr;
    float age = 0; // 0 at birth, 1 at death
    float ageRate = 0;
    platform::Vec3 position;
    platform::Vec3 velocity;
    float size = 0;                 // edge of the quad in world units
    float rotation = 0;             // degrees
    float random1 = 0, random2 = 0; // in [-1, 1], drawn at birth
    uint8_t alignToMotion = 0;
};

class ParticleManager : public SceneNode {
public:
    static constexpr int kMaxSystems = 512;
    static constexpr int kMaxParticles = 512;

    ParticleManager();
    // Returns the draw items of the live particles and releases the textures.
    ~ParticleManager() override;

    // Clears the slots and the particle records.
    void Init();
    // Reads the definitions (a missing file or an unknown magic quietly leaves none; a malformed record
    // ends the reading with one log line, keeping the definitions before it) and, after a complete read,
    // binds their textures. True when the file was read completely.
    bool LoadDefinitions(const char* fileName);
    // The textures of every definition, loaded through the engine's texture manager (scaling down allowed).
    void BindTextures();
    // A new empty definition at the head of the list.
    ParticleSystemDef* NewDefinition();
    // The most recently read definition of that name (without regard to case), or null.
    ParticleSystemDef* FindDefinition(const char* name) const;

    // The first free slot, cleared, running the definition; null when all 512 are busy or def is null.
    ParticleSystem* StartSystem(ParticleSystemDef* definition);
    // Clears the slot and marks it ending; it is freed at the next update. Its particles live on.
    void EndSystem(ParticleSystem* system);
    void EndAllSystems();
    // Ends every system and removes every particle (a mission was cancelled).
    void StopAll();

    // For every running system whose definition names a node: the emitter matrix becomes the world matrix
    // of the instance's first node whose name begins with that name (node 0 when there is none).
    void UpdateNodeAttachments(ModelInstance* instance);

    // Emits, moves and ages everything by the game time dt, then counts the live particles.
    void Update(float dt) override;
    // Particles are drawn by the draw list's sprite batches; nothing is drawn here.
    int Render(RenderItem* item) override;

    int GetLiveCount() const { return m_liveCount; }
    const Particle& GetParticle(int index) const { return m_particles[index]; }
    ParticleSystem& GetSystem(int index) { return m_systems[index]; }
    const std::vector<std::unique_ptr<ParticleSystemDef>>& GetDefinitions() const { return m_definitions; }

    // The texture rectangle of frame n of a definition with frameCount frames on a 256 x 256 texture: a
    // one-texel inset cell of the grid, left to right then top to bottom (n is clamped into the grid).
    static void FrameRectangle(int frameCount, float frame, float& u0, float& v0, float& u1, float& v1);

private:
    // The system part of the update for one slot.
    void UpdateSystem(ParticleSystem& system, float dt);
    // One emission of the system (the place between the last and the current emitter transform is h).
    void Emit(ParticleSystem& system, float previousAge, float h);
    // Frees a record for a new particle when the pool is full; false when none could be freed.
    bool MakeRoom();
    void RemoveParticle(int index);
    // The distance factor of emission for an emitter at p.
    float DistanceFactor(const platform::Vec3& p) const;

    ParticleSystem m_systems[kMaxSystems];
    Particle m_particles[kMaxParticles];
    int m_liveCount = 0;
    // Head first: the most recently read definition comes first.
    std::vector<std::unique_ptr<ParticleSystemDef>> m_definitions;
};
