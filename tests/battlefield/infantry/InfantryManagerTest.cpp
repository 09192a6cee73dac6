// The infantry manager: landing parties and their numbering, clearing, whether all are dead, and the band
// 0x900 on the scripted transport: what the host announces, a client building the host's soldiers, hits
// reported, applied and relayed, and malformed messages dropped.
#include "battlefield/infantry/InfantryMessages.h"
#include "battlefield/mission/HitSender.h"
#include "engine/core/MemoryManager.h"
#include "tests/support/battlefield/InfantryFixtures.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/engine/ScriptedSession.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using infantrytest::MortarMan;
using infantrytest::Rifleman;
using platform::Vec3;

namespace {

constexpr uint32_t kStrangerId = 0x300;

void AppendInt(std::vector<uint8_t>& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

void AppendFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    AppendInt(bytes, static_cast<int32_t>(bits));
}

// The send options the transport was given with the last packet of that id.
int LastOptions(int id) {
    int options = -1;
    for (const auto& sent : ScriptedSession::Peer()->sent)
        if (sent.bytes.size() >= kNetHeaderSize && NetGetU16(sent.bytes.data()) == static_cast<uint32_t>(id))
            options = sent.options;
    return options;
}

class InfantryManagerTest : public InfantryTest {
protected:
    void SetUp() override {
        ASSERT_EQ(MemInit(), 0);
        InfantryTest::SetUp();
        LoadInfantry(Rifleman("Private") + MortarMan("Gunner"));
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        Type("Private")->Load();
        Type("Gunner")->Load();
        missionLink.gunGuys = Type("Private");
        missionLink.mortarGuys = Type("Gunner");
        MakeManager();
        MakeInfantry();
    }
    void TearDown() override {
        InfantryTest::TearDown();
        net.session.reset();
        _MemShutdown();
    }
    // A soldier's fields of 0x904 / 0x905.
    static std::vector<uint8_t> Hit(int index, const Vec3& point, float damage, int byExplosion,
                                    const Vec3& direction, bool relay) {
        std::vector<uint8_t> bytes;
        AppendInt(bytes, index);
        for (float v : {point.x, point.y, point.z, damage})
            AppendFloat(bytes, v);
        bytes.push_back(static_cast<uint8_t>(byExplosion));
        for (float v : {direction.x, direction.y, direction.z})
            AppendFloat(bytes, v);
        if (relay)
            AppendInt(bytes, 0);
        return bytes;
    }
    static std::vector<uint8_t> New(int typeIndex, int group, const Vec3& position) {
        std::vector<uint8_t> bytes;
        AppendInt(bytes, typeIndex);
        AppendInt(bytes, group);
        for (float v : {position.x, position.y, position.z})
            AppendFloat(bytes, v);
        return bytes;
    }
    static std::vector<uint8_t> Deploy(int group) {
        std::vector<uint8_t> bytes;
        AppendInt(bytes, group);
        return bytes;
    }
    // An unreliable packet of the id and payload from the sender, delivered at the next update.
    void Receive(uint32_t sender, int id, const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0, 0, 0};
        for (uint8_t byte : payload)
            bytes.push_back(byte);
        net.Receive(sender, bytes);
    }
    void Networked(bool host) {
        if (host)
            net.Host();
        else
            net.Join();
        infantry->RegisterNetHandler();
    }

