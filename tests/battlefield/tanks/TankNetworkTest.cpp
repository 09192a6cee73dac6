// The tank messages on the scripted transport: the host announces tanks and sends their path points,
// applies every hit report (its own shots come back to it) and relays the damage with the killer's id; a
// client makes the announced tanks with the host's indices (keeping them past tanks it cannot show),
// follows the points, takes damage only from the host's damage messages and drops malformed ones.
#include "battlefield/bullets/BulletType.h"
#include "battlefield/mission/HitSender.h"
#include "battlefield/mission/KillLine.h"
#include "battlefield/paths/PathSync.h"
#include "battlefield/tanks/TankMessages.h"
#include "engine/core/MemoryManager.h"
#include "engine/model/ModelInstance.h"
#include "tests/support/battlefield/TankFixtures.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScriptedSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using platform::Vec3;
using tanktest::TankRecord;

std::vector<uint8_t> Packet(int length) {
    return std::vector<uint8_t>(static_cast<size_t>(length), 0);
}

void PutFloat(std::vector<uint8_t>& p, int at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    NetPutU32(p.data() + at, bits);
}

float FloatAt(const std::vector<uint8_t>& p, int at) {
    uint32_t bits = NetGetU32(p.data() + at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<uint8_t> NewTank(int typeIndex, int craft) {
    std::vector<uint8_t> p = Packet(kTankNewLength);
    NetPutU32(p.data() + kTankNewTypeOffset, static_cast<uint32_t>(typeIndex));
    NetPutU32(p.data() + kTankNewCraftOffset, static_cast<uint32_t>(craft));
    return p;
}

// A hit or damage packet of the given length.
std::vector<uint8_t> Hit(int length, int tank, int zone, const Vec3& point, float damage, bool armorPiercing,
                         uint32_t killer = 0) {
    std::vector<uint8_t> p = Packet(length);
    NetPutU16(p.data() + kTankIndexOffset, static_cast<uint32_t>(tank));
    NetPutU32(p.data() + kTankZoneOffset, static_cast<uint32_t>(zone));
    PutFloat(p, kTankPointOffset, point.x);
    PutFloat(p, kTankPointOffset + 4, point.y);
    PutFloat(p, kTankPointOffset + 8, point.z);
    PutFloat(p, kTankDamageValueOffset, damage);
    p[kTankArmorOffset] = armorPiercing ? 1 : 0;
    if (length >= kTankDamageLength)
        NetPutU32(p.data() + kTankKillerOffset, killer);
    return p;
}

class TankNetworkTest : public tanktest::TankTest {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        TankTest::SetUp();
        platform::GameSeed(3);
        SetKillLineSink([this](const char* text) { killLines.push_back(text); });
    }
    void TearDown() override {
        SetKillLineSink(nullptr);
        g_hitSender = 0;
        TankTest::TearDown();
        net.reset();
        _MemShutdown();
    }
    TankType& Prepare(bool host) {
        net = std::make_unique<ScriptedSession>();
        if (host)
            net->Host();
        else
            net->Join();
        net->AddSecondClient();
        LoadTanks(TankRecord("Medium", "Models\\Tank.zk3"));
        TankType* type = FindTank("Medium");
        EXPECT_NE(type, nullptr);
        type->Load();
        MakeTankManager();
        tanks->RegisterNetHandler();
        return *type;
    }
    Tank& Standing(TankType& type, const Vec3& at) {
        Tank* tank = tanks->SpawnTank(&type, -1);
        tank->RideAboard(platform::Translation(at.x, at.y, at.z), {at.x, at.y, at.z}, {0, 1, 0}, 0, {0, 0, 0},
                         0);
        return *tank;
    }

    // A packet from a player: the id and an unreliable header in front of the payload, delivered at once.
    void Deliver(uint32_t sender, int id, std::vector<uint8_t> packet) {
        NetPutU16(packet.data(), static_cast<uint32_t>(id));
        NetPutU32(packet.data() + 2, 0);
        net->Receive(sender, packet);
        net->Update();
    }
    // Packets of that id given to the transport for any player, each distinct packet once.
    static std::vector<std::vector<uint8_t>> Sent(int id) {
        std::vector<std::vector<uint8_t>> seen;
        for (const auto& sent : ScriptedSession::Peer()->sent)
            if (sent.bytes.size() >= kNetHeaderSize &&
                NetGetU16(sent.bytes.data()) == static_cast<uint32_t>(id) &&
                std::find(seen.begin(), seen.end(), sent.bytes) == seen.end())
                seen.push_back(sent.bytes);
        return seen;
    }

    std::unique_ptr<ScriptedSession> net;
    std::vector<std::string> killLines;
};

TEST_F(TankNetworkTest, TheHostAnnouncesEachTankAndSendsItsPathPointsInWholeUnits) {
    TankType& type = Prepare(true);
    craft.craft = {{0, 3000, 0}};
    tanks->SpawnTank(&type, 0);
    Tank* driving = tanks->SpawnTank(&type, -1);
    const auto news = Sent(MSG_TANK_NEW);
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].size(), static_cast<size_t>(kTankNewLength));
    EXPECT_EQ(static_cast<int32_t>(NetGetU32(news[0].data() + kTankNewTypeOffset)), type.GetIndex());
    EXPECT_EQ(static_cast<int32_t>(NetGetU32(news[0].data() + kTankNewCraftOffset)), 0);
    EXPECT_EQ(static_cast<int32_t>(NetGetU32(news[1].data() + kTankNewCraftOffset)), -1);
    StartDriving(*driving, {0, 1500.7f, 0}, {0, 1, 0});
    Run(1.0f);
    const auto syncs = Sent(MSG_TANK_SYNC);
    ASSERT_GE(syncs.size(), 6u);
    PathSync first;
    ASSERT_TRUE(first.Read(syncs[0].data(), static_cast<int>(syncs[0].size()), kTankPathSync));
    EXPECT_EQ(syncs[0].size(), static_cast<size_t>(kTankSyncLength));
    EXPECT_EQ(first.unitIndex, 1);
    EXPECT_EQ(first.point.y, 1500.0f);
    // Only the tank on land sends; the one aboard waits for its craft.
    for (const auto& sync : syncs)
        EXPECT_EQ(static_cast<int16_t>(NetGetU16(sync.data() + kTankIndexOffset)), 1);
}

