// ParticleManager: definitions, emitters and the particle pool.
#include "engine/particles/ParticleManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProfileCounter.h"
#include "engine/core/SettingsTable.h"
#include "engine/diag/CheckedMath.h"
#include "engine/math/GameRandom.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/particles/ParticleDefinitionFile.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderItem.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/math/VectorMath.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

using platform::Vec3;

namespace {

constexpr float kDegrees = 0.017453292f;

// A float truncated to an int, with values beyond the int range (or NaN) held at the range's ends.
int TruncateToInt(float v) {
    if (!(v > -2147483520.0f)) {
        return v != v ? 0 : -2147483647;
    }
    if (v >= 2147483520.0f) {
        return 2147483647;
    }
    return static_cast<int>(v);
}

int LiveLimit() {
    return std::clamp(g_maxParticles, 0, ParticleManager::kMaxParticles);
}

void ApplyDrag(float& v, float drag, float dt) {
    if (v > 0) {
        v = std::max(0.0f, v - dt * drag);
    } else if (v < 0) {
        v = std::min(0.0f, v + dt * drag);
    }
}

} // namespace

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager() {
    StopAll();
    for (auto& def : m_definitions) {
        if (def->texture) {
            def->texture->Release();
            def->texture = nullptr;
        }
    }
}

void ParticleManager::Init() {
    for (ParticleSystem& s : m_systems) {
        s = ParticleSystem{};
    }
    for (Particle& p : m_particles) {
        p = Particle{};
    }
    m_liveCount = 0;
}

bool ParticleManager::LoadDefinitions(const char* fileName) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(fileName, bytes)) {
        return false;
    }
    ParticleFileResult result = ReadParticleDefinitions(bytes.data(), bytes.size(), fileName);
    if (!result.knownMagic) {
        return false;
    }
    for (auto& def : result.definitions) {
        m_definitions.insert(m_definitions.begin(), std::move(def));
    }
    if (!result.complete) {
        Log("%s", result.error.c_str());
        return false;
    }
    BindTextures();
    return true;
}

void ParticleManager::BindTextures() {
    TextureManager* textures = g_engine ? g_engine->GetTextureManager() : nullptr;
    for (auto& def : m_definitions) {
        if (def->texture) {
            def->texture->Release();
            def->texture = nullptr;
        }
        if (textures && !def->textureName.empty()) {
            def->texture = textures->LoadTexture(def->textureName.c_str(), false);
        }
    }
}

ParticleSystemDef* ParticleManager::NewDefinition() {
    m_definitions.insert(m_definitions.begin(), std::make_unique<ParticleSystemDef>());
    return m_definitions.front().get();
}

ParticleSystemDef* ParticleManager::FindDefinition(const char* name) const {
    if (!name) {
        return nullptr;
    }
    for (const auto& def : m_definitions) {
        if (strcasecmp(def->name.c_str(), name) == 0) {
            return def.get();
        }
    }
    return nullptr;
}

ParticleSystem* ParticleManager::StartSystem(ParticleSystemDef* definition) {
    if (!definition) {
        return nullptr;
    }
    for (ParticleSystem& s : m_systems) {
        if (!s.active) {
            s = ParticleSystem{};
            s.definition = definition;
            s.active = 1;
            s.delayLeft = definition->startDelay;
            s.ageRate = definition->emitterLife > 0 ? 1.0f / definition->emitterLife : 0.0f;
            return &s;
        }
    }
    return nullptr;
}

void ParticleManager::EndSystem(ParticleSystem* system) {
    if (!system) {
        return;
    }
    *system = ParticleSystem{};
    system->active = 1;
    system->ending = 1;
}

void ParticleManager::EndAllSystems() {
    for (ParticleSystem& s : m_systems) {
        if (s.active) {
            EndSystem(&s);
        }
    }
}

void ParticleManager::StopAll() {
    EndAllSystems();
    for (int i = 0; i < m_liveCount; ++i) {
        if (m_particles[i].item && g_engine) {
            g_engine->RemoveRenderItem(m_particles[i].item);
        }
    }
    for (Particle& p : m_particles) {
        p = Particle{};
    }
    m_liveCount = 0;
}

void ParticleManager::UpdateNodeAttachments(ModelInstance* instance) {
    Model* model = instance ? instance->GetModel() : nullptr;
    if (!model) {
        return;
    }
    for (ParticleSystem& s : m_systems) {
        if (!s.active || s.ending || !s.definition || s.definition->nodeName.empty()) {
            continue;
        }
        int node = model->FindNode(s.definition->nodeName.c_str(), -1, false);
        instance->GetNodeWorldMatrix(node < 0 ? 0 : node, s.matrix);
    }
}

int ParticleManager::Render(RenderItem*) {
    return 0;
}