    ScriptedSession net;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST_F(InfantryManagerTest, ALandingPartyIsRiflemenThenMortarMenInOneGroupNumberedOnwards) {
    infantry->SpawnSoldier(Type("Gunner"), {0, 5000, 0}, 7);
    const int group = infantry->SpawnGroup(3, 2, {0, 3000, 0}, {0, -1, 0}, 300, 40);
    EXPECT_EQ(group, 0);
    ASSERT_EQ(infantry->GetSoldierCount(), 6);
    for (int i = 1; i < 6; ++i) {
        Soldier* soldier = infantry->GetSoldier(i);
        EXPECT_EQ(soldier->GetIndex(), i);
        EXPECT_EQ(soldier->GetGroup(), 0);
        EXPECT_EQ(soldier->GetType(), Type(i <= 3 ? "Private" : "Gunner"));
        // Forward of the craft (towards -y) by up to 300, up to 40 to either side.
        EXPECT_LE(soldier->GetPosition().y, 3000.0f);
        EXPECT_GE(soldier->GetPosition().y, 2700.0f);
        EXPECT_LE(std::fabs(soldier->GetPosition().x), 40.0f);
        EXPECT_EQ(soldier->GetState(), kSoldierIdle);
    }
    EXPECT_EQ(infantry->SpawnGroup(1, 0, {0, 3000, 0}, {0, -1, 0}, 0, 0), 1);
    // No spread: at the centre.
    EXPECT_EQ(infantry->GetSoldier(6)->GetPosition(), (Vec3{0, 3000, 0}));
    // Both types are asked for on every call, even for a count of 0.
    missionLink.gunGuysAsked = missionLink.mortarGuysAsked = 0;
    EXPECT_EQ(infantry->SpawnGroup(0, 0, {}, {0, 1, 0}, 300, 40), 2);
    EXPECT_EQ(missionLink.gunGuysAsked, 1);
    EXPECT_EQ(missionLink.mortarGuysAsked, 1);
    // Deploying one group leaves the others aboard.
    infantry->DeployGroup(0);
    EXPECT_EQ(infantry->GetSoldier(0)->GetState(), kSoldierIdle);
    EXPECT_TRUE(IsWalkingState(infantry->GetSoldier(1)->GetState()));
    EXPECT_EQ(infantry->GetSoldier(6)->GetState(), kSoldierIdle);
}

TEST_F(InfantryManagerTest, ClearStartsTheNumberingAgainAndAllDeadCountsOnlyTheLiving) {
    EXPECT_TRUE(infantry->AllDead());
    infantry->SpawnGroup(2, 0, {0, 3000, 0}, {0, -1, 0}, 300, 40);
    EXPECT_FALSE(infantry->AllDead());
    for (int i = 0; i < 2; ++i)
        infantry->GetSoldier(i)->TakeDamage({}, 100, false, {});
    EXPECT_TRUE(infantry->AllDead());
    // Bodies stay until the clear.
    EXPECT_EQ(infantry->GetSoldierCount(), 2);
    infantry->Clear();
    EXPECT_EQ(infantry->GetSoldierCount(), 0);
    EXPECT_EQ(infantry->GetFirstChild(), nullptr);
    EXPECT_EQ(infantry->SpawnGroup(1, 0, {0, 3000, 0}, {0, -1, 0}, 300, 40), 0);
    EXPECT_EQ(infantry->GetSoldier(0)->GetIndex(), 0);
    infantry->DeployGroup(0);
    EXPECT_FALSE(infantry->AllDead());
}

TEST_F(InfantryManagerTest, TheHostAnnouncesEachSoldierAndEachDeployment) {
    Networked(true);
    infantry->SpawnGroup(1, 1, {0, 3000, 0}, {0, -1, 0}, 300, 40);
    infantry->DeployGroup(0);
    auto news = ScriptedSession::SentPackets(ScriptedSession::kClientId, MSG_SOLDIER_NEW);
    ASSERT_EQ(news.size(), 2u);
    ASSERT_EQ(news[1].size(), static_cast<size_t>(kSoldierNewLength));
    EXPECT_EQ(static_cast<int>(NetGetU32(news[1].data() + 6)), Type("Gunner")->GetIndex());
    EXPECT_EQ(NetGetU32(news[1].data() + 10), 0u);
    // Reliable and ordered, high priority, not looped back.
    EXPECT_NE(NetGetU32(news[0].data() + 2) & kNetHeaderReliable, 0u);
    EXPECT_EQ(LastOptions(MSG_SOLDIER_NEW), platform::kPeerSendHighPriority | platform::kPeerSendNoLoopback);
    auto deploys = ScriptedSession::SentPackets(ScriptedSession::kClientId, MSG_SOLDIER_DEPLOY);
    ASSERT_EQ(deploys.size(), 1u);
    EXPECT_EQ(deploys[0].size(), static_cast<size_t>(kSoldierDeployLength));
}

TEST_F(InfantryManagerTest, AClientBuildsTheHostsSoldiersAndDropsMalformedAnnouncements) {
    Networked(false);
    const int rifleman = Type("Private")->GetIndex();
    struct Case {
        const char* what;
        uint32_t sender;
        int id;
        std::vector<uint8_t> payload;
    };
    std::vector<uint8_t> shortNew = New(rifleman, 0, {0, 2000, 0});
    shortNew.pop_back();
    const std::vector<Case> dropped = {
        {"short", ScriptedSession::kHostId, MSG_SOLDIER_NEW, shortNew},
        {"not from the host", kStrangerId, MSG_SOLDIER_NEW, New(rifleman, 0, {0, 2000, 0})},
        {"a position that is not a number", ScriptedSession::kHostId, MSG_SOLDIER_NEW,
         New(rifleman, 0, {kNaN, 2000, 0})},
    };
    for (const Case& c : dropped) {
        Receive(c.sender, c.id, c.payload);
        net.Update();
        EXPECT_EQ(infantry->GetSoldierCount(), 0) << c.what;
    }
    // A client never makes a party of its own; it builds the host's.
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_NEW, New(rifleman, 4, {10, 2000, 0}));
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_NEW, New(Type("Gunner")->GetIndex(), 4, {20, 2000, 0}));
    net.Update();
    ASSERT_EQ(infantry->GetSoldierCount(), 2);
    EXPECT_EQ(infantry->GetSoldier(1)->GetType(), Type("Gunner"));
    EXPECT_EQ(infantry->GetSoldier(1)->GetGroup(), 4);
    EXPECT_EQ(infantry->GetSoldier(0)->GetPosition(), (Vec3{10, 2000, 0}));
    EXPECT_TRUE(ScriptedSession::SentPackets(ScriptedSession::kHostId, MSG_SOLDIER_NEW).empty());
    // Deployment only from the host; twice restarts the walk.
    Receive(ScriptedSession::kClientId, MSG_SOLDIER_DEPLOY, Deploy(4));
    net.Update();
    EXPECT_EQ(infantry->GetSoldier(0)->GetState(), kSoldierIdle);
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_DEPLOY, Deploy(4));
    net.Update();
    EXPECT_TRUE(IsWalkingState(infantry->GetSoldier(0)->GetState()));
    Frames(5);
    ASSERT_GT(infantry->GetSoldier(0)->GetAnimTime(), 0.0f);
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_DEPLOY, Deploy(4));
    net.Update();
    EXPECT_EQ(infantry->GetSoldier(0)->GetAnimTime(), 0.0f);
    EXPECT_EQ(infantry->GetSoldier(0)->GetFrame(), 0);
}

