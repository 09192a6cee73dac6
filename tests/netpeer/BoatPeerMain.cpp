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
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "engine/core/MemoryManager.h"
#include "engine/net/NetSession.h"
#include "platform/enet/EnetPeerSession.h"
#include "tests/support/battlefield/PeerBattlefield.h"
#include "tests/support/process/PeerProcess.h"

#include <sstream>
#include <string>

namespace {

struct Boats {
    PeerBattlefield& field;
    BoatManager* boats = nullptr;

    void Hit(int index, const BulletSlot& slot) {
        Boat* boat = boats->GetBoat(index);
        if (!boat || !slot.type)
            return;
        const platform::Vec3 at = boat->GetPosition();
        platform::Vec3 hit;
        const ImpactKind impact =
            boats->HitTest(at + platform::Vec3{0, 0, 400}, at - platform::Vec3{0, 0, 100}, slot, &hit);
        PeerSay("hit %d %d %g", index, static_cast<int>(impact), static_cast<double>(boat->Health()));
    }

    void List() const {
        for (int i = 0; i < boats->GetBoatCount(); ++i) {
            const Boat* listed = boats->GetBoat(i);
            if (!listed) {
                PeerSay("boat %d skipped", i);
                continue;
            }
            const Boat& boat = *listed;
            PeerSay("boat %d %d %d %d %d %.0f %.0f %g", boat.GetIndex(), boat.GetType()->GetIndex(),
                    boat.IsInPlay() ? 1 : 0, boat.IsAlive() ? 1 : 0, boat.IsLanded() ? 1 : 0,
                    static_cast<double>(boat.GetPosition().x), static_cast<double>(boat.GetPosition().y),
                    static_cast<double>(boat.Health()));
        }
        PeerSay("boats %d", boats->GetBoatCount());
    }

    void Execute(const std::string& command, std::istringstream& args) {
        if (command == "add") {
            int count = 0;
            std::string name;
            args >> count;
            std::getline(args >> std::ws, name);
            auto* type =
                dynamic_cast<BoatType*>(field.database->Find(name.c_str(), BoatType::kCategory, false));
            PeerSay("added %d", type ? boats->AddBoats(count, type) : -1);
        } else if (command == "land") {
            int index = -1;
            float seconds = 0;
            args >> index >> seconds;
            if (Boat* boat = boats->GetBoat(index))
                boat->SetLandingTimer(seconds);
        } else if (command == "hit") {
            int index = -1;
            args >> index;
            Hit(index, field.PlayerShot(args));
        } else if (command == "boats") {
            List();
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !StartPeerProgram(argv[1]))
        return 2;
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    {
        PeerBattlefield field(
            RegisterBoatKinds, BoatType::kCategory,
            {"Patrol Boats", "U-Boats", "Landing Craft", "Battleships", "Carriers", "None"});
        Boats boats{field};
        boats.boats = new BoatManager;
        boats.boats->Init();
        boats.boats->SetMissionLink(&field.links.mission);
        boats.boats->SetTypeDatabase(field.database);
        field.AddUnits(boats.boats, kTargetBoats, boats.boats);
        field.Run(
            [&boats](const std::string& command, std::istringstream& args) { boats.Execute(command, args); });
    }
    _MemShutdown();
    return 0;
}
