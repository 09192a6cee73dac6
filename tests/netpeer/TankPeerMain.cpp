// tank_peer <folder>: one battlefield of tanks in a process of its own, on the real network transport,
// driven by commands on standard input and reporting on standard output, one line each. It works in the
// folder, which holds the data set (its definitions, models, textures, sounds and particles); the
// two-process tank tests start a host and a client of it on 127.0.0.1.
//
// Commands: "name <player name>", "host <port>", "join <address> <port>", "spawn <type name>|<x> <y> <heading
// x> <heading y>" (the host: a tank driving from there), "hit <tank> <damage>" (a shot of this machine
// through the tank's base), "tanks", "quit". Reports: "result <code> <text>", "status <code> <text>",
// "created <id> <local> <host>", "spawned <index>", "tank <index> <type index> <alive> <on land> <x> <y>
// <base health>", "tanks <count>", "line <kill line>", "credit <killer id>", "counted <type name>
// <credited>".
#include "battlefield/paths/SplinePath.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "engine/core/MemoryManager.h"
#include "engine/defs/TypeDatabase.h"
#include "platform/enet/EnetPeerSession.h"
#include "tests/support/battlefield/PeerBattlefield.h"
#include "tests/support/process/PeerProcess.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

void Print(const std::string& line) {
    PeerSay("%s", line.c_str());
}

struct Battlefield {
    PeerBattlefield& peer;
    TypeDatabase* database = nullptr;
    TankManager* tanks = nullptr;
};

void Execute(Battlefield& field, const std::string& command, std::istringstream& in) {
    if (command == "spawn") {
        std::string rest;
        std::getline(in >> std::ws, rest);
        std::string name = rest.substr(0, rest.find('|'));
        std::istringstream where(rest.substr(rest.find('|') + 1));
        platform::Vec3 start, heading;
        where >> start.x >> start.y >> heading.x >> heading.y;
        auto* type = dynamic_cast<TankType*>(field.database->Find(name.c_str(), TankType::kCategory, false));
        if (!type)
            return;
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
            if (!tank) {
                Print("tank " + std::to_string(i) + " skipped");
                continue;
            }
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
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !StartPeerProgram(argv[1]))
        return 2;
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    {
        PeerBattlefield peer(RegisterTankKind, TankType::kCategory, {"Tanks"});
        Battlefield field{peer, peer.database};
        field.tanks = new TankManager;
        field.tanks->SetTypeDatabase(field.database);
        field.tanks->RegisterNetHandler();
        peer.AddUnits(field.tanks, kTargetTanks, field.tanks);
        peer.Run([&field](const std::string& command, std::istringstream& args) {
            Execute(field, command, args);
        });
    }
    _MemShutdown();
    return 0;
}
