// The boat tests' world: the effect tests' engine with a path manager, small boat models written from
// descriptions, boat records built from key tables, and recording doubles for what the boats ask of the
// missions and the players (the shared fakes), the airplanes, the landing craft's cargo and the bullets. The
// scripted network session makes the machine a host or a client.
#pragma once

#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/boats/Boat.h"
#include "battlefield/boats/BoatAirLink.h"
#include "battlefield/boats/BoatCargoLink.h"
#include "battlefield/boats/BoatGunType.h"
#include "battlefield/boats/BoatGunnery.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatMessages.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletKinds.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathManager.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/MemoryManager.h"
#include "engine/defs/IniErrors.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetSession.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/BattlefieldFakes.h"
#include "tests/support/battlefield/EffectsTestFixture.h"
#include "tests/support/engine/ScriptedSession.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace boattest {

// A patrol boat facing -y: a root, a body, a drawn hull, a gun "gun1 -90 90" with a barrel, one muzzle at
// the barrel's tip and its "*" box, a gun "gun2 0 360" without barrel with two muzzles, and the "*hull"
// box. Animation 0 has no length.
inline const char* const kPatrolModel = R"(
material 1 diffuse 1 1 1
node boat
key 0 0 0 0 0 0 0 1 1
node body parent boat
key 0 0 0 0 0 0 0 1 1
node hull parent body mesh 1
box 0 0 30 100 400 60 0xFF808080
node "gun1 -90 90" parent body mesh 1
key 0 0 -100 70 0 0 0 1 1
box 0 0 10 40 40 20 0xFF404040
node barrel parent "gun1 -90 90" mesh 1
key 0 0 0 20 0 0 0 1 1
box 0 40 0 8 80 8 0xFF202020
node muzzle parent barrel
key 0 0 80 0 0 0 0 1 1
node "*" parent "gun1 -90 90" mesh 1
box 0 0 10 50 50 30 0xFFFFFFFF
node "gun2 0 360" parent body mesh 1
key 0 0 120 70 0 0 0 1 1
box 0 0 10 30 30 20 0xFF404040
node muzzleA parent "gun2 0 360"
key 0 -8 20 10 0 0 0 1 1
node muzzleB parent "gun2 0 360"
key 0 8 20 10 0 0 0 1 1
node "*" parent "gun2 0 360" mesh 1
box 0 0 10 40 40 30 0xFFFFFFFF
node *hull parent body mesh 1
box 0 0 40 110 410 80 0xFFFFFFFF
)";

// A one-sided sink animation for any of these models: the body rolls and goes down in the seconds given
// ("Models/Sink.zk3" takes 2 s).
inline std::string SinkAnimation(int seconds) {
    const std::string end = std::to_string(seconds);
    return "\ntime 0 " + end +
           "\nnode boat\nkey 0 0 0 0 0 0 0 1 1\nnode body parent boat\nturn 0 0 0 0 0 1 0 0 1\nturn " + end +
           " 0 0 -300 0 1 0 60 1\n";
}

// A hull of a bow and a stern part, without guns.
inline const char* const kTwoPartModel = R"(
material 1 diffuse 1 1 1
node ship
key 0 0 0 0 0 0 0 1 1
node hull parent ship mesh 1
box 0 0 50 200 1200 100 0xFF808080
node *bow parent ship mesh 1
box 0 -300 50 210 600 110 0xFFFFFFFF
node *stern parent ship mesh 1
box 0 300 50 210 600 110 0xFFFFFFFF
)";

// A tank landing craft: the ramp (animation 0, 1 s) with the "tank exit" on it, four tank slots facing the
// bow (-y) and the "*hull" box. The slot lines are the caller's, so that tests can leave gaps.
inline std::string LctModel(const std::string& slots) {
    return R"(
time 0 1
material 1 diffuse 1 1 1
node lct
key 0 0 0 0 0 0 0 1 1
node hull parent lct mesh 1
box 0 0 30 300 800 60 0xFF808080
node ramp parent lct mesh 1
turn 0 0 -400 60 1 0 0 0 1
turn 1 0 -400 60 1 0 0 80 1
box 0 0 60 280 10 120 0xFFFF8000
node "tank exit" parent ramp
turn 0 0 -60 100 0 0 1 180 1
)" + slots +
           R"(