// The host made a soldier of each of these records; the client has no such infantry, yet keeps the index,
// so that the host's next soldier and the damage naming it reach the same soldier on both machines.
TEST_F(InfantryManagerTest, AClientKeepsTheHostsNumberingPastSoldiersItCannotMake) {
    LogCapture capture;
    Networked(false);
    const int rifleman = Type("Private")->GetIndex();
    const int effect = database->Find("Test Flash", "Effect", false)->GetIndex();
    const struct {
        const char* what;
        int record;
    } cases[] = {
        {"an index outside the database", database->GetRecordCount()},
        {"a negative index", -1},
        {"a record that is no infantry", effect},
    };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogLines().clear();
        Receive(ScriptedSession::kHostId, MSG_SOLDIER_NEW, New(c.record, 0, {0, 2000, 0}));
        net.Update();
        ++count;
        ASSERT_EQ(infantry->GetSoldierCount(), count);
        EXPECT_EQ(infantry->GetSoldier(count - 1), nullptr);
        EXPECT_EQ(LinesContaining("InfantryManager: refused a soldier of record " + std::to_string(c.record) +
                                  "; index " + std::to_string(count - 1) + " skipped"),
                  1);
        Receive(ScriptedSession::kHostId, MSG_SOLDIER_NEW, New(rifleman, 0, {0, 1000, 0}));
        net.Update();
        ++count;
        ASSERT_EQ(infantry->GetSoldierCount(), count);
        Soldier* made = infantry->GetSoldier(count - 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetIndex(), count - 1);
        const float health = made->GetHealth();
        Receive(ScriptedSession::kHostId, MSG_SOLDIER_DAMAGE, Hit(count - 1, {0, 1000, 25}, 3, 0, {}, true));
        net.Update();
        EXPECT_LT(made->GetHealth(), health);
    }
    // The skipped indices hold nobody: deployment, the tests and the splash pass them by.
    infantry->DeployGroup(0);
    Vec3 hit;
    EXPECT_EQ(infantry->HitTestShot({0, 0, 90000}, {0, 0, 80000}, 1, false, &hit), kImpactNone);
    infantry->SplashDamage({0, 0, 90000}, 10, 1, false, false);
    EXPECT_FALSE(infantry->AllDead());
}