float ParticleManager::DistanceFactor(const Vec3& p) const {
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    if (!camera) {
        return 1.0f;
    }
    if (!camera->IsSphereVisible(p, 0)) {
        return 0.15f;
    }
    return std::clamp(1.0f - platform::Length(camera->GetEye() - p) * 0.000025f, 0.5f, 1.0f);
}

void ParticleManager::RemoveParticle(int index) {
    Particle& p = m_particles[index];
    if (p.item && g_engine) {
        g_engine->RemoveRenderItem(p.item);
    }
    --m_liveCount;
    p = m_particles[m_liveCount];
    m_particles[m_liveCount] = Particle{};
}

bool ParticleManager::MakeRoom() {
    for (int i = 0; i < m_liveCount; ++i) {
        const Particle& p = m_particles[i];
        if (p.item && !p.item->visible && p.age > 0) {
            RemoveParticle(i);
            return true;
        }
    }
    int oldest = -1;
    float oldestSeconds = 0;
    for (int i = 0; i < m_liveCount; ++i) {
        const Particle& p = m_particles[i];
        float seconds = p.age / (p.ageRate == 0 ? 1.0f : p.ageRate);
        if (oldest < 0 || seconds > oldestSeconds) {
            oldest = i;
            oldestSeconds = seconds;
        }
    }
    if (oldest < 0) {
        return false;
    }
    RemoveParticle(oldest);
    return true;
}

void ParticleManager::Emit(ParticleSystem& s, float previousAge, float h) {
    const ParticleSystemDef& def = *s.definition;
    auto curve = [&](int index) { return def.curves[index].Evaluate(s.age); };
    if (m_liveCount >= LiveLimit() && !MakeRoom()) {
        return;
    }
    if (m_liveCount >= kMaxParticles) {
        return;
    }
    Particle& p = m_particles[m_liveCount];
    p = Particle{};
    p.definition = s.definition;
    if (g_engine) {
        p.item = g_engine->AddRenderItem(this);
        p.item->mode = kRenderSprite;
        p.item->texture = def.texture;
    }
    Vec3 start = s.offset;
    float radius = curve(kCurveDiscRadius);
    if (radius > 0 && std::isfinite(radius)) {
        float a, b;
        do {
            a = Uniform(-radius, radius);
            b = Uniform(-radius, radius);
        } while (a * a + b * b > radius * radius);
        start += Vec3{a, b, 0};
    }
    if (std::fabs(previousAge) >= 0.00001f) {
        Vec3 a = platform::TransformPoint(start, s.previousMatrix);
        Vec3 b = platform::TransformPoint(start, s.matrix);
        p.position = a + (b - a) * h;
    } else {
        p.position = platform::TransformPoint(start, s.matrix);
    }
    p.random1 = 2 * Random01() - 1;
    p.random2 = 2 * Random01() - 1;
    float rotationSpread = curve(kCurveRotationSpread);
    p.rotation = Uniform(-rotationSpread, rotationSpread);
    p.alignToMotion = std::fabs(def.curves[kCurveAlign].Evaluate(0)) >= 0.00001f;
    float speed = curve(kCurveSpeed), speedSpread = curve(kCurveSpeedSpread);
    float v = Uniform(speed - speedSpread, speed + speedSpread);
    Vec3 direction{0, 0, v};
    float tiltX = curve(kCurveTiltX);
    if (tiltX > 0) {
        float a1 = Uniform(-tiltX, tiltX) * kDegrees;
        direction = {0, v * std::sin(a1), v * std::cos(a1)};
    }
    float tiltY = curve(kCurveTiltY);
    if (tiltY > 0) {
        float a2 = Uniform(-tiltY, tiltY) * kDegrees;
        float z = direction.z;
        direction.x = -z * std::sin(a2);
        direction.z = z * std::cos(a2);
    }
    p.velocity = s.emitterVelocity * curve(kCurveInherit) + direction;
    float life = curve(kCurveLife), lifeSpread = curve(kCurveLifeSpread);
    if (lifeSpread > 0) {
        life = Uniform(std::max(life - lifeSpread, 0.0f), life + lifeSpread);
    }
    p.age = 0;
    // A life of 0 (or a negative one from a bad file) lasts one second.
    p.ageRate = life > 0 ? 1.0f / life : 1.0f;
    ++m_liveCount;
}