node *hull parent lct mesh 1
box 0 0 40 310 810 80 0xFFFFFFFF
)";
}
inline std::string TankSlot(int number, float y, const char* parent = "lct") {
    char line[160];
    std::snprintf(line, sizeof line, "node tank%d parent %s\nturn 0 0 %g 60 0 0 1 180 1\n", number, parent,
                  y);
    return line;
}
inline std::string FourTankSlots(const char* parent = "lct") {
    return TankSlot(1, -250, parent) + TankSlot(2, -80, parent) + TankSlot(3, 80, parent) +
           TankSlot(4, 250, parent);
}

// A carrier: a drawn hull, four launch nodes facing the bow and the "*hull" box.
inline const char* const kCarrierModel = R"(
material 1 diffuse 1 1 1
node carrier
key 0 0 0 0 0 0 0 1 1
node hull parent carrier mesh 1
box 0 0 60 400 2400 120 0xFF808080
node launch1 parent carrier
turn 0 -100 200 130 0 0 1 180 1
node launch2 parent carrier
turn 0 100 200 130 0 0 1 180 1
node launch3 parent carrier
turn 0 -100 500 130 0 0 1 180 1
node launch4 parent carrier
turn 0 100 500 130 0 0 1 180 1
node *hull parent carrier mesh 1
box 0 0 60 410 2410 130 0xFFFFFFFF
)";

// The keys every boat record takes, with the kind's own keys, and any extra lines (CRLF).
inline std::string BoatRecord(const std::string& name, const std::string& kind, const std::string& model,
                              const std::string& extra = "") {
    std::string text =
        "[Boat]\r\nname = " + name + "\r\ntype = " + kind + "\r\nscoringGroup = Boats\r\n" +
        "modelFile = " + model + "\r\nhealth = 100\r\nspeed = 300\r\nrange = 2000, 30000\r\n" +
        "pathSegmentTime = 4\r\npathSegmentVariation = 30\r\nrollFactor = 1\r\nmaxPitch = 5\r\n";
    if (kind == "PATROL_BOAT")
        text += "timeTillPause = 20, 30\r\npauseTime = 5, 8\r\npauseSpeed = 50\r\ntimeTillUTurn = 40, 60\r\n";
    else if (kind == "U_BOAT")
        text += "timeTillPause = 20, 30\r\npauseTime = 5, 8\r\npauseSpeed = 50\r\ndepth = 120\r\n"
                "timeTillSailHome = 60, 90\r\n";
    else if (kind == "HIGGINS")
        text += "driftSpeed = 40\r\nlandRange = 1500, 2000\r\n";
    else if (kind == "LCT")
        text += "driftSpeed = 40\r\nlandRange = 1500, 2000\r\n";
    else if (kind == "CARRIER")
        text += "activeRange = 20000, 20000\r\ndeckLength = 900\r\nplaneElevatorDepth = 100\r\n"
                "planeElevatorTime = 3\r\ntimeBetweenLaunches = 2\r\n";
    return text + extra;
}

// A boat gun record of every key.
inline std::string GunRecord(int id, const std::string& kind, const std::string& extra = "",
                             const std::string& rof = "120, 60") {
    std::string text = "[Boat Gun]\r\nname = Boat Gun " + std::to_string(id) + "\r\ntype = " + kind +
                       "\r\nbulletType = Test Shell\r\nrof = " + rof +
                       "\r\nvelocity = 2000\r\nhealth = 20\r\n"
                       "activeTime = 3, 5\r\ninactiveTime = 1, 2\r\nturnRate = 4\r\n";
    if (kind == "ANTI_AIRCRAFT")
        text += "range = 6000\r\n";
    return text + extra;
}