TEST_F(TankNetworkTest, TheHostAppliesAClientsHitAndRelaysItWithTheKiller) {
    TankType& type = Prepare(true);
    Tank& tank = Standing(type, {0, 2000, 0});
    Deliver(ScriptedSession::kClientId, MSG_TANK_HIT, Hit(kTankHitLength, 0, 0, {1, 2, 3}, 60, true));
    EXPECT_FLOAT_EQ(tank.GetBaseHealth(), 40.0f);
    Deliver(ScriptedSession::kClientId, MSG_TANK_HIT, Hit(kTankHitLength, 0, 0, {1, 2, 3}, 60, true));
    EXPECT_FALSE(tank.IsAlive());
    ASSERT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(players.credits[0].killerId, ScriptedSession::kClientId);
    EXPECT_EQ(g_hitSender, 0u);
    ASSERT_EQ(killLines.size(), 1u);
    EXPECT_EQ(killLines[0], "Ivo destroyed Medium");
    const auto relayed = Sent(MSG_TANK_DAMAGE);
    ASSERT_EQ(relayed.size(), 2u);
    std::vector<uint32_t> killers;
    for (const auto& p : relayed) {
        ASSERT_EQ(p.size(), static_cast<size_t>(kTankDamageLength));
        EXPECT_EQ(static_cast<int32_t>(NetGetU32(p.data() + kTankZoneOffset)), 0);
        EXPECT_FLOAT_EQ(FloatAt(p, kTankPointOffset + 8), 3.0f);
        EXPECT_FLOAT_EQ(FloatAt(p, kTankDamageValueOffset), 60.0f);
        killers.push_back(NetGetU32(p.data() + kTankKillerOffset));
    }
    // The first hit killed nothing, the second names the reporting player.
    EXPECT_EQ(killers, (std::vector<uint32_t>{0, ScriptedSession::kClientId}));
}