void ParticleManager::UpdateSystem(ParticleSystem& s, float dt) {
    if (s.delayLeft > 0) {
        s.delayLeft = std::max(0.0f, s.delayLeft - dt);
    }
    if (!s.active || s.delayLeft > 0) {
        return;
    }
    if (s.ending) {
        s.active = 0;
        s.ending = 0;
        return;
    }
    float previousAge = s.age;
    s.age += dt * s.ageRate;
    if (s.age - 1 > 0.00001f) {
        if (std::fabs(previousAge) >= 0.00001f) {
            EndSystem(&s);
            return;
        }
        s.age = 1;
    }
    if (std::fabs(previousAge) >= 0.00001f) {
        const float(*m)[4] = s.matrix.m;
        const float(*q)[4] = s.previousMatrix.m;
        Vec3 moved{m[3][0] - q[3][0], m[3][1] - q[3][1], m[3][2] - q[3][2]};
        s.emitterVelocity = dt > 0.00001f ? moved / dt : Vec3{};
    }
    float f = DistanceFactor(platform::TransformPoint(s.offset, s.matrix));
    const ParticleSystemDef& def = *s.definition;
    float rate = def.curves[kCurveRate].Evaluate(s.age);
    float spread = def.curves[kCurveRateSpread].Evaluate(s.age);
    if (rate > 0) {
        s.emission -= dt;
        // However large the rate, one update emits at most a full pool; the rest of the debt is dropped.
        int emissions = 0;
        const int limit = std::max(1, LiveLimit());
        while (s.emission < 0) {
            if (emissions == limit) {
                s.emission = 0;
                break;
            }
            ++emissions;
            float h = Random01();
            float interval;
            if (spread > 0) {
                float lo = f * std::max(rate - spread, 0.001f);
                float hi = f * (rate + spread);
                if (!(lo > 0) || !(hi > 0)) {
                    interval = 1;
                } else if (lo == hi) {
                    interval = 1 / lo;
                } else {
                    interval = 1 / Uniform(lo, hi);
                }
            } else {
                float product = f * rate;
                interval = product == 0 ? 1 : 1 / product;
            }
            s.emission += interval;
            Emit(s, previousAge, h);
        }
    }
    s.previousMatrix = s.matrix;
}

void ParticleManager::FrameRectangle(int frameCount, float frame, float& u0, float& v0, float& u1,
                                     float& v1) {
    int columns = frameCount == 64 ? 8 : frameCount == 16 ? 4 : frameCount == 4 ? 2 : 1;
    int cell = 256 / columns;
    int n = std::clamp(TruncateToInt(frame), 0, columns * columns - 1);
    int row = n / columns, column = n % columns;
    u0 = static_cast<float>(column * cell + 1) / 256.0f;
    v0 = static_cast<float>(row * cell + 1) / 256.0f;
    u1 = static_cast<float>((column + 1) * cell - 1) / 256.0f;
    v1 = static_cast<float>((row + 1) * cell - 1) / 256.0f;
}

void ParticleManager::Update(float dt) {
    for (ParticleSystem& s : m_systems) {
        UpdateSystem(s, dt);
    }
    Camera* camera = g_engine ? g_engine->GetCamera() : nullptr;
    float ratio =
        g_screenHeight == 0 ? 0.0f : static_cast<float>(g_screenWidth) / static_cast<float>(g_screenHeight);
    int i = 0;
    while (i < m_liveCount) {
        Particle& p = m_particles[i];
        const ParticleSystemDef& def = *p.definition;
        auto curve = [&](int index) { return def.curves[index].Evaluate(p.age); };
        p.velocity.z -= dt * curve(kCurveGravity);
        float dragX = curve(kCurveDragX), dragY = curve(kCurveDragY), dragZ = curve(kCurveDragZ);
        if (dragX > 0) {
            ApplyDrag(p.velocity.x, dragX, dt);
        }
        if (dragY != 0) {
            ApplyDrag(p.velocity.y, dragY, dt);
        }
        if (dragZ != 0) {
            ApplyDrag(p.velocity.z, dragZ, dt);
        }
        p.position += p.velocity * dt;
        if (!p.alignToMotion) {
            p.rotation += dt * (curve(kCurveSpin) + curve(kCurveSpinSpread) * p.random2);
        } else if (camera) {
            Vec3 a = camera->WorldToClip(p.position);
            Vec3 b = camera->WorldToClip(p.position + p.velocity);
            p.rotation = CheckedAtan2((b.x - a.x) * ratio, b.y - a.y) / kDegrees;
        }
        p.age += dt * p.ageRate;
        if (p.age > 1) {
            RemoveParticle(i);
            continue;
        }
        p.size = std::max(0.0f, curve(kCurveSize) + curve(kCurveSizeSpread) * p.random1);
        if (RenderItem* item = p.item) {
            auto channel = [](float v) { return static_cast<uint32_t>(TruncateToInt(v)) & 0xFF; };
            item->position = p.position;
            item->size = p.size;
            item->rotation = p.rotation * kDegrees;
            item->colour = channel(curve(kCurveAlpha) * 255) << 24 | channel(curve(kCurveRed)) << 16 |
                           channel(curve(kCurveGreen)) << 8 | channel(curve(kCurveBlue));
            FrameRectangle(def.frameCount, curve(kCurveFrame), item->u0, item->v0, item->u1, item->v1);
            item->cullType = kCullSphere;
            item->radius = p.size * 1.4142f;
            item->additive = def.additive;
            item->texture = def.texture;
        }
        ++i;
    }
    g_particleCounter += static_cast<float>(m_liveCount);
}
