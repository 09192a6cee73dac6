// The boat messages 0x201-0x205 through the scripted session: what the host sends, what a client makes of
// it (keeping the host's numbering past boats it cannot show), the hit reports the host applies, and the
// malformed or foreign packets both drop.
#include "tests/support/battlefield/BoatFixtures.h"

#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/mission/HitSender.h"
#include "battlefield/paths/PathSync.h"
#include "tests/support/engine/LogCapture.h"

#include <cstring>
#include <limits>

using boattest::BoatRecord;
using boattest::GunRecord;

namespace {

std::string MessageBoatRecords() {
    return GunRecord(1, "ANTI_GROUND") + GunRecord(2, "ANTI_GROUND") +
           BoatRecord("Patrol", "PATROL_BOAT", "Models/Patrol.zk3", "animSink = Models/Sink.zk3\r\n") +
           BoatRecord("Craft", "LCT", "Models/Lct.zk3", "animSink = Models/Sink.zk3\r\n");
}

void PutI16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

float GetF32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// The payload (from byte 6) of a hit report or damage message.
std::vector<uint8_t> Hit(int boat, int node, float damage, bool withKiller = false, uint32_t killer = 0) {
    std::vector<uint8_t> out;
    PutI16(out, boat);
    PutU32(out, static_cast<uint32_t>(node));
    PutF32(out, 0);
    PutF32(out, 0);
    PutF32(out, 0);
    PutF32(out, damage);
    out.push_back(1);
    if (withKiller)
        PutU32(out, killer);
    return out;
}

std::vector<uint8_t> Index(int value) {
    std::vector<uint8_t> out;
    PutI16(out, value);
    return out;
}

// One path point of boat 0 as the host sends it, with the sink kind.
std::vector<uint8_t> Sync(int boat, int point, const platform::Vec3& at, uint8_t sinkKind) {
    PathSync sync;
    sync.unitIndex = boat;
    sync.pointIndex = point;
    sync.version = 1;
    sync.point = at;
    uint8_t packet[kBoatSyncSize] = {};
    sync.Write(packet, kBoatPathSync);
    packet[18] = sinkKind;
    return std::vector<uint8_t>(packet + kNetHeaderSize, packet + kBoatSyncSize);
}

} // namespace

class BoatMessagesTest : public BoatsTest {
protected:
    void SetUp() override {
        BoatsTest::SetUp();
        LoadBoats(MessageBoatRecords());
        ASSERT_EQ(Errors(), std::vector<std::string>{});
        ASSERT_NE(LoadedType("Patrol"), nullptr);
        ASSERT_NE(LoadedType("Craft"), nullptr);
        platform::GameSeed(3);
    }
    // A client with the host's patrol boat 0, its path known.
    Boat& ClientBoat() {
        net.Join();
        MakeBoats();
        Deliver(kHostId, MSG_BOAT_NEW, Index(Type("Patrol")->GetIndex()));
        EXPECT_EQ(boats->GetBoatCount(), 1);
        Boat& boat = *boats->GetBoat(0);
        EXPECT_FALSE(boat.IsActive());
        for (int i = 0; i < 8; ++i)
            Deliver(kHostId, MSG_BOAT_SYNC, Sync(0, i, {0, 9000.0f - 1200.0f * static_cast<float>(i), 0}, 0));
        return boat;
    }
};

TEST_F(BoatMessagesTest, TheHostAnnouncesItsBoatsAndTheirPaths) {
    net.Host();
    MakeBoats();
    boats->AddBoats(2, Type("Patrol"));
    const auto announced = ScriptedSession::SentPackets(kClientId, MSG_BOAT_NEW);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0].size(), static_cast<size_t>(kBoatNewSize));
    EXPECT_EQ(announced[0][6] | (announced[0][7] << 8), Type("Patrol")->GetIndex());
    Step(0.05f);
    const auto syncs = ScriptedSession::SentPackets(0, MSG_BOAT_SYNC);
    ASSERT_GE(syncs.size(), 16u);
    int forBoat1 = 0;
    for (const auto& packet : syncs) {
        ASSERT_EQ(packet.size(), static_cast<size_t>(kBoatSyncSize));
        EXPECT_EQ(packet[18], NotSinking);
        forBoat1 += (packet[6] | (packet[7] << 8)) == 1 ? 1 : 0;
    }
    EXPECT_EQ(forBoat1, 8);
}