// The bullet record the guns fire.
inline const char* const kTestShell =
    "[Bullet]\r\nname = Test Shell\r\ngravity = 1\r\nlife = 5\r\ndamage = 10\r\n"
    "type = SPRITE\r\ntextureFile = WakeStrip.tga\r\nradius = 10\r\n";

// A plane or a tank the doubles stand in for: its own path and what was done to it.
struct FakeUnit {
    explicit FakeUnit(const PathType* pathType) : path(pathType) {}
    TypeInfo* type = nullptr;
    int carrier = -1;
    bool alive = true;
    bool flying = false;
    bool onLand = false;
    bool killed = false;
    bool credited = false;
    bool deactivated = false;
    float disembarkSeconds = -1;
    int rides = 0;
    platform::Vec3 position;
    platform::Vec3 velocity;
    SplinePath path;
};

class RecordingAir : public BoatAirLink {
public:
    RecordingAir() {
        PathValues values;
        values.speed = 200;
        values.segmentTime = 1;
        values.maxRange = 1e6f;
        pathType.values = values;
    }
    static FakeUnit* Of(Airplane* plane) { return reinterpret_cast<FakeUnit*>(plane); }
    static Airplane* As(FakeUnit* unit) { return reinterpret_cast<Airplane*>(unit); }
    Airplane* CreateCarrierPlane(TypeInfo* type, int carrier) override {
        planes.push_back(std::make_unique<FakeUnit>(&pathType));
        planes.back()->type = type;
        planes.back()->carrier = carrier;
        return As(planes.back().get());
    }
    bool IsAlive(Airplane* plane) override { return Of(plane)->alive; }
    bool IsFlying(Airplane* plane) override { return Of(plane)->flying; }
    void SetFlying(Airplane* plane) override { Of(plane)->flying = true; }
    void Kill(Airplane* plane, bool credited) override {
        Of(plane)->killed = true;
        Of(plane)->alive = false;
        Of(plane)->credited = credited;
    }
    void Deactivate(Airplane* plane) override { Of(plane)->deactivated = true; }
    SplinePath* GetPath(Airplane* plane) override { return &Of(plane)->path; }
    void Ride(Airplane* plane, const platform::Matrix&, const platform::Vec3& position, const platform::Vec3&,
              float, const platform::Vec3&, float) override {
        Of(plane)->position = position;
        ++Of(plane)->rides;
    }
    void GetFriendlyPlanes(std::vector<BoatAirTarget>& out) override {
        out.clear();
        for (auto& plane : friendly)
            if (plane->alive)
                out.push_back({As(plane.get()), plane->position, plane->velocity});
    }
    ScoringGroup* GetScoringGroup(TypeInfo*) override { return reinterpret_cast<ScoringGroup*>(&planeGroup); }
    FakeUnit& AddFriendly(const platform::Vec3& position) {
        friendly.push_back(std::make_unique<FakeUnit>(&pathType));
        friendly.back()->position = position;
        return *friendly.back();
    }
    int LaunchedCount() const {
        int n = 0;
        for (const auto& plane : planes)
            n += plane->flying ? 1 : 0;
        return n;
    }
    PathType pathType;
    std::vector<std::unique_ptr<FakeUnit>> planes;
    std::vector<std::unique_ptr<FakeUnit>> friendly;
    char planeGroup = 0;
};

