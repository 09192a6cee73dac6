// The engine of a peer program whose units show models and play sounds (tests/netpeer): the null sound
// device, the recording device on the real clock (not recording), the engine with texture, particle (from
// "particle.dat" of the working folder), sound and model managers, and the network session, its first
// child. The program adds its managers after them; they and the definitions go before this does.
#pragma once

#include "engine/net/NetSession.h"
#include "tests/support/EffectsTestFixture.h"
#include "tests/support/ScopedRecordingDevice.h"

#include <memory>

class PeerEngine {
public:
    PeerEngine() {
        platform::headless::UseNullSound({22050, "", false});
        InitSound();
        m_device = std::make_unique<ScopedRecordingDevice>(640, 480, DeviceGlobals::Clock::Real);
        (*m_device)->SetRecording(false);
        g_engine = &engine;
        session = new NetSession;
        engine.AddChild(session);
        auto* textures = new TextureManager(m_device->get());
        auto* particles = new ParticleManager;
        particles->Init();
        particles->LoadDefinitions("particle.dat");
        auto* sound = new SoundManager;
        auto* models = new ModelCache;
        for (SceneNode* node : {static_cast<SceneNode*>(textures), static_cast<SceneNode*>(particles),
                                static_cast<SceneNode*>(sound), static_cast<SceneNode*>(models)})
            engine.AddChild(node);
        engine.SetManagers(textures, particles, sound, models);
    }
    ~PeerEngine() {
        engine.DeleteChildren();
        engine.SetManagers(nullptr, nullptr, nullptr);
        g_engine = nullptr;
        m_device.reset();
        CleanupSound();
    }
    PeerEngine(const PeerEngine&) = delete;
    PeerEngine& operator=(const PeerEngine&) = delete;

    EffectsTestEngine engine;
    NetSession* session = nullptr;

private:
    std::unique_ptr<ScopedRecordingDevice> m_device;
};
