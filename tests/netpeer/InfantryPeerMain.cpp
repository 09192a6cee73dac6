// infantry_peer: one network session with an infantry manager (and a bullet manager for the soldiers'
// shots) in a process of its own, driven by commands on standard input and reporting on standard output,
// one line each. The infantry network tests run two of these on 127.0.0.1: the host's landing party appears
// on the client with the host's indices, and the hits of either side are applied as the host decides.
//
// Its first argument is the working folder, where "load" reads the definitions ("*.ini"); the first
// rifleman and the first mortar man there are the party's types. A camera at the origin looks along +Y.
// Commands: "name <text>", "host tcp <port>", "join tcp <address> <port>", "load", "party <riflemen>
// <mortar men>", "deploy <group>", "shoot <index> <damage>" (a direct hit of this machine's own
// projectile through the soldier's centre), "splash <index> <damage>" (an explosion of this machine's
// own just in front of him, 10 units across), "quit".
// Reports: "result <code> <text>", "created <id> <local> <host>", "loaded <records>", "party <group>",
// "soldier <index> <type> <group> <x> <y>" when a soldier appears, "walking <index>" when one starts to
// walk, "health <index> <health>" when a soldier's health changes, "dead <index>" when one dies, "credit
// <killer>" when a kill is credited, "counted <type>" when a death is reported to the mission.
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/EffectKinds.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/infantry/Soldier.h"
#include "battlefield/mission/MissionLink.h"
#include "battlefield/mission/PlayerLink.h"
#include "engine/core/Engine.h"
#include "engine/core/MemoryManager.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteBatcher.h"
#include "platform/enet/EnetPeerSession.h"
#include "tests/support/process/PeerProcess.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool SessionIsSinglePlayer() {
    return !g_netSession || (!g_netSession->IsHost() && !g_netSession->IsClient());
}

// The players: every scoring group exists; credits are reported; the soldiers aim at the origin.
class Players : public PlayerLink {
public:
    ScoringGroup* FindScoringGroup(const char*) override { return reinterpret_cast<ScoringGroup*>(&m_group); }
    void CreditKill(ScoringGroup*, uint32_t killerId) override { PeerSay("credit %u", killerId); }
    platform::Vec3 PickEnemyAimPoint() override { return {0, 0, 100}; }
    void SpecialAttackPlaneDone(int, bool) override {}
    float AirStrikeTimeLeft() override { return 0; }

private:
    char m_group = 0;
};

class Mission : public MissionLink {
public:
    bool IsMissionRunning() const override { return true; }
    void OnUnitKilled(TypeInfo* definition, bool, bool, int) override {
        PeerSay("counted %s", definition ? definition->GetName().c_str() : "none");
    }
    TypeInfo* GetGunGuys() override { return gunGuys; }
    TypeInfo* GetMortarGuys() override { return mortarGuys; }
    TypeInfo* GetTanks() override { return nullptr; }
    TypeInfo* gunGuys = nullptr;
    TypeInfo* mortarGuys = nullptr;
};

struct Watched {
    float health = 0;
    bool alive = true;
    bool walking = false;
};

struct Peer {
    NetSession session;
    PeerPlayerReporter reporter;
    Engine engine;
    Camera camera;
    Players players;
    Mission mission;
    std::unique_ptr<TypeDatabase> database;
    std::unique_ptr<BulletManager> bullets;
    std::unique_ptr<InfantryManager> infantry;
    std::vector<Watched> watched;

    Peer() {
        g_engine = &engine;
        engine.SetCamera(&camera);
        BeginSprites(nullptr, false);
        EndSprites();
        SetPlayerLink(&players);
    }
    ~Peer() {
        infantry.reset();
        bullets.reset();
        database.reset();
        SetPlayerLink(nullptr);
        engine.SetCamera(nullptr);
        g_engine = nullptr;
    }