TEST_F(InfantryManagerTest, AClientDropsMalformedDamageAndAppliesTheHostsRelay) {
    Networked(false);
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_NEW, New(Type("Private")->GetIndex(), 0, {0, 1000, 0}));
    net.Update();
    ASSERT_EQ(infantry->GetSoldierCount(), 1);
    Soldier* soldier = infantry->GetSoldier(0);
    struct Case {
        const char* what;
        uint32_t sender;
        std::vector<uint8_t> payload;
    };
    std::vector<uint8_t> shortRelay = Hit(0, {0, 1000, 25}, 3, 0, {}, true);
    shortRelay.pop_back();
    const std::vector<Case> dropped = {
        {"short", ScriptedSession::kHostId, shortRelay},
        {"not from the host", kStrangerId, Hit(0, {0, 1000, 25}, 3, 0, {}, true)},
        {"an index equal to the count", ScriptedSession::kHostId, Hit(1, {0, 1000, 25}, 3, 0, {}, true)},
        {"a negative index", ScriptedSession::kHostId, Hit(-1, {0, 1000, 25}, 3, 0, {}, true)},
        {"damage that is not a number", ScriptedSession::kHostId, Hit(0, {0, 1000, 25}, kNaN, 0, {}, true)},
        {"an infinite point", ScriptedSession::kHostId,
         Hit(0, {std::numeric_limits<float>::infinity(), 1000, 25}, 3, 0, {}, true)},
        {"a direction that is not a number", ScriptedSession::kHostId,
         Hit(0, {0, 1000, 25}, 3, 1, {kNaN, 0, 0}, true)},
        {"negative damage", ScriptedSession::kHostId, Hit(0, {0, 1000, 25}, -50, 0, {}, true)},
        {"an explosion byte of 2", ScriptedSession::kHostId, Hit(0, {0, 1000, 25}, 3, 2, {}, true)},
    };
    for (const Case& c : dropped) {
        Receive(c.sender, MSG_SOLDIER_DAMAGE, c.payload);
        net.Update();
        EXPECT_EQ(soldier->GetHealth(), 10.0f) << c.what;
    }
    // A hit report reaching a client is the host's business alone.
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_HIT, Hit(0, {0, 1000, 25}, 3, 0, {}, false));
    net.Update();
    EXPECT_EQ(soldier->GetHealth(), 10.0f);

    // The client's own direct hit: reported to the host and applied here at once; the host's relay
    // applies it again.
    Vec3 hit;
    EXPECT_EQ(infantry->HitTestShot({0, 900, 25}, {0, 1100, 25}, 3, false, &hit), kImpactFlesh);
    EXPECT_EQ(soldier->GetHealth(), 7.0f);
    auto reports = ScriptedSession::SentPackets(ScriptedSession::kHostId, MSG_SOLDIER_HIT);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].size(), static_cast<size_t>(kSoldierHitLength));
    EXPECT_EQ(reports[0][26], 0);
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_DAMAGE, Hit(0, hit, 3, 0, {}, true));
    net.Update();
    EXPECT_EQ(soldier->GetHealth(), 4.0f);
    // Splash goes through the host only.
    infantry->SplashDamage({0, 990, 25}, 30, 100, false, true);
    EXPECT_EQ(soldier->GetHealth(), 4.0f);
    reports = ScriptedSession::SentPackets(ScriptedSession::kHostId, MSG_SOLDIER_HIT);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1][26], 1);
    // The relayed kill: no credit on a client, counted for the mission.
    Receive(ScriptedSession::kHostId, MSG_SOLDIER_DAMAGE, Hit(0, hit, 30, 1, {0, 10, 0}, true));
    net.Update();
    EXPECT_FALSE(soldier->IsAlive());
    EXPECT_TRUE(soldier->IsThrown());
    EXPECT_TRUE(players.credits.empty());
    EXPECT_EQ(missionLink.killed.size(), 1u);
}

