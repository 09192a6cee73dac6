// The battlefield of a peer program (tests/netpeer) that runs one kind of unit between processes: the peer
// engine and its session, the recording player and mission links (the player link set while it lives),
// the definitions of the bullet and effect kinds and of the program's own kinds read from the working
// folder (every record of the unit category loaded, as a mission loads its units on every machine), and
// the path, bullet and effect managers. The program adds its unit manager with AddUnits and runs the
// command loop with Run, which reports the links and the session's status; the unit manager goes first,
// then the definitions, then the rest of the tree.
#pragma once

#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectKinds.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathManager.h"
#include "engine/defs/TypeDatabase.h"
#include "tests/support/engine/PeerEngine.h"
#include "tests/support/process/PeerProcess.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

class PeerBattlefield {
public:
    PeerBattlefield(const std::function<void(TypeDatabase&)>& registerKinds, const char* unitCategory,
                    const std::vector<const char*>& scoringGroups) {
        SetKillLineSink([](const char* text) { PeerSay("line %s", text); });
        session().AddListener(&m_reporter, 0xFF00, 0xFF00, true);
        for (const char* group : scoringGroups)
            links.players.groups.push_back({group});
        SetPlayerLink(&links.players);
        database = new TypeDatabase;
        RegisterBulletKinds(*database);
        RegisterEffectKinds(*database);
        registerKinds(*database);
        database->LoadAll();
        for (int i = 0; i < database->GetRecordCount(); ++i)
            if (TypeInfo* record = database->GetRecord(i); TypeDatabase::IsCategory(record, unitCategory))
                record->Load();
        m_paths = new PathManager;
        m_paths->SetupObstacles();
        bullets = new BulletManager(IsSinglePlayer);
        bullets->Init(*database);
    }
    ~PeerBattlefield() {
        session().Disconnect();
        session().RemoveListener(&m_reporter);
        // The units go before the definitions they show, the definitions before the managers they hold.
        if (m_units)
            SceneNode::DeleteNode(m_units);
        delete database;
        SetPlayerLink(nullptr);
        SetKillLineSink(nullptr);
    }
    PeerBattlefield(const PeerBattlefield&) = delete;
    PeerBattlefield& operator=(const PeerBattlefield&) = delete;

    // The unit manager, the bullets' target of that slot: the tree gets the paths, the bullets, the units
    // and the effects, in the game's order.
    void AddUnits(SceneNode* units, BulletTargetKind targetSlot, BulletTarget* target) {
        m_units = units;
        bullets->SetTarget(targetSlot, target);
        auto* effects = new EffectManager;
        effects->Init(*database);
        for (SceneNode* node : {static_cast<SceneNode*>(m_paths), static_cast<SceneNode*>(bullets), units,
                                static_cast<SceneNode*>(effects)})
            world.engine.AddChild(node);
    }
    // The command loop until "quit": the session's commands, then the program's, each given its first word
    // and the rest of the line; the engine is updated between them.
    void Run(const std::function<void(const std::string& command, std::istringstream& args)>& execute) {
        RunPeerCommandLoop(
            [&](const std::string& line) {
                std::istringstream args(line);
                std::string command;
                args >> command;
                if (command == "quit")
                    return false;
                if (!PeerSessionCommand(session(), line))
                    execute(command, args);
                links.Report();
                return true;
            },
            [&](float dt) {
                world.engine.Update(dt);
                links.Report();
                m_status.Report(session());
            });
    }
    NetSession& session() { return *world.session; }
    // A round of this machine's player of the bullet record of that name (the rest of args); no type when
    // there is none.
    BulletSlot PlayerShot(std::istringstream& args) const {
        std::string name;
        std::getline(args >> std::ws, name);
        BulletSlot slot;
        slot.type = dynamic_cast<BulletType*>(database->Find(name.c_str(), BulletType::kCategory, false));
        slot.firedByPlayer = true;
        return slot;
    }

    PeerEngine world;
    PeerLinks links;
    TypeDatabase* database = nullptr;
    BulletManager* bullets = nullptr;

private:
    static bool IsSinglePlayer() {
        return !g_netSession || (!g_netSession->IsHost() && !g_netSession->IsClient());
    }

    PeerPlayerReporter m_reporter;
    PeerStatus m_status;
    PathManager* m_paths = nullptr;
    SceneNode* m_units = nullptr;
};