TEST_F(TankNetworkTest, TheHostsOwnShotIsAppliedWhenItsReportComesBack) {
    TankType& type = Prepare(true);
    Tank& tank = Standing(type, {0, 0, 0});
    Vec3 hit;
    EXPECT_EQ(tanks->HitTest({-100, 0, 20}, {100, 0, 20}, 60, true, false, &hit), kImpactTank);
    // Reported, not applied yet.
    EXPECT_FLOAT_EQ(tank.GetBaseHealth(), 100.0f);
    ASSERT_EQ(Sent(MSG_TANK_HIT).size(), 1u);
    net->Update();
    EXPECT_FLOAT_EQ(tank.GetBaseHealth(), 40.0f);
    // A remote copy's hit reports nothing.
    EXPECT_EQ(tanks->HitTest({-100, 0, 20}, {100, 0, 20}, 60, true, true, &hit), kImpactTank);
    EXPECT_EQ(Sent(MSG_TANK_HIT).size(), 1u);
}

TEST_F(TankNetworkTest, AClientMakesTheHostsTanksAndFollowsTheirPoints) {
    TankType& type = Prepare(false);
    craft.craft = {{0, 3000, 0}};
    Deliver(ScriptedSession::kHostId, MSG_TANK_NEW, NewTank(type.GetIndex(), 0));
    Deliver(ScriptedSession::kHostId, MSG_TANK_NEW, NewTank(type.GetIndex(), -1));
    ASSERT_EQ(tanks->GetTankCount(), 2);
    EXPECT_FALSE(tanks->GetTank(0)->IsOnLand());
    ASSERT_EQ(craft.arrivals.size(), 1u);
    EXPECT_EQ(craft.arrivals[0].second, tanks->GetTank(0));
    // The client sends no announcements of its own.
    EXPECT_TRUE(Sent(MSG_TANK_NEW).empty());
    // Six points of the host's path make it usable: the tank is on land and rides it.
    Tank* aboard = tanks->GetTank(0);
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> p = Packet(kTankSyncLength);
        PathSync sync;
        sync.unitIndex = 0;
        sync.pointIndex = i;
        sync.version = 1;
        sync.point = {0, 1500.0f + 150.0f * static_cast<float>(i), 0};
        sync.Write(p.data(), kTankPathSync);
        Deliver(ScriptedSession::kHostId, MSG_TANK_SYNC, p);
    }
    EXPECT_TRUE(aboard->IsOnLand());
    EXPECT_FLOAT_EQ(aboard->GetPath()->GetControlPoint(7).y, 2550.0f);
    Run(1.0f);
    EXPECT_GT(aboard->GetPosition().y, 1500.0f);
    // Hit reports are the host's business.
    Deliver(ScriptedSession::kSecondClientId, MSG_TANK_HIT, Hit(kTankHitLength, 0, 0, {}, 500, true));
    Deliver(ScriptedSession::kHostId, MSG_TANK_HIT, Hit(kTankHitLength, 0, 0, {}, 500, true));
    EXPECT_TRUE(aboard->IsAlive());
    EXPECT_FLOAT_EQ(aboard->GetBaseHealth(), 100.0f);
    // The host's damage counts, and names the killer's line; the client credits nobody.
    Deliver(ScriptedSession::kHostId, MSG_TANK_DAMAGE,
            Hit(kTankDamageLength, 0, 1, {}, 100, true, ScriptedSession::kSecondClientId));
    EXPECT_FALSE(aboard->IsAlive());
    EXPECT_TRUE(players.credits.empty());
    ASSERT_EQ(killLines.size(), 1u);
    EXPECT_EQ(killLines[0], "Oda destroyed Medium");
}