TEST_F(InfantryManagerTest, TheHostAppliesAReportForItsSenderAndRelaysItReliably) {
    Networked(true);
    infantry->SpawnGroup(1, 0, {0, 1000, 0}, {0, -1, 0}, 0, 0);
    Soldier* soldier = infantry->GetSoldier(0);
    Receive(ScriptedSession::kClientId, MSG_SOLDIER_HIT, Hit(0, {0, 1000, 25}, 4, 0, {}, false));
    net.Update();
    EXPECT_EQ(soldier->GetHealth(), 6.0f);
    auto relays = ScriptedSession::SentPackets(ScriptedSession::kClientId, MSG_SOLDIER_DAMAGE);
    ASSERT_EQ(relays.size(), 1u);
    ASSERT_EQ(relays[0].size(), static_cast<size_t>(kSoldierDamageLength));
    EXPECT_EQ(std::vector<uint8_t>(relays[0].begin() + 6, relays[0].begin() + kSoldierHitLength),
              Hit(0, {0, 1000, 25}, 4, 0, {}, false));
    EXPECT_EQ(NetGetU32(relays[0].data() + kSoldierHitLength), 0u);
    // Reliable and high priority, to the others only.
    EXPECT_NE(NetGetU32(relays[0].data() + 2) & kNetHeaderReliable, 0u);
    EXPECT_EQ(LastOptions(MSG_SOLDIER_DAMAGE),
              platform::kPeerSendHighPriority | platform::kPeerSendNoLoopback);
    // The killing report credits its sender.
    Receive(ScriptedSession::kClientId, MSG_SOLDIER_HIT, Hit(0, {0, 1000, 25}, 6, 0, {}, false));
    net.Update();
    EXPECT_FALSE(soldier->IsAlive());
    ASSERT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(players.credits[0].killerId, ScriptedSession::kClientId);
    EXPECT_EQ(g_hitSender, 0u);
    // A negative report would heal: dropped.
    infantry->SpawnGroup(1, 0, {0, 1000, 0}, {0, -1, 0}, 0, 0);
    Receive(ScriptedSession::kClientId, MSG_SOLDIER_HIT, Hit(1, {0, 1000, 25}, -5, 0, {}, false));
    net.Update();
    EXPECT_EQ(infantry->GetSoldier(1)->GetHealth(), 10.0f);
    EXPECT_EQ(ScriptedSession::SentPackets(ScriptedSession::kClientId, MSG_SOLDIER_DAMAGE).size(), 2u);
}

TEST_F(InfantryManagerTest, TheHostsOwnDirectHitCountsAtOnceAndAgainWhenItsReportLoopsBack) {
    Networked(true);
    infantry->SpawnGroup(1, 0, {0, 1000, 0}, {0, -1, 0}, 0, 0);
    Soldier* soldier = infantry->GetSoldier(0);
    Vec3 hit;
    EXPECT_EQ(infantry->HitTestShot({0, 900, 25}, {0, 1100, 25}, 3, false, &hit), kImpactFlesh);
    EXPECT_EQ(soldier->GetHealth(), 7.0f);
    net.Update();
    EXPECT_EQ(soldier->GetHealth(), 4.0f);
    // The host's splash: only through its own report.
    infantry->SplashDamage({0, 990, 25}, 30, 100, false, true);
    EXPECT_EQ(soldier->GetHealth(), 4.0f);
    net.Update();
    EXPECT_FALSE(soldier->IsAlive());
    ASSERT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(players.credits[0].killerId, ScriptedSession::kHostId);
}
