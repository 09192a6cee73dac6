// The sample data set's boats: "Boats.ini" with the game folder's models, effects, sounds and particles reads
// without a data error, every record loads its model and sink animations, each kind shows the keys and
// nodes it should, and every boat plans its route and sails.
#include "battlefield/effects/SoundEffectType.h"
#include "engine/model/ModelInstance.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/BoatFixtures.h"

#include <cmath>
#include <filesystem>

namespace {

class SampleBoatsTest : public BoatsTest {
protected:
    void SetUp() override {
        BoatsTest::SetUp();
        const std::filesystem::path game = KORVANE_GAME_DIR;
        for (const char* name : {"Sounds", "Particles", "Models"})
            std::filesystem::remove_all(name);
        for (const char* name :
             {"Sounds", "Particles", "Models", "particle.dat", "Effects.ini", "Bullets.ini", "Boats.ini"})
            std::filesystem::create_symlink(game / name, name);
        ASSERT_TRUE(particles->LoadDefinitions("particle.dat"));
        players.groups = {{"Patrol Boats"}, {"U-Boats"},  {"Landing Craft"},
                          {"Battleships"},  {"Carriers"}, {"None"}};
        database = new TypeDatabase;
        RegisterBulletKinds(*database);
        RegisterEffectKinds(*database);
        RegisterBoatKinds(*database);
        database->LoadAll();
    }
};

const char* const kBoats[] = {"Patrol Boat", "U-Boat",     "Landing Boat", "Tank Landing Craft",
                              "Battleship",  "Cargo Ship", "Carrier"};

} // namespace

TEST_F(SampleBoatsTest, TheSetReadsWithoutErrorsAndEveryModelLoads) {
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    for (const char* name : kBoats) {
        SCOPED_TRACE(name);
        BoatType* type = Type(name);
        ASSERT_NE(type, nullptr);
        type->Load();
        ASSERT_NE(type->model, nullptr);
        EXPECT_EQ(type->model->GetAnimationCount(), 1 + static_cast<int>(type->sinkAnimationFiles.size()));
        EXPECT_FALSE(type->fireNodes.empty());
        EXPECT_GE(type->hullCollisionNode, 0);
        for (int i = 0; i < type->gunMounts.Count(); ++i) {
            const BoatGunMount& mount = *type->gunMounts.Get(i);
            ASSERT_NE(mount.gunType, nullptr);
            EXPECT_NE(mount.gunType->bulletType, nullptr);
            EXPECT_FALSE(mount.muzzleNodes.empty());
            EXPECT_GE(mount.collisionNode, 0);
        }
        ASSERT_NE(type->engineSound, nullptr);
        EXPECT_TRUE(type->engineSound->engine);
        EXPECT_NE(type->engineDying, nullptr);
        EXPECT_NE(type->bubblySound, nullptr);
    }
    EXPECT_NE(Find<BulletType>("Ship Shell"), nullptr);
    EXPECT_NE(Find<BulletType>("Flak Shell"), nullptr);
}

TEST_F(SampleBoatsTest, EachKindShowsItsKeysAndNodes) {
    BoatType* patrol = Type("Patrol Boat");
    BoatType* sub = Type("U-Boat");
    BoatType* higgins = Type("Landing Boat");
    BoatType* lct = Type("Tank Landing Craft");
    BoatType* battleship = Type("Battleship");
    BoatType* freighter = Type("Cargo Ship");
    BoatType* carrier = Type("Carrier");
    ASSERT_TRUE(patrol && sub && higgins && lct && battleship && freighter && carrier);
    EXPECT_EQ(patrol->kind, PATROL_BOAT);
    EXPECT_EQ(sub->kind, U_BOAT);
    EXPECT_EQ(higgins->kind, HIGGINS);
    EXPECT_EQ(lct->kind, LCT);
    EXPECT_EQ(battleship->kind, BATTLESHIP);
    EXPECT_EQ(freighter->kind, CARGO_BOAT);
    EXPECT_EQ(carrier->kind, CARRIER);
    // One file for both sides; a file per side; the shore; bow and stern; the four sides.
    EXPECT_EQ(patrol->sinkAnimations[kSinkHullLeft], patrol->sinkAnimations[kSinkHullRight]);
    EXPECT_NE(sub->sinkAnimations[kSinkHullLeft], sub->sinkAnimations[kSinkHullRight]);
    EXPECT_GE(higgins->sinkAnimations[kSinkShore], 1);
    EXPECT_GE(lct->sinkAnimations[kSinkShore], 1);
    EXPECT_TRUE(battleship->HasStern());
    EXPECT_EQ(battleship->sinkAnimations[kSinkSternLeft], battleship->sinkAnimations[kSinkSternRight]);
    EXPECT_EQ(carrier->sinkAnimationFiles.size(), 4u);
    EXPECT_EQ(patrol->startHealthFraction, 1.0f);
    EXPECT_FLOAT_EQ(higgins->startHealthFraction, 0.9f);
    EXPECT_FLOAT_EQ(sub->specialDeathHealthFraction, 0.25f);
    EXPECT_GT(higgins->lifeTime, 0.0f);
    EXPECT_EQ(higgins->fadeTime, 0.0f);
    EXPECT_GT(patrol->fadeTime, 0.0f);
    EXPECT_TRUE(higgins->slowDown);
    EXPECT_TRUE(freighter->sailHome);
    EXPECT_FLOAT_EQ(higgins->gunGuyFraction.min, 0.6f);
    for (BoatType* craft : {higgins, lct}) {
        EXPECT_GE(craft->landRange[0], 1500.0f);
        EXPECT_LE(craft->landRange[1], 2000.0f);
    }
    EXPECT_EQ(lct->tankSlotNodes.size(), 4u);
    EXPECT_GE(lct->tankExitNode, 0);
    // Room for the largest carrier wave of the campaigns (six planes on Veteran).
    EXPECT_EQ(carrier->launchNodes.size(), 6u);
    EXPECT_GE(battleship->gunMounts.Count(), 3);
    EXPECT_EQ(RecordingPlayerLink::NameOf(freighter->scoringGroup), "None");
}

