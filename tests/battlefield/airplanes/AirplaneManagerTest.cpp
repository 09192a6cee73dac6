// The airplane manager on seeded runs: each kind's groups and formation places, the entry line, the special
// attacks (beyond the formation's seven places, and one that cannot be placed), hit tests by side and
// order, and the ids after a reset.
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/AirplaneFixtures.h"

#include <cmath>

namespace {

using platform::Vec3;
using unittest::AirplaneRecord;
using unittest::kDiveKeys;
using unittest::kHostileSections;

// Formation jitter off and every entry point at x = 0 (range max 0), so that places can be compared.
const std::string kExact = "formationHorzVar = 0\r\nformationVertVar = 0\r\n";

class AirplaneManagerTest : public unittest::AirplaneTest {
protected:
    void SetUp() override {
        AirplaneTest::SetUp();
        platform::GameSeed(7);
        LoadAirplanes(
            AirplaneRecord("Raider", "FIGHTER",
                           kHostileSections + std::string(kDiveKeys) + kExact +
                               "timeTillAttack = 50, 60\r\nrange = 0, 0\r\n") +
            AirplaneRecord("Heavy", "BOMBER",
                           kExact + "rangeOpenDoors = 8000\r\nrangeDropBombs = 2000, 6000\r\n") +
            AirplaneRecord("Escort", "FIGHTER",
                           std::string(kDiveKeys) + kExact + "timeTillAttack = 5, 10\r\ngoodGuy = true\r\n",
                           "Models\\Own.zk3") +
            AirplaneRecord(
                "Lost", "FIGHTER",
                std::string(kDiveKeys) +
                    "timeTillAttack = 5, 10\r\ngoodGuy = true\r\nformationBreakDist = -1000000\r\n",
                "Models\\Own.zk3") +
            AirplaneRecord("Cargo", "TRANSPORT", kHostileSections));
        ASSERT_TRUE(folder.ErrorLines().empty()) << folder.ErrorLines()[0];
        for (const char* name : {"Raider", "Heavy", "Escort", "Lost", "Cargo"})
            ASSERT_NE(Loaded(name), nullptr) << name;
        MakeAirplanes();
    }
    Vec3 FirstPoint(int airplane) { return airplanes->GetAirplane(airplane)->GetPath()->GetControlPoint(0); }
    static void ExpectNear(const Vec3& actual, const Vec3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 0.01f);
        EXPECT_NEAR(actual.y, expected.y, 0.01f);
        EXPECT_NEAR(actual.z, expected.z, 0.01f);
    }
};

TEST_F(AirplaneManagerTest, NineFightersComeInGroupsOfFourFourAndOneFromTheEntryLine) {
    airplanes->SpawnGroup(9, Type("Raider"));
    ASSERT_EQ(airplanes->GetAirplaneCount(), 9);
    EXPECT_TRUE(LoggedLine("adding 9 Raider"));
    EXPECT_TRUE(LoggedLine("done adding 9 Raider"));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(airplanes->GetAirplane(i)->GetId(), i);
    auto delay = [&](int i) { return airplanes->GetAirplane(i)->GetStartDelay(); };
    EXPECT_EQ(delay(1), delay(0));
    EXPECT_EQ(delay(3), delay(0));
    EXPECT_EQ(delay(5), delay(4));
    EXPECT_NE(delay(4), delay(0));
    EXPECT_NE(delay(8), delay(4));
    // Start distance 0 is 40000, plus two steps of 500 x 2 s; range max 0 puts x at 0. Places by formation.
    const float L = 42000, s = 500;
    const float z = FirstPoint(0).z;
    EXPECT_GE(z, 1000.0f);
    EXPECT_LE(z, 2000.0f);
    ExpectNear(FirstPoint(0), {0, L, z});
    ExpectNear(FirstPoint(1), {s, L + s, z});
    ExpectNear(FirstPoint(2), {-s, L + s, z});
    ExpectNear(FirstPoint(3), {-2 * s, L + 3 * s, z});
    EXPECT_EQ(FirstPoint(8).x, 0.0f);
    // Each flew its leg until it crossed the formation's break line.
    for (int i = 0; i < 9; ++i) {
        SplinePath* path = airplanes->GetAirplane(i)->GetPath();
        EXPECT_LT(path->PointFromEnd(0).y, 5000.0f);
        EXPECT_GE(path->PointFromEnd(1).y, 5000.0f);
    }
}