TEST_F(TankNetworkTest, AClientRemovesATankBeyond7000UnitsWithoutCredit) {
    TankType& type = Prepare(false);
    Deliver(ScriptedSession::kHostId, MSG_TANK_NEW, NewTank(type.GetIndex(), -1));
    Deliver(ScriptedSession::kHostId, MSG_TANK_NEW, NewTank(type.GetIndex(), -1));
    ASSERT_EQ(tanks->GetTankCount(), 2);
    Tank* far = tanks->GetTank(0);
    Tank* near = tanks->GetTank(1);
    // Without a usable path from the host neither moves.
    far->RideAboard(platform::Translation(0, 7001, 0), {0, 7001, 0}, {0, 1, 0}, 0, {0, 0, 0}, 0);
    near->RideAboard(platform::Translation(0, 6999, 0), {0, 6999, 0}, {0, 1, 0}, 0, {0, 0, 0}, 0);
    Step(0.05f);
    EXPECT_FALSE(far->IsActive());
    EXPECT_FALSE(far->IsAlive());
    EXPECT_TRUE(near->IsActive());
    EXPECT_TRUE(players.credits.empty());
    // The host's copy drives on: the client's mission does not count it.
    EXPECT_TRUE(missionReports.killed.empty());
}

TEST_F(TankNetworkTest, AClientDropsMalformedAndForeignPackets) {
    TankType& type = Prepare(false);
    craft.craft = {{0, 3000, 0}};
    Deliver(ScriptedSession::kHostId, MSG_TANK_NEW, NewTank(type.GetIndex(), -1));
    ASSERT_EQ(tanks->GetTankCount(), 1);
    Tank* tank = tanks->GetTank(0);
    const uint32_t host = ScriptedSession::kHostId;
    const uint32_t other = ScriptedSession::kSecondClientId;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BulletType* shell = Find<BulletType>("Test Shell");
    ASSERT_NE(shell, nullptr);
    std::vector<uint8_t> shortNew = NewTank(type.GetIndex(), -1);
    shortNew.resize(10);
    struct Case {
        const char* what;
        uint32_t sender;
        int id;
        std::vector<uint8_t> packet;
    } cases[] = {
        {"a short announcement", host, MSG_TANK_NEW, shortNew},
        {"an announcement from a client", other, MSG_TANK_NEW, NewTank(type.GetIndex(), -1)},
        {"a zone outside 0-3", host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, 0, 7, {}, 500, true)},
        {"a negative zone", host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, 0, -1, {}, 500, true)},
        {"a damage that is not a number", host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, 0, 0, {}, nan, true)},
        {"an infinite damage", host, MSG_TANK_DAMAGE,
         Hit(kTankDamageLength, 0, 0, {}, std::numeric_limits<float>::infinity(), true)},
        {"a point that is not a number", host, MSG_TANK_DAMAGE,
         Hit(kTankDamageLength, 0, 0, {nan, 0, 0}, 500, true)},
        {"a negative damage that would heal", host, MSG_TANK_DAMAGE,
         Hit(kTankDamageLength, 0, 0, {}, -500, true)},
        {"damage from a client", other, MSG_TANK_DAMAGE, Hit(kTankDamageLength, 0, 0, {}, 500, true)},
        {"a short damage message", host, MSG_TANK_DAMAGE, Hit(kTankHitLength, 0, 0, {}, 500, true)},
        {"a tank index outside the list", host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, 3, 0, {}, 500, true)},
        {"a negative tank index", host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, -1, 0, {}, 500, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver(c.sender, c.id, c.packet);
        EXPECT_EQ(tanks->GetTankCount(), 1);
        EXPECT_TRUE(tank->IsAlive());
        EXPECT_FLOAT_EQ(tank->GetBaseHealth(), 100.0f);
    }
    // Points from a client are not the host's.
    std::vector<uint8_t> p = Packet(kTankSyncLength);
    PathSync sync;
    sync.version = 1;
    sync.point = {0, 1500, 0};
    sync.Write(p.data(), kTankPathSync);
    Deliver(other, MSG_TANK_SYNC, p);
    EXPECT_EQ(tank->GetPath()->GetPointRecord(0).version, 0);
    // The same from the host is taken.
    Deliver(host, MSG_TANK_SYNC, p);
    EXPECT_EQ(tank->GetPath()->GetPointRecord(0).version, 1);
    // A well-formed damage message is applied.
    Deliver(host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, 0, 0, {}, 30, true));
    EXPECT_FLOAT_EQ(tank->GetBaseHealth(), 70.0f);
}