TEST_F(SampleBoatsTest, EveryBoatPlansItsRouteAndSails) {
    for (const char* name : kBoats)
        ASSERT_NE(LoadedType(name), nullptr) << name;
    MakeBoats();
    platform::GameSeed(21);
    for (const char* name : kBoats) {
        SCOPED_TRACE(name);
        const int index = boats->AddBoats(1, Type(name));
        ASSERT_GE(index, 0);
        Boat& boat = *boats->GetBoat(index);
        ASSERT_NE(boat.GetPath(), nullptr);
        EXPECT_GE(boat.GetPath()->GetCount(), 20);
        if (boat.GetType()->kind == HIGGINS || boat.GetType()->kind == LCT) {
            EXPECT_GT(boat.GetLandingTimer(), 0.0f);
        }
    }
    Run(20.0f, 0.1f);
    for (int i = 0; i < boats->GetBoatCount(); ++i) {
        Boat& boat = *boats->GetBoat(i);
        SCOPED_TRACE(boat.GetType()->GetName());
        EXPECT_TRUE(boat.IsInPlay());
        EXPECT_GT(boat.GetSpeed(), 0.0f);
        EXPECT_NE(boat.GetEngine(), nullptr);
    }
}

// Once the craft has landed and its ramp is down, the ramp slopes down from the bow and the tank exit lies at
// its low end, its +Y (the way tanks leave) running on down the slope, away from the tank slots: tanks roll
// off onto the beach, not up into the air.
TEST_F(SampleBoatsTest, TheTankExitOfTheLandedCraftPointsDownItsDroppedRamp) {
    BoatType* type = LoadedType("Tank Landing Craft");
    ASSERT_NE(type, nullptr);
    MakeBoats();
    platform::GameSeed(5);
    Boat& boat = *boats->GetBoat(boats->AddBoats(1, type));
    boat.SetLandingTimer(0.1f);
    Run(8.0f, 0.1f);
    ASSERT_TRUE(boat.IsLanded());
    ASSERT_TRUE(boat.GetModel()->IsAtAnimationEnd());
    platform::Matrix exit, body, slot;
    boat.GetModel()->GetNodeWorldMatrix(type->tankExitNode, exit);
    boat.GetModel()->GetNodeWorldMatrix(0, body);
    const platform::Vec3 way = platform::Normalized(platform::Vec3{exit.m[1][0], exit.m[1][1], exit.m[1][2]});
    const platform::Vec3 up = platform::Normalized(platform::Vec3{body.m[2][0], body.m[2][1], body.m[2][2]});
    const float slope = platform::Dot(way, up);
    EXPECT_LT(slope, -0.05f) << "down the ramp";
    EXPECT_GT(slope, -0.5f) << "not straight down";
    const platform::Vec3 exitAt{exit.m[3][0], exit.m[3][1], exit.m[3][2]};
    const platform::Vec3 bodyAt{body.m[3][0], body.m[3][1], body.m[3][2]};
    EXPECT_LT(platform::Dot(exitAt - bodyAt, up), 40.0f) << "the exit at the ramp's low end";
    for (int node : type->tankSlotNodes) {
        boat.GetModel()->GetNodeWorldMatrix(node, slot);
        const platform::Vec3 forward =
            platform::Normalized(platform::Vec3{slot.m[1][0], slot.m[1][1], slot.m[1][2]});
        const platform::Vec3 toExit = exitAt - platform::Vec3{slot.m[3][0], slot.m[3][1], slot.m[3][2]};
        EXPECT_GT(platform::Dot(way, forward), 0.85f) << "the slots' way";
        EXPECT_GT(platform::Dot(toExit, forward), 300.0f) << "the exit ahead of the slots";
    }
}