TEST_F(BoatMessagesTest, AClientFollowsTheHostsBoatsAndMessages) {
    Boat& boat = ClientBoat();
    EXPECT_TRUE(boat.IsActive());
    EXPECT_EQ(boat.GetPath()->GetControlPoint(1).y, 7800.0f);
    // The host's damage, then its sinking.
    Deliver(kHostId, MSG_BOAT_DAMAGE, Hit(0, 11, 30, true, 0));
    EXPECT_EQ(boat.GetHullHealth(), 70.0f);
    Deliver(kHostId, MSG_BOAT_DAMAGE, Hit(0, 11, 80, true, kHostId));
    EXPECT_FALSE(boat.IsInPlay());
    EXPECT_TRUE(players.credits.empty());
    EXPECT_EQ(boat.GetSinkTimer(), std::numeric_limits<float>::max());
    Deliver(kHostId, MSG_BOAT_SYNC, Sync(0, 8, {0, -600, 0}, SinkingAtSea));
    EXPECT_EQ(boat.GetState(), BoatState::Sinking);
    EXPECT_EQ(boat.GetSinkKind(), SinkingAtSea);
}

TEST_F(BoatMessagesTest, AClientLandsItsCraftOnTheHostsWord) {
    net.Join();
    MakeBoats();
    Deliver(kHostId, MSG_BOAT_NEW, Index(Type("Craft")->GetIndex()));
    Boat& craft = *boats->GetBoat(0);
    EXPECT_TRUE(craft.IsInPlay());
    Deliver(kHostId, MSG_BOAT_LANDED, Index(0));
    EXPECT_FALSE(craft.IsInPlay());
    EXPECT_EQ(craft.GetModel()->GetSpeed(), 1.0f);
    EXPECT_FALSE(craft.GetModel()->GetLoop());
}

TEST_F(BoatMessagesTest, TheHostLandsItsCraftReliably) {
    net.Host();
    MakeBoats();
    Boat& craft = *boats->GetBoat(boats->AddBoats(1, Type("Craft")));
    craft.SetLandingTimer(0.01f);
    Step(0.05f);
    EXPECT_FALSE(craft.IsInPlay());
    ASSERT_EQ(ScriptedSession::SentTo(kClientId, MSG_BOAT_LANDED), 1);
    const auto& sent = ScriptedSession::Peer()->sent;
    bool reliable = false;
    for (const auto& packet : sent)
        if (NetGetU16(packet.bytes.data()) == MSG_BOAT_LANDED)
            reliable = (packet.bytes[2] & kNetHeaderReliable) != 0;
    EXPECT_TRUE(reliable);
}

TEST_F(BoatMessagesTest, TheHostAppliesAClientsHitAndReportsTheKiller) {
    net.Host();
    MakeBoats();
    Boat& boat = *boats->GetBoat(boats->AddBoats(1, Type("Patrol")));
    Deliver(kClientId, MSG_BOAT_HIT, Hit(0, 11, 40));
    EXPECT_EQ(boat.GetHullHealth(), 60.0f);
    Deliver(kClientId, MSG_BOAT_HIT, Hit(0, 11, 70));
    EXPECT_FALSE(boat.IsInPlay());
    ASSERT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(players.credits[0].killerId, kClientId);
    EXPECT_EQ(g_hitSender, 0u);
    const auto damage = ScriptedSession::SentPackets(kClientId, MSG_BOAT_DAMAGE);
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_EQ(damage[0].size(), static_cast<size_t>(kBoatDamageSize));
    EXPECT_EQ(GetU32(damage[0], 29), 0u);
    EXPECT_EQ(GetU32(damage[1], 29), kClientId);
    EXPECT_FLOAT_EQ(GetF32(damage[1], 24), 70.0f);
}

