// airplane_peer <folder>: one battlefield of airplanes in a process of its own, on the real network
// transport, driven by commands on standard input and reporting on standard output, one line each. It works
// in the folder, which holds the data set (definitions, models, textures, sounds and particles); the
// two-process airplane tests start a host and clients of it on 127.0.0.1.
//
// Commands: "name <player name>", "host <port>", "join <address> <port>", "spawn <count> <type name>" (the
// host: a group of the kind), "fly <type name>|<x> <y> <z>|<dx> <dy> <dz>" (the host: one airplane on a
// straight path from there, a step apart along the direction), "hit <id> <bullet name>" (a shot of this
// machine straight down through the airplane's fuselage), "send <hex id> <flags> <host|all|player id>
// <hex bytes from byte 6>" (a raw packet), "planes", "quit".
// Reports: "result <code> <text>", "status <code> <text>", "created <id> <local> <host>", "spawned
// <airplanes>", "flying <id>", "hit <id> <impact> <health>" (its health right after the shot), "sent <0|1>",
// "plane <id> <type index> <alive> <active> <x> <y> <z> <health>", "planes <count>", "line <kill line>",
// "credit <killer id>" for a kill credited, "counted <type name> <credited>" for a loss the mission counts,
// "recv <hex id> <sender> <size>" for every airplane message of another machine the session delivers.
#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/MemoryManager.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "platform/enet/EnetPeerSession.h"
#include "tests/support/battlefield/PeerBattlefield.h"
#include "tests/support/process/PeerProcess.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

float HealthOf(const Airplane& plane) {
    float sum = 0;
    for (int s = 0; s < kAirplaneSectionCount; ++s)
        sum += plane.GetSectionHealth(s);
    return sum;
}

class MessageReporter : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override {
        if (!message->isLocal)
            PeerSay("recv %03x %u %d", message->id, message->sender, message->size);
    }
};

struct Airplanes {
    PeerBattlefield& field;
    AirplaneManager* airplanes = nullptr;

    AirplaneType* Type(const std::string& name) const {
        return dynamic_cast<AirplaneType*>(
            field.database->Find(name.c_str(), AirplaneType::kCategory, false));
    }
    Airplane* ById(int id) const {
        for (Airplane* plane : airplanes->GetAirplanes())
            if (plane->GetId() == id)
                return plane;
        return nullptr;
    }

    void Fly(const std::string& rest) {
        std::istringstream in(rest);
        std::string name, from, along;
        std::getline(in, name, '|');
        std::getline(in, from, '|');
        std::getline(in, along, '|');
        platform::Vec3 start, direction;
        std::istringstream(from) >> start.x >> start.y >> start.z;
        std::istringstream(along) >> direction.x >> direction.y >> direction.z;
        AirplaneType* type = Type(name);
        if (!type)
            return;
        Airplane* plane = airplanes->CreateAirplane(type, 0, -1);
        SplinePath& path = *plane->GetPath();
        path.Truncate(0);
        const float step = path.Values().speed * path.Values().segmentTime;
        // More than the eight points a path holds back from the network.
        for (int i = 0; i < 12; ++i)
            path.AddControlPoint(start + direction * (step * static_cast<float>(i)), false);
        path.SetDirection(direction);
        path.SetLastSegmentDirection(direction);
        PeerSay("flying %d", plane->GetId());
    }

    void Hit(int id, const BulletSlot& slot) {
        Airplane* plane = ById(id);
        if (!plane || !slot.type)
            return;
        int node = plane->GetType()->sections[kSectionFuselage].collisionNode;
        platform::Matrix world;
        plane->GetInstance()->GetNodeWorldMatrix(node < 0 ? 0 : node, world);
        const platform::Vec3 at{world.m[3][0], world.m[3][1], world.m[3][2]};
        platform::Vec3 hit;
        const ImpactKind impact =
            airplanes->HitTest(at + platform::Vec3{0, 0, 400}, at - platform::Vec3{0, 0, 400}, slot, &hit);
        PeerSay("hit %d %d %g", id, static_cast<int>(impact), static_cast<double>(HealthOf(*plane)));
    }

    void Planes() const {
        for (Airplane* plane : airplanes->GetAirplanes()) {
            const platform::Vec3& p = plane->GetPosition();
            PeerSay("plane %d %d %d %d %.0f %.0f %.0f %g", plane->GetId(), plane->GetType()->GetIndex(),
                    plane->IsAlive() ? 1 : 0, plane->IsActive() ? 1 : 0, static_cast<double>(p.x),
                    static_cast<double>(p.y), static_cast<double>(p.z),
                    static_cast<double>(HealthOf(*plane)));
        }
        PeerSay("planes %d", airplanes->GetAirplaneCount());
    }

    void Execute(const std::string& command, std::istringstream& args) {
        if (command == "spawn") {
            int count = 0;
            args >> count;
            std::string name;
            std::getline(args >> std::ws, name);
            if (AirplaneType* type = Type(name))
                airplanes->SpawnGroup(count, type);
            PeerSay("spawned %d", airplanes->GetAirplaneCount());
        } else if (command == "fly") {
            std::string rest;
            std::getline(args >> std::ws, rest);
            Fly(rest);
        } else if (command == "hit") {
            int id = -1;
            args >> id;
            Hit(id, field.PlayerShot(args));
        } else if (command == "planes") {
            Planes();
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !StartPeerProgram(argv[1]))
        return 2;
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    {
        PeerBattlefield field(RegisterAirplaneKinds, AirplaneType::kCategory,
                              {"Fighters", "Bombers", "Dive Bombers", "Kamikazes", "Flying Bombs", "None"});
        MessageReporter messages;
        field.session().AddListener(&messages, 0xFF00, 0x100, false);
        Airplanes planes{field};
        planes.airplanes = new AirplaneManager;
        planes.airplanes->RegisterNetHandler();
        planes.airplanes->SetTypeDatabase(field.database);
        planes.airplanes->SetMissionLink(&field.links.mission);
        field.AddUnits(planes.airplanes, kTargetAirplanes, planes.airplanes);
        field.Run([&planes](const std::string& command, std::istringstream& args) {
            planes.Execute(command, args);
        });
        field.session().RemoveListener(&messages);
    }
    _MemShutdown();
    return 0;
}
