// boat_peer <folder>: one battlefield of boats in a process of its own, on the real network transport,
// driven by commands on standard input and reporting on standard output, one line each. It works in the
// folder, which holds the data set (definitions, models, textures, sounds and particles); the two-process
// boat tests start a host and a client of it on 127.0.0.1.
//
// Commands: the session's ("name", "host", "join", "send", see PeerSessionCommand), "add <count> <type
// name>" (the host: boats with their routes), "land <index> <seconds>" (the host: the landing craft lands
// that much later), "hit <index> <bullet name>" (a shot of this machine straight down through the boat),
// "boats", "quit".
// Reports: "result <code> <text>", "status <code> <text>", "created <id> <local> <host>", "added <first
// index>", "hit <index> <impact> <health>" (right after the shot), "boat <index> <type index> <in play>
// <alive> <landed> <x> <y> <health>", "boats <count>", "line <kill line>", "credit <killer id>" for a kill
// credited, "counted <type name> <credited>" for a loss the mission counts.
#include "battlefield/boats/Boat.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectKinds.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/paths/PathManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/net/NetSession.h"
#include "platform/net/EnetPeerSession.h"
#include "tests/support/PeerEngine.h"
#include "tests/support/PeerProcess.h"

#include <sstream>
#include <string>

namespace {

bool SessionIsSinglePlayer() {
    return !g_netSession || (!g_netSession->IsHost() && !g_netSession->IsClient());
}

struct Battlefield {
    NetSession* session = nullptr;
    TypeDatabase* database = nullptr;
    BoatManager* boats = nullptr;
    PeerLinks links;

    void Hit(int index, const std::string& bulletName) {
        Boat* boat = boats->GetBoat(index);
        auto* bullet =
            dynamic_cast<BulletType*>(database->Find(bulletName.c_str(), BulletType::kCategory, false));
        if (!boat || !bullet)
            return;
        const platform::Vec3 at = boat->GetPosition();
        BulletSlot slot;
        slot.type = bullet;
        slot.firedByPlayer = true;
        platform::Vec3 hit;
        const ImpactKind impact =
            boats->HitTest(at + platform::Vec3{0, 0, 400}, at - platform::Vec3{0, 0, 100}, slot, &hit);
        PeerSay("hit %d %d %g", index, static_cast<int>(impact), static_cast<double>(boat->Health()));
    }

    void Boats() const {
        for (int i = 0; i < boats->GetBoatCount(); ++i) {
            const Boat& boat = *boats->GetBoat(i);
            PeerSay("boat %d %d %d %d %d %.0f %.0f %g", boat.GetIndex(), boat.GetType()->GetIndex(),
                    boat.IsInPlay() ? 1 : 0, boat.IsAlive() ? 1 : 0, boat.IsLanded() ? 1 : 0,
                    static_cast<double>(boat.GetPosition().x), static_cast<double>(boat.GetPosition().y),
                    static_cast<double>(boat.Health()));
        }
        PeerSay("boats %d", boats->GetBoatCount());
    }

    bool Execute(const std::string& line) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "quit")
            return false;
        if (PeerSessionCommand(*session, line))
            return true;
        if (command == "add") {
            int count = 0;
            std::string name;
            in >> count;
            std::getline(in >> std::ws, name);
            auto* type = dynamic_cast<BoatType*>(database->Find(name.c_str(), BoatType::kCategory, false));
            PeerSay("added %d", type ? boats->AddBoats(count, type) : -1);
        } else if (command == "land") {
            int index = -1;
            float seconds = 0;
            in >> index >> seconds;
            if (Boat* boat = boats->GetBoat(index))
                boat->SetLandingTimer(seconds);
        } else if (command == "hit") {
            int index = -1;
            std::string bullet;
            in >> index;
            std::getline(in >> std::ws, bullet);
            Hit(index, bullet);
        } else if (command == "boats") {
            Boats();
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !StartPeerProgram(argv[1]))
        return 2;
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    SetKillLineSink([](const char* text) { PeerSay("line %s", text); });
    {
        PeerEngine world;
        Battlefield field;
        field.session = world.session;
        PeerPlayerReporter reporter;
        field.session->AddListener(&reporter, 0xFF00, 0xFF00, true);
        for (const char* group :
             {"Patrol Boats", "U-Boats", "Landing Craft", "Battleships", "Carriers", "None"})
            field.links.players.groups.push_back({group});
        SetPlayerLink(&field.links.players);
        field.database = new TypeDatabase;
        RegisterBulletKinds(*field.database);
        RegisterEffectKinds(*field.database);
        RegisterBoatKinds(*field.database);
        field.database->LoadAll();
        // As a mission loads its boats on every machine.
        for (int i = 0; i < field.database->GetRecordCount(); ++i)
            if (auto* type = dynamic_cast<BoatType*>(field.database->GetRecord(i)))
                type->Load();
        auto* paths = new PathManager;
        paths->SetupObstacles();
        auto* bullets = new BulletManager(SessionIsSinglePlayer);
        bullets->Init(*field.database);
        field.boats = new BoatManager;
        field.boats->Init();
        field.boats->SetMissionLink(&field.links.mission);
        field.boats->SetTypeDatabase(field.database);
        bullets->SetTarget(kTargetBoats, field.boats);
        auto* effects = new EffectManager;
        effects->Init(*field.database);
        for (SceneNode* node : {static_cast<SceneNode*>(paths), static_cast<SceneNode*>(bullets),
                                static_cast<SceneNode*>(field.boats), static_cast<SceneNode*>(effects)})
            world.engine.AddChild(node);

        PeerStatus status;
        RunPeerCommandLoop(
            [&field](const std::string& line) {
                const bool running = field.Execute(line);
                field.links.Report();
                return running;
            },
            [&](float dt) {
                world.engine.Update(dt);
                field.links.Report();
                status.Report(*field.session);
            });
        field.session->Disconnect();
        field.session->RemoveListener(&reporter);
        // The boats go before the definitions they show, the definitions before the managers they hold.
        SceneNode::DeleteNode(field.boats);
        delete field.database;
        SetPlayerLink(nullptr);
    }
    SetKillLineSink(nullptr);
    _MemShutdown();
    return 0;
}
