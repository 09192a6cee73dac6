// The engine of a peer program whose units show models and play sounds (tests/netpeer): the null sound
// device, the recording device on the real clock (not recording), the engine with texture, particle (from
// "particle.dat" of the working folder), sound and model managers, and the network session, its first
// child. The program adds its managers after them; they and the definitions go before this does.
#pragma once

#include "engine/net/NetSession.h"
#include "tests/support/battlefield/BattlefieldFakes.h"
#include "tests/support/battlefield/EffectsTestFixture.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/process/PeerProcess.h"

#include <cstddef>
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

// The recording player and mission links of a peer battlefield, reporting what they were told since the
// last look: "credit <killer id>" for each kill credited, "counted <type name> <credited>" for each loss the
// mission counts.
struct PeerLinks {
    void Report() {
        for (; m_credits < players.credits.size(); ++m_credits)
            PeerSay("credit %u", players.credits[m_credits].killerId);
        for (; m_killed < mission.killed.size(); ++m_killed) {
            const RecordingMissionLink::Killed& killed = mission.killed[m_killed];
            PeerSay("counted %s %d", killed.definition ? killed.definition->GetName().c_str() : "none",
                    killed.killedByPlayer ? 1 : 0);
        }
    }
    RecordingPlayerLink players;
    RecordingMissionLink mission;

private:
    size_t m_credits = 0;
    size_t m_killed = 0;
};

// Reports the session's status whenever it changed: "status <code> <text>".
class PeerStatus {
public:
    void Report(NetSession& session) {
        const ErrorResult status = session.GetStatus();
        if (status.code == m_last.code && status.text == m_last.text)
            return;
        PeerSay("status %d %s", status.code, status.text.c_str());
        m_last = status;
    }

private:
    ErrorResult m_last;
};