TEST_F(AirplaneManagerTest, TenBombersFlyAsAVOfSevenAndOneOfThree) {
    airplanes->SpawnGroup(10, Type("Heavy"));
    ASSERT_EQ(airplanes->GetAirplaneCount(), 10);
    auto delay = [&](int i) { return airplanes->GetAirplane(i)->GetStartDelay(); };
    EXPECT_EQ(delay(6), delay(0));
    EXPECT_NE(delay(7), delay(0));
    EXPECT_EQ(delay(9), delay(7));
    // The first points fly towards -y: u = (0, -1, 0), v = (-1, 0, 0).
    const Vec3 lead = FirstPoint(0);
    EXPECT_EQ(lead.y, 42000.0f);
    const float s = 500;
    ExpectNear(FirstPoint(1), lead + Vec3(-s, 2 * s, 0));
    ExpectNear(FirstPoint(2), lead + Vec3(s, 2 * s, 0));
    ExpectNear(FirstPoint(6), lead + Vec3(3 * s, 6 * s, 0));
    SplinePath& leader = *airplanes->GetAirplane(0)->GetPath();
    // In over the coast and back out.
    float lowest = 1e9f;
    for (int j = 0; j < leader.GetCount(); ++j)
        lowest = std::min(lowest, leader.GetControlPoint(j).y);
    EXPECT_LT(lowest, -10000.0f);
    EXPECT_GT(leader.PointFromEnd(0).y, 10000.0f);
    EXPECT_EQ(airplanes->GetAirplane(3)->GetPath()->GetCount(), leader.GetCount());
}

TEST_F(AirplaneManagerTest, AnAirStrikeOfNinePlacesAllNineAlongTheV) {
    EXPECT_EQ(airplanes->SpecialAttackAirStrike(9, Type("Escort")), 9);
    EXPECT_TRUE(LoggedLine("SpecialAttackAirStrike: 9 Escort"));
    ASSERT_EQ(airplanes->GetAirplaneCount(), 9);
    const Vec3 lead = FirstPoint(0);
    EXPECT_EQ(lead.y, -42000.0f);
    // u = (0, 1, 0), v = (1, 0, 0): place 7 is four rows back on the right, place 8 on the left.
    const float s = 500;
    ExpectNear(FirstPoint(7), lead + Vec3(4 * s, -8 * s, 0));
    ExpectNear(FirstPoint(8), lead + Vec3(-4 * s, -8 * s, 0));
    for (int i = 0; i < 9; ++i) {
        Airplane* plane = airplanes->GetAirplane(i);
        EXPECT_GT(plane->GetPath()->PointFromEnd(0).y, -5000.0f);
        EXPECT_FLOAT_EQ(plane->GetHoldFireTime(),
                        static_cast<float>(plane->GetPath()->GetCount() - 5) * 2.0f);
    }
}

TEST_F(AirplaneManagerTest, AnAttackThatCannotBePlacedReturnsNothingAndLeavesNoAirplane) {
    airplanes->SpawnGroup(1, Type("Raider"));
    EXPECT_EQ(airplanes->SpecialAttackAirStrike(3, Type("Lost")), 0);
    EXPECT_EQ(airplanes->GetAirplaneCount(), 1);
    EXPECT_EQ(airplanes->GetNextId(), 1);
    // The next attack may go again and its airplanes take the ids that follow.
    EXPECT_EQ(airplanes->SpecialAttackAirStrike(2, Type("Escort")), 2);
    EXPECT_EQ(airplanes->GetAirplane(2)->GetId(), 2);
}

