// The airplanes' messages on the scripted session: the client's airplanes made from the host's
// announcements (refused ones keeping the ids in step), activated by their first path point, damaged only
// by the host's word; the host applying a client's hit report, crediting that client and telling everyone;
// short, foreign and malformed messages refused.
#include "battlefield/airplanes/AirplaneMessages.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/mission/HitSender.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/core/MemoryManager.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/AirplaneFixtures.h"
#include "tests/support/engine/ScriptedSession.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using platform::Vec3;
using unittest::AirplaneRecord;
using unittest::kHostileSections;

constexpr uint32_t kHost = ScriptedSession::kHostId;
constexpr uint32_t kClient = ScriptedSession::kClientId;

std::vector<uint8_t> Packet(int id, int size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
    NetPutU16(bytes.data(), static_cast<uint32_t>(id));
    return bytes;
}

std::vector<uint8_t> NewAirplane(int index, int size = kAirplaneNewSize) {
    std::vector<uint8_t> bytes = Packet(MSG_AIRPLANE_NEW, size);
    if (size >= kAirplaneNewSize)
        NetPutU32(bytes.data() + 6, static_cast<uint32_t>(index));
    return bytes;
}

void PutFloat(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    NetPutU32(at, bits);
}

std::vector<uint8_t> Hit(int message, int airplane, int section, float damage, uint32_t killer = 0) {
    std::vector<uint8_t> bytes =
        Packet(message, message == MSG_AIRPLANE_HIT ? kAirplaneHitSize : kAirplaneDamageSize);
    NetPutU16(bytes.data() + 6, static_cast<uint32_t>(airplane));
    NetPutU32(bytes.data() + 8, static_cast<uint32_t>(section));
    PutFloat(bytes.data() + 24, damage);
    if (message == MSG_AIRPLANE_DAMAGE)
        NetPutU32(bytes.data() + 29, killer);
    return bytes;
}

class AirplaneNetworkTest : public unittest::AirplaneTest {
protected:
    void SetUp() override {
        AirplaneTest::SetUp();
        platform::GameSeed(3);
        LoadAirplanes(AirplaneRecord("Cargo", "TRANSPORT", kHostileSections) +
                      AirplaneRecord("Unloaded", "TRANSPORT", kHostileSections));
        ASSERT_TRUE(folder.ErrorLines().empty()) << folder.ErrorLines()[0];
        ASSERT_NE(Loaded("Cargo"), nullptr);
        SetKillLineSink([this](const char* text) { shown.push_back(text); });
    }
    void TearDown() override {
        SetKillLineSink(nullptr);
        AirplaneTest::TearDown();
        net.End();
        if (heap)
            _MemShutdown();
    }
    void Start(bool host) {
        // Received messages live in the network heap.
        ASSERT_EQ(MemInit(), 0);
        heap = true;
        if (host)
            net.Host();
        else
            net.Join();
        MakeAirplanes();
        airplanes->RegisterNetHandler();
    }
    int CargoIndex() { return Type("Cargo")->GetIndex(); }
    // Six path points of the host for the client's airplane, from base index 0.
    void SendPath(int airplane, uint32_t sender = kHost) {
        for (int i = 0; i < 6; ++i) {
            PathSync sync;
            sync.unitIndex = airplane;
            sync.pointIndex = i;
            sync.version = 1;
            sync.point = {0, 30000.0f - 1000.0f * static_cast<float>(i), 1500};
            std::vector<uint8_t> bytes = Packet(MSG_AIRPLANE_SYNC, kAirplaneSyncSize);
            sync.Write(bytes.data(), kAirplanePathSync);
            net.Receive(sender, bytes);
        }
        net.Update();
    }

    ScriptedSession net;
    std::vector<std::string> shown;
    bool heap = false;
};