TEST_F(BoatMessagesTest, AnExplosionReportsEachNodesShareOfTheDamage) {
    net.Host();
    MakeBoats();
    Boat& boat = *boats->GetBoat(boats->AddBoats(1, Type("Patrol")));
    LayLine(boat, {0, 8000, 0}, {0, -1200, 0});
    Step(0.05f);
    platform::Vec3 hull;
    boat.GetModel()->GetNodePosition(11, hull);
    const platform::Vec3 centre = hull + platform::Vec3{0, 0, 100};
    platform::Vec3 contact;
    float factor = 0;
    ASSERT_TRUE(boat.GetModel()->IntersectSphere(11, centre, 150, &contact, &factor));
    ASSERT_LT(factor, 1.0f);
    boats->SplashDamage(centre, 150, 100, true, true);
    const auto reports = ScriptedSession::SentPackets(kHostId, MSG_BOAT_HIT);
    ASSERT_FALSE(reports.empty());
    bool hullReport = false;
    for (const auto& packet : reports)
        if (GetU32(packet, 8) == 11u) {
            hullReport = true;
            EXPECT_FLOAT_EQ(GetF32(packet, 24), factor * 100);
        }
    EXPECT_TRUE(hullReport);
    // Nothing is applied before the report comes back to the host.
    EXPECT_EQ(boat.GetHullHealth(), 100.0f);
}

TEST_F(BoatMessagesTest, MalformedOrForeignPacketsAreDropped) {
    Boat& boat = ClientBoat();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* label;
        uint32_t sender;
        int id;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"new, short", kHostId, MSG_BOAT_NEW, {static_cast<uint8_t>(Type("Patrol")->GetIndex())}},
        {"new, not from the host", kStrangerId, MSG_BOAT_NEW, Index(Type("Patrol")->GetIndex())},
        {"new, from a client", kClientId, MSG_BOAT_NEW, Index(Type("Patrol")->GetIndex())},
        {"sync, negative index", kHostId, MSG_BOAT_SYNC, Sync(-1, 3, {5000, 5000, 0}, 0)},
        {"sync, index past the list", kHostId, MSG_BOAT_SYNC, Sync(1, 3, {5000, 5000, 0}, 0)},
        {"sync, bad sink kind", kHostId, MSG_BOAT_SYNC, Sync(0, 8, {0, -600, 0}, 3)},
        {"sync, not from the host", kStrangerId, MSG_BOAT_SYNC, Sync(0, 8, {0, -600, 0}, SinkingAtSea)},
        {"damage, short", kHostId, MSG_BOAT_DAMAGE, Hit(0, 11, 30)},
        {"damage, not a number", kHostId, MSG_BOAT_DAMAGE, Hit(0, 11, nan, true)},
        {"damage, negative", kHostId, MSG_BOAT_DAMAGE, Hit(0, 11, -50, true)},
        {"damage, infinite", kHostId, MSG_BOAT_DAMAGE,
         Hit(0, 11, std::numeric_limits<float>::infinity(), true)},
        {"damage, node outside the model", kHostId, MSG_BOAT_DAMAGE, Hit(0, 99, 30, true)},
        {"damage, not from the host", kStrangerId, MSG_BOAT_DAMAGE, Hit(0, 11, 30, true)},
        {"damage, from a client", kClientId, MSG_BOAT_DAMAGE, Hit(0, 11, 30, true)},
        {"hit, on a client", kHostId, MSG_BOAT_HIT, Hit(0, 11, 30)},
        {"landed, short", kHostId, MSG_BOAT_LANDED, {0}},
        {"landed, negative index", kHostId, MSG_BOAT_LANDED, Index(-1)},
        {"landed, not from the host", kStrangerId, MSG_BOAT_LANDED, Index(0)},
        {"landed, from a client", kClientId, MSG_BOAT_LANDED, Index(0)},
    };
    const platform::Vec3 point = boat.GetPath()->GetControlPoint(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Deliver(c.sender, c.id, c.payload);
        EXPECT_EQ(boats->GetBoatCount(), 1);
        EXPECT_EQ(boat.GetHullHealth(), 100.0f);
        EXPECT_TRUE(boat.IsInPlay());
        EXPECT_EQ(boat.GetSinkKind(), NotSinking);
        EXPECT_EQ(boat.GetPath()->GetControlPoint(3).y, point.y);
    }
    // The same messages well formed and from the host take effect.
    Deliver(kHostId, MSG_BOAT_DAMAGE, Hit(0, 11, 30, true));
    EXPECT_EQ(boat.GetHullHealth(), 70.0f);
    Deliver(kHostId, MSG_BOAT_NEW, Index(Type("Patrol")->GetIndex()));
    EXPECT_EQ(boats->GetBoatCount(), 2);
}

