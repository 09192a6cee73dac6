// The sample data set's airplanes: "Airplanes.ini" with the game folder's effects, bullets, models and
// sounds reads without a data error, names every record the missions and the players use, and every
// airplane of it flies, attacks and ends on a seeded run.
#include "battlefield/airplanes/AirplaneGunType.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/paths/SplinePath.h"
#include "engine/particles/ParticleManager.h"
#include "tests/support/battlefield/AirplaneFixtures.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

class SampleAirplanesTest : public unittest::AirplaneTest {
protected:
    void SetUp() override {
        AirplaneTest::SetUp();
        const std::filesystem::path game = KORVANE_GAME_DIR;
        std::filesystem::remove_all("Sounds");
        std::filesystem::remove_all("Particles");
        std::filesystem::remove_all("Models");
        for (const char* name :
             {"Sounds", "Particles", "Models", "particle.dat", "Effects.ini", "Bullets.ini", "Airplanes.ini"})
            std::filesystem::create_symlink(game / name, name);
        ASSERT_TRUE(particles->LoadDefinitions("particle.dat"));
        database = new TypeDatabase;
        RegisterEffectKinds(*database);
        RegisterBulletKinds(*database);
        RegisterAirplaneKinds(*database);
        database->LoadAll();
    }
};

struct Expected {
    const char* name;
    AirplaneKind kind;
    bool goodGuy;
    const char* scoringGroup;
};

const Expected kAirplanes[] = {
    {"Fighter", FIGHTER, false, "Fighters"},    {"Junkers", TRANSPORT, false, "None"},
    {"Bomber", BOMBER, false, "Bombers"},       {"Dive Bomber", DIVE_BOMBER, false, "Dive Bombers"},
    {"Kamikaze", KAMIKAZE, false, "Kamikazes"}, {"Flying Bomb", V1, false, "Flying Bombs"},
    {"Allied Fighter", FIGHTER, true, "None"},  {"Allied Torpedo Bomber", DIVE_BOMBER, true, "None"},
    {"Allied Bomber", BOMBER, true, "None"},
};

} // namespace

TEST_F(SampleAirplanesTest, TheSetReadsWithoutErrorsAndNamesWhatTheMissionsAndPlayersUse) {
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    for (const Expected& e : kAirplanes) {
        SCOPED_TRACE(e.name);
        AirplaneType* type = Loaded(e.name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->kind, e.kind);
        EXPECT_EQ(type->goodGuy, e.goodGuy);
        EXPECT_EQ(RecordingPlayerLink::NameOf(type->scoringGroup), e.scoringGroup);
        ASSERT_NE(type->model, nullptr);
        // Hostile types have all five sections, each with a collision node and (but the fuselage) smoke.
        for (int s = 0; s < kAirplaneSectionCount; ++s) {
            if (e.goodGuy)
                break;
            EXPECT_TRUE(type->sections[s].present) << s;
            EXPECT_GE(type->sections[s].collisionNode, 0) << s;
            EXPECT_GE(s == 0 ? 0 : type->smokeNodes[s], 0) << s;
        }
        if (e.goodGuy) {
            EXPECT_GE(type->sections[kSectionFuselage].collisionNode, 0);
        }
        EXPECT_FALSE(type->thrustNodes.empty());
        EXPECT_NE(type->engineSound, nullptr);
        if (e.kind == BOMBER) {
            EXPECT_EQ(type->dropPoints.size(), 4u);
            ASSERT_NE(type->bombBayGun, nullptr);
            EXPECT_EQ(type->bombBayGun->bullet->GetName(), "Bomb 250");
            EXPECT_FLOAT_EQ(type->doorOpenTime, 1.5f);
        }
        if (e.kind == DIVE_BOMBER) {
            ASSERT_NE(type->diveBombBullet, nullptr);
            EXPECT_EQ(type->diveBombBullet->GetName(), e.goodGuy ? "Aerial Torpedo" : "Dive Bomb");
        }
    }
    AirplaneType* fighter = Type("Fighter");
    ASSERT_EQ(fighter->gunGroups.Count(), 2);
    EXPECT_EQ(fighter->gunGroups.Get(0)->nodes.size(), 2u);
    EXPECT_EQ(fighter->gunGroups.Get(0)->gun->bullet->GetName(), "Aircraft MG");
    EXPECT_EQ(fighter->gunGroups.Get(1)->gun->bullet->GetName(), "Aircraft Cannon");
}

TEST_F(SampleAirplanesTest, EveryKindFliesAndEndsOnASeededRun) {
    platform::GameSeed(21);
    paths->SetupObstacles();
    for (const Expected& e : kAirplanes)
        ASSERT_NE(Loaded(e.name), nullptr) << e.name;
    MakeAirplanes();
    for (const Expected& e : kAirplanes)
        if (!e.goodGuy)
            airplanes->SpawnGroup(e.kind == FIGHTER || e.kind == BOMBER ? 3 : 1, Type(e.name));
    EXPECT_EQ(airplanes->SpecialAttackAirStrike(4, Type("Allied Fighter")), 4);
    EXPECT_EQ(airplanes->SpecialAttackBombingRun(3, Type("Allied Bomber"), {0, 1, 0}), 3);
    EXPECT_EQ(airplanes->SpecialAttackTorpedoRun(2, Type("Allied Torpedo Bomber"), {0, 1, 0}), 2);
    const int count = airplanes->GetAirplaneCount();
    EXPECT_EQ(count, 3 + 1 + 3 + 1 + 1 + 1 + 4 + 3 + 2);
    std::set<std::string> released, dived;
    for (int frame = 0; frame < 6000; ++frame) {
        Step(0.1f);
        for (Airplane* plane : airplanes->GetAirplanes()) {
            if (plane->GetDiveState() == DiveReleased)
                released.insert(plane->GetType()->GetName());
            if (plane->GetBombBayState() == DoorsDropping)
                dived.insert(plane->GetType()->GetName());
        }
    }
    // The flying bomb struck the ground, the bombers opened their bays and the dive bombers let go.
    EXPECT_TRUE(LoggedLine("Airplane Flying Bomb went underground"));
    EXPECT_TRUE(dived.count("Bomber"));
    EXPECT_TRUE(dived.count("Allied Bomber"));
    EXPECT_TRUE(released.count("Dive Bomber"));
    EXPECT_TRUE(released.count("Allied Torpedo Bomber"));
    // The own planes of the three attacks came home: each slot was told once per plane.
    EXPECT_EQ(players.planesDone.size(), 4u + 3u + 2u);
}

// The own fighters fight only while the player's air strike lasts (20 s in every sample campaign's
// mission): called, they set out close enough to reach the coast in well under that time.
TEST_F(SampleAirplanesTest, TheAirStrikesFightersReachTheCoastWhileTheStrikeLasts) {
    constexpr float kAirStrikeSeconds = 20.0f;
    platform::GameSeed(5);
    paths->SetupObstacles();
    ASSERT_NE(Loaded("Allied Fighter"), nullptr);
    MakeAirplanes();
    ASSERT_EQ(airplanes->SpecialAttackAirStrike(2, Type("Allied Fighter")), 2);
    for (Airplane* plane : airplanes->GetAirplanes()) {
        const SplinePath* path = plane->GetPath();
        ASSERT_NE(path, nullptr);
        ASSERT_GT(path->GetCount(), 0);
        const float seconds = -path->GetControlPoint(0).y / plane->GetType()->SpeedFor(0);
        EXPECT_GT(seconds, 0.0f) << "they come from behind the coast";
        EXPECT_LT(seconds, 0.75f * kAirStrikeSeconds);
    }
}