    void Watch() {
        if (!infantry)
            return;
        for (int i = 0; i < infantry->GetSoldierCount(); ++i) {
            const Soldier* soldier = infantry->GetSoldier(i);
            if (!soldier) {
                // An index this machine skipped: watched as a soldier long gone.
                if (i >= static_cast<int>(watched.size()))
                    watched.push_back({0, false, false});
                continue;
            }
            if (i >= static_cast<int>(watched.size())) {
                watched.push_back({soldier->GetHealth(), true, false});
                PeerSay("soldier %d %s %d %g %g", i, soldier->GetType()->GetName().c_str(),
                        soldier->GetGroup(), soldier->GetPosition().x, soldier->GetPosition().y);
            }
            Watched& seen = watched[static_cast<size_t>(i)];
            if (soldier->GetHealth() != seen.health) {
                seen.health = soldier->GetHealth();
                PeerSay("health %d %g", i, seen.health);
            }
            if (!soldier->IsAlive() && seen.alive) {
                seen.alive = false;
                PeerSay("dead %d", i);
            }
            const bool walking = IsWalkingState(soldier->GetState());
            if (walking && !seen.walking)
                PeerSay("walking %d", i);
            seen.walking = walking;
        }
    }

    // The soldier's drawn centre (the trooper frames stand on their feet: half a size up).
    static platform::Vec3 Centre(const Soldier& soldier) {
        platform::Vec3 p = soldier.GetPosition();
        p.z += soldier.GetType()->size * 0.5f;
        return p;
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
            RegisterEffectKinds(*database);
            database->RegisterKind(InfantryInfo::kCategory, InfantryInfo::Create);
            database->LoadAll();
            for (int i = 0; i < database->GetRecordCount(); ++i)
                if (auto* type = dynamic_cast<InfantryInfo*>(database->GetRecord(i))) {
                    if (type->kind == GUN_GUY && !mission.gunGuys)
                        mission.gunGuys = type;
                    if (type->kind == MORTAR_GUY && !mission.mortarGuys)
                        mission.mortarGuys = type;
                }
            bullets = std::make_unique<BulletManager>(SessionIsSinglePlayer);
            bullets->Init(*database);
            infantry = std::make_unique<InfantryManager>();
            infantry->RegisterNetHandler();
            infantry->SetMissionLink(&mission);
            infantry->SetTypeDatabase(database.get());
            bullets->SetTarget(kTargetInfantry, infantry.get());
            PeerSay("loaded %d", database->GetRecordCount());
        } else if (command == "party" && infantry) {
            int riflemen = 0, mortarMen = 0;
            args >> riflemen >> mortarMen;
            PeerSay("party %d", infantry->SpawnGroup(riflemen, mortarMen, {0, 1500, 0}, {0, -1, 0},
                                                     InfantryManager::kLandingForwardSpread,
                                                     InfantryManager::kLandingSideSpread));
        } else if (command == "deploy" && infantry) {
            int group = 0;
            args >> group;
            infantry->DeployGroup(group);
        } else if ((command == "shoot" || command == "splash") && infantry) {
            int index = 0;
            float damage = 0;
            args >> index >> damage;
            if (Soldier* soldier = infantry->GetSoldier(index)) {
                const platform::Vec3 centre = Centre(*soldier);
                platform::Vec3 hit;
                if (command == "shoot")
                    infantry->HitTestShot(centre - platform::Vec3{0, 50, 0},
                                          centre + platform::Vec3{0, 50, 0}, damage, false, &hit);
                else
                    infantry->SplashDamage(centre - platform::Vec3{0, 2, 0}, 10, damage, false, true);
            }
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
        RunPeerCommandLoop(
            [&peer](const std::string& line) {
                const bool running = peer.Execute(line);
                peer.Watch();
                return running;
            },
            // The soldiers stand still between commands: the game clock runs only for the session.
            [&peer](float dt) {
                peer.session.Update(dt);
                peer.Watch();
            });
        peer.infantry.reset();
        peer.bullets.reset();
        peer.session.Disconnect();
        peer.session.Update(0);
        peer.session.RemoveListener(&peer.reporter);
    }
    _MemShutdown();
    return 0;
}