class RecordingCargo : public BoatCargoLink {
public:
    RecordingCargo() {
        PathValues values;
        values.speed = 100;
        values.segmentTime = 2;
        values.maxRange = 1e6f;
        pathType.values = values;
    }
    static FakeUnit* Of(Tank* tank) { return reinterpret_cast<FakeUnit*>(tank); }
    int SpawnGroup(int gunGuys, int mortarGuys, const platform::Vec3&, const platform::Vec3&, float,
                   float) override {
        groups.push_back({gunGuys, mortarGuys});
        return static_cast<int>(groups.size()) - 1;
    }
    void DeployGroup(int group) override { deployed.push_back(group); }
    ScoringGroup* GetScoringGroup(TypeInfo* infantry) override {
        return reinterpret_cast<ScoringGroup*>(infantry);
    }
    void SpawnTank(TypeInfo*, int boatIndex) override { requests.push_back(boatIndex); }
    const char* GetTankTypeName(Tank*) override { return "Test Tank"; }
    bool IsOnLand(Tank* tank) override { return Of(tank)->onLand; }
    void Kill(Tank* tank, bool credited) override {
        Of(tank)->killed = true;
        Of(tank)->credited = credited;
    }
    void Deactivate(Tank* tank) override { Of(tank)->deactivated = true; }
    SplinePath* GetPath(Tank* tank) override { return &Of(tank)->path; }
    void Disembark(Tank* tank, float seconds) override {
        Of(tank)->disembarkSeconds = seconds;
        unloadOrder.push_back(Of(tank));
    }
    float GetTimeBetweenLaunches(Tank*) override { return timeBetweenLaunches; }
    void Ride(Tank* tank, const platform::Matrix&, const platform::Vec3& position, const platform::Vec3&,
              float, const platform::Vec3&, float) override {
        Of(tank)->position = position;
        ++Of(tank)->rides;
    }
    // Makes a tank and hands it to the boat as the tank manager would.
    FakeUnit& Deliver(BoatManager& boats, int boatIndex) {
        tanks.push_back(std::make_unique<FakeUnit>(&pathType));
        boats.TankArrived(boatIndex, reinterpret_cast<Tank*>(tanks.back().get()));
        return *tanks.back();
    }
    PathType pathType;
    std::vector<std::pair<int, int>> groups;
    std::vector<int> deployed;
    std::vector<int> requests;
    std::vector<std::unique_ptr<FakeUnit>> tanks;
    std::vector<FakeUnit*> unloadOrder;
    float timeBetweenLaunches = 1.5f;
};

// Straight-line ballistics (no gravity) and a record of every shot. The projectile a hit test is given is
// the double's own slot value: its damage, armour piercing and remote flags are the double's fields.
struct Shot {
    BulletType* bullet;
    platform::Vec3 position;
    platform::Vec3 velocity;
};

class RecordingGunnery : public BoatGunnery {
public:
    float FlightTime(const platform::Vec3& a, const platform::Vec3& b, float speed, float factor) override {
        return speed == 0 ? 0.0f : platform::Length(b - a) / speed * factor;
    }
    platform::Vec3 SolveBallisticVelocity(BulletType*, const platform::Vec3& from,
                                          const platform::Vec3& fromVelocity, const platform::Vec3& target,
                                          const platform::Vec3& targetVelocity, float t) override {
        if (t == 0)
            return {0, 0, 0};
        return ((target + targetVelocity * t) - (from + fromVelocity * t)) / t;
    }
    void Fire(BulletType* bullet, const platform::Vec3& position, const platform::Vec3& velocity) override {
        shots.push_back({bullet, position, velocity});
    }
    float DirectDamage(const BulletSlot&) override { return damage; }
    bool IsArmorPiercing(const BulletSlot&) override { return armorPiercing; }
    bool IsRemote(const BulletSlot&) override { return remote; }
    const BulletSlot& Slot() const { return *reinterpret_cast<const BulletSlot*>(this); }
    std::vector<Shot> shots;
    float damage = 10;
    bool armorPiercing = true;
    bool remote = false;
};

} // namespace boattest

class BoatsTest : public EffectsTest {
protected:
    static constexpr uint32_t kHostId = ScriptedSession::kHostId;
    static constexpr uint32_t kClientId = ScriptedSession::kClientId;
    static constexpr uint32_t kStrangerId = 0x300;