TEST_F(AirplaneManagerTest, TorpedoAndBombingRunsFollowTheAimingDirection) {
    const Vec3 d(1, 0, 0);
    EXPECT_EQ(airplanes->SpecialAttackBombingRun(3, Type("Heavy"), d), 3);
    Airplane* lead = airplanes->GetAirplane(0);
    EXPECT_EQ(lead->GetAttackDirection(), d);
    EXPECT_NEAR(FirstPoint(0).x, -42000.0f, 0.01f);
    // The bombers turn for home (-y) once past 10000 along d.
    EXPECT_GT(platform::Dot(lead->GetPath()->LastDirection(), Vec3(0, -1, 0)), 0.99f);
    EXPECT_EQ(airplanes->GetAirplane(2)->GetPath()->GetCount(), lead->GetPath()->GetCount());
    EXPECT_EQ(airplanes->SpecialAttackTorpedoRun(0, Type("Escort"), d), 0);
}

TEST_F(AirplaneManagerTest, BulletsHitOnlyTheOtherSideAndTheEarliestAirplaneOnTheSegment) {
    Airplane* hostile = airplanes->CreateAirplane(Type("Cargo"), 0, -1);
    Airplane* own = airplanes->CreateAirplane(Type("Escort"), 0, -1);
    Airplane* second = airplanes->CreateAirplane(Type("Cargo"), 0, -1);
    hostile->GetInstance()->SetNodeMatrix(0, platform::Translation(0, 1000, 500));
    own->GetInstance()->SetNodeMatrix(0, platform::Translation(0, 2000, 500));
    second->GetInstance()->SetNodeMatrix(0, platform::Translation(0, 3000, 500));
    BulletSlot slot;
    slot.type = dynamic_cast<BulletType*>(database->Find("Test Round", BulletType::kCategory, false));
    ASSERT_NE(slot.type, nullptr);
    Vec3 hit;
    // A player's round along +y passes through all three: the first hostile one takes it.
    slot.firedByPlayer = true;
    EXPECT_EQ(airplanes->HitTest({0, 0, 500}, {0, 4000, 500}, slot, &hit), kImpactAirplane);
    // On the first airplane's body (its collision boxes reach from y 888 to 1122).
    EXPECT_GE(hit.y, 887.0f);
    EXPECT_LE(hit.y, 1123.0f);
    EXPECT_LT(hostile->GetSectionHealth(kSectionFuselage), 35.0f);
    EXPECT_EQ(second->GetSectionHealth(kSectionFuselage), 35.0f);
    // An enemy round hits the own airplane only.
    slot.firedByPlayer = false;
    EXPECT_EQ(airplanes->HitTest({0, 1500, 500}, {0, 4000, 500}, slot, &hit), kImpactAirplane);
    EXPECT_EQ(own->GetSectionHealth(kSectionFuselage), 90.0f);
    EXPECT_EQ(second->GetSectionHealth(kSectionFuselage), 35.0f);
    // An inactive airplane is never hit.
    second->SetActive(false);
    slot.firedByPlayer = true;
    EXPECT_EQ(airplanes->HitTest({0, 2500, 500}, {0, 4000, 500}, slot, &hit), kImpactNone);
}

TEST_F(AirplaneManagerTest, DeleteAllStartsTheIdsAgainAndOnlyTransportsDoNotCountAsHostiles) {
    EXPECT_TRUE(airplanes->AllHostilesGone());
    airplanes->SpawnGroup(1, Type("Cargo"));
    airplanes->SpecialAttackAirStrike(1, Type("Escort"));
    EXPECT_TRUE(airplanes->AllHostilesGone());
    airplanes->SpawnGroup(2, Type("Raider"));
    EXPECT_FALSE(airplanes->AllHostilesGone());
    airplanes->DeleteAll();
    EXPECT_EQ(airplanes->GetAirplaneCount(), 0);
    EXPECT_EQ(airplanes->GetFirstChild(), nullptr);
    airplanes->SpawnGroup(1, Type("Raider"));
    EXPECT_EQ(airplanes->GetAirplane(0)->GetId(), 0);
}

} // namespace
