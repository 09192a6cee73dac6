// bullet_peer: one network session with a bullet manager in a process of its own, driven by commands on
// standard input and reporting on standard output, one line each. The bullet network tests run two of
// these on 127.0.0.1: a shot fired on one flies as a remote copy on the other.
//
// Its first argument is the working folder, where "load" reads the definitions ("*.ini").
// Commands: "name <text>", "host tcp <port>", "join tcp <address> <port>", "load", "fire <record name>|x y z|
// vx vy vz" (a shot of the player's side), "quit".
// Reports: "result <code> <text>", "created <id> <local> <host>", "loaded <records>", "fired <0|1>",
// "shot <slot> <remote> <x> <y> <z> <vx> <vy> <vz>" when a slot starts a projectile, "hit <remote>" when the
// target's wall at y = 1000 is crossed, "applied" when that hit applies its damage (never for a remote
// copy), "ended <slot>" when a slot ends.
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletTarget.h"
#include "battlefield/bullets/BulletType.h"
#include "engine/core/MemoryManager.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "platform/enet/EnetPeerSession.h"
#include "tests/support/process/PeerProcess.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

bool SessionIsSinglePlayer() {
    return !g_netSession || (!g_netSession->IsHost() && !g_netSession->IsClient());
}

// A wall across y = 1000, below 1000 units: what a boat's hit test does in small.
class WallTarget : public BulletTarget {
public:
    ImpactKind HitTest(const platform::Vec3& start, const platform::Vec3& end, const BulletSlot& slot,
                       platform::Vec3* hit) override {
        if (!(start.y < 1000 && end.y >= 1000))
            return kImpactNone;
        const float t = (1000 - start.y) / (end.y - start.y);
        *hit = start + (end - start) * t;
        PeerSay("hit %d", slot.remote ? 1 : 0);
        if (!slot.remote)
            PeerSay("applied");
        return kImpactBoat;
    }
    void SplashDamage(const platform::Vec3&, float, float, bool, bool) override {}
};

struct Peer {
    NetSession session;
    PeerPlayerReporter reporter;
    std::unique_ptr<TypeDatabase> database;
    std::unique_ptr<BulletManager> bullets;
    WallTarget wall;
    bool wasActive[BulletManager::kSlotCount] = {};

    // Reports the slots that started or ended since the last look.
    void Watch() {
        if (!bullets)
            return;
        for (int i = 0; i < BulletManager::kSlotCount; ++i) {
            const BulletSlot& slot = bullets->GetSlot(i);
            if (slot.active && !wasActive[i]) {
                const platform::Vec3 p = slot.Position();
                PeerSay("shot %d %d %g %g %g %g %g %g", i, slot.remote ? 1 : 0, p.x, p.y, p.z,
                        slot.velocity.x, slot.velocity.y, slot.velocity.z);
            } else if (!slot.active && wasActive[i]) {
                PeerSay("ended %d", i);
            }
            wasActive[i] = slot.active;
        }
    }

    bool Execute(const std::string& line) {
        const PeerCommandLine parsed(line);
        const std::string& command = parsed.command;
        const std::string& rest = parsed.rest;
        std::istringstream args(rest);
        if (command == "quit")
            return false;
        if (PeerSessionCommand(session, line))
            return true;
        if (command == "load") {
            database = std::make_unique<TypeDatabase>();
            RegisterBulletKinds(*database);
            database->LoadAll();
            bullets = std::make_unique<BulletManager>(SessionIsSinglePlayer);
            bullets->Init(*database);
            bullets->SetTarget(kTargetBoats, &wall);
            PeerSay("loaded %d", database->GetRecordCount());
        } else if (command == "fire" && bullets) {
            std::string name, position, velocity;
            std::getline(args, name, '|');
            std::getline(args, position, '|');
            std::getline(args, velocity, '|');
            platform::Vec3 p, v;
            std::istringstream(position) >> p.x >> p.y >> p.z;
            std::istringstream(velocity) >> v.x >> v.y >> v.z;
            auto* type =
                dynamic_cast<BulletType*>(database->Find(name.c_str(), BulletType::kCategory, false));
            PeerSay("fired %d", type && bullets->FireNoSpin(type, p, v, true, false) ? 1 : 0);
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !StartPeerProgram(argv[1]))
        return 2;
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    {
        Peer peer;
        peer.session.AddListener(&peer.reporter, 0, 0, true);
        RunPeerCommandLoop([&peer](const std::string& line) { return peer.Execute(line); },
                           [&peer](float dt) {
                               peer.session.Update(dt);
                               peer.Watch();
                               if (peer.bullets) {
                                   peer.bullets->Update(dt);
                                   peer.Watch();
                               }
                           });
        peer.bullets.reset();
        peer.session.Disconnect();
        peer.session.Update(0);
        peer.session.RemoveListener(&peer.reporter);
    }
    _MemShutdown();
    return 0;
}