TEST_F(AirplaneNetworkTest, AClientMakesTheAnnouncedAirplanesAndRefusedOnesKeepTheIdsInStep) {
    Start(false);
    struct Case {
        const char* label;
        uint32_t sender;
        std::vector<uint8_t> bytes;
        int airplanes;
        int nextId;
    };
    const int bullet = database->Find("Test Round", BulletType::kCategory, false)->GetIndex();
    const std::vector<Case> cases = {
        {"a loaded type from the host", kHost, NewAirplane(CargoIndex()), 1, 1},
        {"an index beyond the database", kHost, NewAirplane(100000), 1, 2},
        {"a negative index", kHost, NewAirplane(-1), 1, 3},
        {"a record of another kind", kHost, NewAirplane(bullet), 1, 4},
        {"a type the mission did not load", kHost, NewAirplane(Type("Unloaded")->GetIndex()), 1, 5},
        {"another client's announcement", kClient, NewAirplane(CargoIndex()), 1, 5},
        {"a short message", kHost, NewAirplane(CargoIndex(), 9), 1, 5},
        {"the next good one", kHost, NewAirplane(CargoIndex()), 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        net.Receive(c.sender, c.bytes);
        net.Update();
        EXPECT_EQ(airplanes->GetAirplaneCount(), c.airplanes);
        EXPECT_EQ(airplanes->GetNextId(), c.nextId);
    }
    // The host's id 5 names the client's second airplane.
    EXPECT_EQ(airplanes->GetAirplane(1)->GetId(), 5);
    // A client's airplane waits, inactive and silent, for the host's path.
    Airplane* plane = airplanes->GetAirplane(0);
    EXPECT_FALSE(plane->IsActive());
    EXPECT_EQ(plane->GetEngineState(), EngineDead);
}

TEST_F(AirplaneNetworkTest, TheFirstUsablePathFromTheHostActivatesTheClientsAirplane) {
    Start(false);
    net.Receive(kHost, NewAirplane(CargoIndex()));
    net.Update();
    Airplane* plane = airplanes->GetAirplane(0);
    SendPath(0, kClient);
    EXPECT_FALSE(plane->IsActive());
    SendPath(0);
    EXPECT_TRUE(plane->IsActive());
    EXPECT_EQ(plane->GetEngineState(), EngineRunning);
    EXPECT_EQ(plane->GetPath()->GetControlPoint(5), Vec3(0, 25000, 1500));
}

TEST_F(AirplaneNetworkTest, AClientsHitIsReportedAndOnlyTheHostsDamageChangesTheAirplane) {
    Start(false);
    net.Receive(kHost, NewAirplane(CargoIndex()));
    net.Update();
    SendPath(0);
    Airplane* plane = airplanes->GetAirplane(0);
    plane->GetInstance()->SetNodeMatrix(0, platform::Translation(0, 1000, 500));
    BulletSlot slot;
    slot.type = dynamic_cast<BulletType*>(database->Find("Test Round", BulletType::kCategory, false));
    slot.firedByPlayer = true;
    Vec3 hit;
    EXPECT_EQ(airplanes->HitTest({0, 0, 500}, {0, 2000, 500}, slot, &hit), kImpactAirplane);
    EXPECT_EQ(plane->GetSectionHealth(kSectionTail), 20.0f);
    EXPECT_EQ(plane->GetSectionHealth(kSectionFuselage), 35.0f);
    ASSERT_EQ(ScriptedSession::SentTo(kHost, MSG_AIRPLANE_HIT), 1);
    // A copy of another machine's shot reports nothing.
    slot.remote = true;
    airplanes->HitTest({0, 0, 500}, {0, 2000, 500}, slot, &hit);
    EXPECT_EQ(ScriptedSession::SentTo(kHost, MSG_AIRPLANE_HIT), 1);

    // Damage from anyone but the host is refused.
    net.Receive(kClient, Hit(MSG_AIRPLANE_DAMAGE, 0, kSectionNose, 30, kClient));
    net.Update();
    EXPECT_TRUE(plane->IsAlive());
    net.Receive(kHost, Hit(MSG_AIRPLANE_DAMAGE, 0, kSectionNose, 30, kClient));
    net.Update();
    EXPECT_FALSE(plane->IsAlive());
    EXPECT_EQ(shown, std::vector<std::string>{"Ivo destroyed Cargo"});
    // The host credits the kill; a client never does.
    EXPECT_TRUE(players.credits.empty());
    EXPECT_EQ(kills.killed.size(), 1u);
}

TEST_F(AirplaneNetworkTest, TheHostAppliesAClientsHitCreditsThatClientAndTellsEveryone) {
    Start(true);
    airplanes->SpawnGroup(1, Type("Cargo"));
    EXPECT_EQ(
        ScriptedSession::SentTo(0, MSG_AIRPLANE_NEW) + ScriptedSession::SentTo(kClient, MSG_AIRPLANE_NEW), 1);
    Airplane* plane = airplanes->GetAirplane(0);
    struct Refused {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> nanDamage = Hit(MSG_AIRPLANE_HIT, 0, kSectionNose, 0);
    PutFloat(nanDamage.data() + 24, std::numeric_limits<float>::quiet_NaN());
    std::vector<uint8_t> infinitePoint = Hit(MSG_AIRPLANE_HIT, 0, kSectionNose, 10);
    PutFloat(infinitePoint.data() + 12, std::numeric_limits<float>::infinity());
    std::vector<uint8_t> shortHit = Hit(MSG_AIRPLANE_HIT, 0, kSectionNose, 10);
    shortHit.resize(20);
    const std::vector<Refused> refused = {
        {"section 5", Hit(MSG_AIRPLANE_HIT, 0, 5, 10)},
        {"section -1", Hit(MSG_AIRPLANE_HIT, 0, -1, 10)},
        {"negative damage", Hit(MSG_AIRPLANE_HIT, 0, kSectionNose, -10)},
        {"NaN damage", nanDamage},
        {"an infinite point", infinitePoint},
        {"a short message", shortHit},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.label);
        net.Receive(kClient, r.bytes);
        net.Update();
        EXPECT_EQ(plane->GetSectionHealth(kSectionNose), 25.0f);
    }
    EXPECT_EQ(ScriptedSession::SentTo(kClient, MSG_AIRPLANE_DAMAGE), 0);

    net.Receive(kClient, Hit(MSG_AIRPLANE_HIT, 0, kSectionNose, 30));
    net.Update();
    EXPECT_FALSE(plane->IsAlive());
    ASSERT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(players.credits[0].killerId, kClient);
    EXPECT_EQ(g_hitSender, 0u);
    EXPECT_EQ(shown, std::vector<std::string>{"Ivo destroyed Cargo"});
    const auto sent = ScriptedSession::SentPackets(kClient, MSG_AIRPLANE_DAMAGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(NetGetU32(sent[0].data() + 29), kClient);
    EXPECT_EQ(static_cast<int32_t>(NetGetU32(sent[0].data() + 8)), kSectionNose);
}

TEST_F(AirplaneNetworkTest, TheHostTellsTheClientsWhenTheGroundEndsAnIntactAirplane) {
    Start(true);
    Airplane* plane = airplanes->CreateAirplane(Type("Cargo"), 0, -1);
    SplinePath* path = plane->GetPath();
    path->Truncate(0);
    for (int i = 0; i < 6; ++i)
        path->AddControlPoint({0, 0, -5000.0f - 100.0f * static_cast<float>(i)}, false);
    Step(0.1f);
    EXPECT_FALSE(plane->IsActive());
    EXPECT_TRUE(LoggedLine("Airplane Cargo went underground"));
    EXPECT_EQ(ScriptedSession::SentTo(0, MSG_AIRPLANE_DESTROYED) +
                  ScriptedSession::SentTo(kClient, MSG_AIRPLANE_DESTROYED),
              1);
}

} // namespace