// The host made each of these boats; the client cannot show them, yet keeps their indices, so that the
// host's next boat and the messages naming it reach the same boat on both machines.
TEST_F(BoatMessagesTest, AClientKeepsTheHostsNumberingPastAnnouncementsItCannotUse) {
    LogCapture capture;
    Boat& first = ClientBoat();
    const int gun = Find<BoatGunType>("Boat Gun 1")->GetIndex();
    const struct {
        const char* label;
        std::vector<uint8_t> payload;
        std::string line;
    } cases[] = {
        {"not a boat", Index(gun),
         "BoatManager: new boat of record " + std::to_string(gun) +
             " is no loaded boat type; index 1 skipped"},
        {"no record", Index(0xFFFF),
         "BoatManager: new boat of record 65535 is no loaded boat type; index 3 skipped"},
    };
    int count = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogLines().clear();
        Deliver(kHostId, MSG_BOAT_NEW, c.payload);
        ++count;
        EXPECT_EQ(boats->GetBoatCount(), count);
        EXPECT_EQ(boats->GetBoat(count - 1), nullptr);
        EXPECT_EQ(LinesContaining(c.line), 1) << (LogLines().empty() ? "" : LogLines().back());
        // Messages to the skipped index find no boat.
        Deliver(kHostId, MSG_BOAT_DAMAGE, Hit(count - 1, 11, 30, true));
        Deliver(kHostId, MSG_BOAT_LANDED, Index(count - 1));
        // The host's next boat takes the host's next index; the damage naming it reaches it alone.
        Deliver(kHostId, MSG_BOAT_NEW, Index(Type("Patrol")->GetIndex()));
        ++count;
        ASSERT_EQ(boats->GetBoatCount(), count);
        Boat* made = boats->GetBoat(count - 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetIndex(), count - 1);
        Deliver(kHostId, MSG_BOAT_DAMAGE, Hit(count - 1, 11, 30, true));
        EXPECT_EQ(made->GetHullHealth(), 70.0f);
        EXPECT_EQ(first.GetHullHealth(), 100.0f);
    }
    // The skipped indices hold nothing in play and nothing to hit.
    EXPECT_FALSE(boats->AllBoatsDone());
    platform::Vec3 hit;
    BulletSlot slot;
    EXPECT_EQ(boats->HitTest({0, 0, 90000}, {0, 0, 80000}, slot, &hit), kImpactNone);
    boats->SplashDamage({0, 0, 90000}, 10, 1, true, true);
    boats->PlaneLost(nullptr, false, 1);
    EXPECT_FALSE(boats->IsLandingCraftNear({0, 0, 90000}, 1));
    boats->Reset();
    EXPECT_EQ(boats->GetBoatCount(), 0);
}