    void SetUp() override {
        EffectsTest::SetUp();
        ASSERT_EQ(MemInit(), 0);
        OpenIniErrorLog();
        players.groups = {{"Boats"}, {"Ships"}};
        SetPlayerLink(&players);
        missions.gunGuys = &gunGuys;
        missions.mortarGuys = &mortarGuys;
        missions.tanks = &tanks;
        paths = new PathManager;
        paths->SetupObstacles();
        engine->AddChild(paths);
        WriteText("WakeStrip.tga", tga_bytes::Build({}, {0xFFFFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0xFFFFFFFF}));
        modeltest::WriteDescription("Models/Patrol.zk3", boattest::kPatrolModel);
        modeltest::WriteDescription("Models/Sink.zk3", boattest::SinkAnimation(2));
        modeltest::WriteDescription("Models/TwoPart.zk3", boattest::kTwoPartModel);
        modeltest::WriteDescription("Models/Lct.zk3", boattest::LctModel(boattest::FourTankSlots()));
        modeltest::WriteDescription("Models/Carrier.zk3", boattest::kCarrierModel);
    }
    void TearDown() override {
        if (boats)
            SceneNode::DeleteNode(boats);
        boats = nullptr;
        SetPlayerLink(nullptr);
        net.End();
        EffectsTest::TearDown();
        OpenIniErrorLog();
        CloseIniErrorLog();
        _MemShutdown();
    }

    // Writes "Boats.ini" (with the guns' bullet) and builds a database of the bullet, effect, boat and
    // airplane kinds (airplanes from an "Airplanes.ini" the test writes, for the carriers' planes).
    TypeDatabase& LoadBoats(const std::string& text) {
        WriteTextIfChanged("Boats.ini", std::string(boattest::kTestShell) + text);
        delete database;
        database = new TypeDatabase;
        RegisterBulletKinds(*database);
        RegisterEffectKinds(*database);
        RegisterBoatKinds(*database);
        RegisterAirplaneKinds(*database);
        database->LoadAll();
        return *database;
    }
    BoatType* Type(const char* name) { return Find<BoatType>(name); }
    BoatType* LoadedType(const char* name) {
        BoatType* type = Type(name);
        if (type)
            type->Load();
        return type;
    }
    // The boat manager with the doubles, after the effect manager, as the engine's last child.
    BoatManager& MakeBoats() {
        if (!manager)
            MakeManager();
        boats = new BoatManager;
        engine->AddChild(boats);
        boats->Init();
        boats->SetMissionLink(&missions);
        boats->SetAirLink(&air);
        boats->SetCargoLink(&cargo);
        boats->SetGunnery(&gunnery);
        boats->SetTypeDatabase(database);
        return *boats;
    }
    // Boats on a straight line from start along step, one point a segment (no generator keeps it up: the
    // path holds 20 points).
    static void LayLine(Boat& boat, const platform::Vec3& start, const platform::Vec3& step) {
        SplinePath& path = *boat.GetPath();
        path.Truncate(0);
        for (int i = 0; i < 20; ++i)
            path.AddControlPoint(start + step * static_cast<float>(i), false);
    }
    std::vector<std::string> Errors() const { return folder.ErrorLines(); }

    // Delivers a packet of id with the payload (from byte 6) from sender through the session.
    void Deliver(uint32_t sender, int id, const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> bytes(kNetHeaderSize + payload.size(), 0);
        NetPutU16(bytes.data(), static_cast<uint32_t>(id));
        for (size_t i = 0; i < payload.size(); ++i)
            bytes[kNetHeaderSize + i] = payload[i];
        net.Receive(sender, bytes);
        net.Update(0.01f);
    }
    // Kills credited to the group of that name.
    int CreditsOf(const std::string& name) const {
        int n = 0;
        for (const auto& credit : players.credits)
            n += RecordingPlayerLink::NameOf(credit.group) == name ? 1 : 0;
        return n;
    }
    // Units of the definition reported out of play.
    int KilledCount(const TypeInfo* definition) const {
        int n = 0;
        for (const auto& killed : missions.killed)
            n += killed.definition == definition ? killed.count : 0;
        return n;
    }

    PathManager* paths = nullptr;
    BoatManager* boats = nullptr;
    RecordingMissionLink missions;
    RecordingPlayerLink players;
    boattest::RecordingAir air;
    boattest::RecordingCargo cargo;
    boattest::RecordingGunnery gunnery;
    ScriptedSession net;
    TypeInfo gunGuys, mortarGuys, tanks;
};