// The host made each of these tanks; the client cannot show them, yet keeps their indices, so that the
// host's next tank and the messages naming it reach the same tank on both machines.
TEST_F(TankNetworkTest, AClientKeepsTheHostsNumberingPastAnnouncementsItCannotUse) {
    LogCapture capture;
    TankType& type = Prepare(false);
    craft.craft = {{0, 3000, 0}};
    BulletType* shell = Find<BulletType>("Test Shell");
    ASSERT_NE(shell, nullptr);
    const uint32_t host = ScriptedSession::kHostId;
    const struct {
        const char* what;
        std::vector<uint8_t> packet;
        const char* line;
    } cases[] = {
        {"a type index outside the database", NewTank(9999, -1),
         "TankManager: new tank of record 9999 for craft -1 is no loaded tank type; index 0 skipped"},
        {"a negative type index", NewTank(-5, -1),
         "TankManager: new tank of record -5 for craft -1 is no loaded tank type; index 2 skipped"},
        {"a record that is no tank", NewTank(shell->GetIndex(), -1),
         "is no loaded tank type; index 4 skipped"},
        {"a boat that is no landing craft", NewTank(type.GetIndex(), 4),
         "for craft 4 is aboard no landing craft; index 6 skipped"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines().clear();
        Deliver(host, MSG_TANK_NEW, c.packet);
        ++index;
        EXPECT_EQ(tanks->GetTankCount(), index);
        EXPECT_EQ(tanks->GetTank(index - 1), nullptr);
        EXPECT_EQ(LinesContaining(c.line), 1) << (LogLines().empty() ? "" : LogLines().back());
        // Messages to a skipped index find no tank.
        Deliver(host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, index - 1, 0, {}, 500, true));
        // The host's next tank takes the host's next index; damage named by it reaches that tank alone.
        Deliver(host, MSG_TANK_NEW, NewTank(type.GetIndex(), -1));
        ++index;
        ASSERT_EQ(tanks->GetTankCount(), index);
        Tank* made = tanks->GetTank(index - 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetIndex(), index - 1);
        Deliver(host, MSG_TANK_DAMAGE, Hit(kTankDamageLength, index - 1, 0, {}, 30, true));
        EXPECT_FLOAT_EQ(made->GetBaseHealth(), 70.0f);
        for (int i = 0; i < index - 1; ++i) {
            if (Tank* earlier = tanks->GetTank(i)) {
                EXPECT_FLOAT_EQ(earlier->GetBaseHealth(), 70.0f) << "tank " << i << " took only its own";
            }
        }
    }
    // The skipped indices count for nothing that is still in play.
    EXPECT_FALSE(tanks->AllDead());
    Vec3 hit;
    EXPECT_EQ(tanks->HitTest({0, 0, 5000}, {0, 0, 4000}, 30, true, false, &hit), kImpactNone);
    tanks->SplashDamage({0, 0, 0}, 10, 1, true, true);
    tanks->Clear();
    EXPECT_EQ(tanks->GetTankCount(), 0);
}

} // namespace
