// tank_peer <folder>: one battlefield of tanks in a process of its own, on the real network transport,
// driven by commands on standard input and reporting on standard output, one line each. It works in the
// folder, which holds the data set (its definitions, models, textures, sounds and particles); the
// two-process tank tests start a host and a client of it on 127.0.0.1.
//
// Commands: "name <player name>", "host <port>", "join <address> <port>", "spawn <type name>|<x> <y> <heading
// x> <heading y>" (the host: a tank driving from there), "hit <tank> <damage>" (a shot of this machine
// through the tank's base), "tanks", "quit". Reports: "result <code> <text>", "status <code> <text>",
// "created <id> <local> <host>", "spawned <index>", "tank <index> <type index> <alive> <on land> <x> <y>
// <base health>", "tanks <count>", "line <kill line>".
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/EffectKinds.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "engine/core/MemoryManager.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/net/NetSession.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/net/EnetPeerSession.h"
#include "tests/support/PeerEngine.h"
#include "tests/support/PeerProcess.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

void Print(const std::string& line) {
    PeerSay("%s", line.c_str());
}

struct Battlefield {
    NetSession* session = nullptr;
    TypeDatabase* database = nullptr;
    TankManager* tanks = nullptr;
};

bool Execute(Battlefield& field, const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "quit")
        return false;
    if (PeerSessionCommand(*field.session, line))
        return true;
    if (command == "spawn") {
        std::string rest;
        std::getline(in >> std::ws, rest);
        std::string name = rest.substr(0, rest.find('|'));
        std::istringstream where(rest.substr(rest.find('|') + 1));
        platform::Vec3 start, heading;
        where >> start.x >> start.y >> heading.x >> heading.y;
        auto* type = dynamic_cast<TankType*>(field.database->Find(name.c_str(), TankType::kCategory, false));
        if (!type)
            return true;
        type->Load();
        Tank* tank = field.tanks->SpawnTank(type, -1);
        SplinePath& path = *tank->GetPath();
        path.Truncate(0);
        const float step = type->speed * type->pathSegmentTime;
        for (int i = 0; i < 6; ++i)
            path.AddControlPoint(start + heading * (step * static_cast<float>(i)), false);
        path.SetDirection(heading);
        path.SetLastSegmentDirection(heading);
        Print("spawned " + std::to_string(tank->GetIndex()));
    } else if (command == "hit") {
        int index = 0;
        float damage = 0;
        in >> index >> damage;
        if (Tank* tank = field.tanks->GetTank(index)) {
            const platform::Vec3 at = tank->GetPosition();
            platform::Vec3 hit;
            field.tanks->HitTest(at + platform::Vec3{0, 0, 300}, at + platform::Vec3{0, 0, 1}, damage, true,
                                 false, &hit);
        }
    } else if (command == "tanks") {
        for (int i = 0; i < field.tanks->GetTankCount(); ++i) {
            Tank* tank = field.tanks->GetTank(i);
            char text[200];
            std::snprintf(text, sizeof text, "tank %d %d %d %d %.0f %.0f %.0f", tank->GetIndex(),
                          tank->GetType()->GetIndex(), tank->IsAlive() ? 1 : 0, tank->IsOnLand() ? 1 : 0,
                          static_cast<double>(tank->GetPosition().x),
                          static_cast<double>(tank->GetPosition().y),
                          static_cast<double>(tank->GetBaseHealth()));
            Print(text);
        }
        Print("tanks " + std::to_string(field.tanks->GetTankCount()));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !StartPeerProgram(argv[1]))
        return 2;
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    SetKillLineSink([](const char* text) { Print(std::string("line ") + text); });
    {
        PeerEngine world;
        EffectsTestEngine& engine = world.engine;
        Battlefield field;
        field.session = world.session;
        PeerPlayerReporter reporter;
        field.session->AddListener(&reporter, 0xFF00, 0xFF00, true);
        field.database = new TypeDatabase;
        RegisterBulletKinds(*field.database);
        RegisterEffectKinds(*field.database);
        RegisterTankKind(*field.database);
        field.database->LoadAll();
        // As a mission loads its tanks on every machine.
        for (int i = 0; i < field.database->GetRecordCount(); ++i)
            if (auto* type = dynamic_cast<TankType*>(field.database->GetRecord(i)))
                type->Load();
        auto* paths = new PathManager;
        paths->SetupObstacles();
        auto* bullets = new BulletManager;
        bullets->Init(*field.database);
        field.tanks = new TankManager;
        field.tanks->SetTypeDatabase(field.database);
        field.tanks->RegisterNetHandler();
        bullets->SetTarget(kTargetTanks, field.tanks);
        auto* effects = new EffectManager;
        effects->Init(*field.database);
        for (SceneNode* node : {static_cast<SceneNode*>(paths), static_cast<SceneNode*>(bullets),
                                static_cast<SceneNode*>(field.tanks), static_cast<SceneNode*>(effects)})
            engine.AddChild(node);

        PeerStatus status;
        RunPeerCommandLoop([&field](const std::string& line) { return Execute(field, line); },
                           [&](float dt) {
                               engine.Update(dt);
                               status.Report(*field.session);
                           });
        field.session->Disconnect();
        field.session->RemoveListener(&reporter);
        // The tanks go before the definitions they show, the definitions before the managers they hold.
        SceneNode::DeleteNode(field.tanks);
        delete field.database;
    }
    SetKillLineSink(nullptr);
    _MemShutdown();
    return 0;
}
