// Damage on seeded airplanes: a destroyed nose, a destroyed wing with its falling debris, a destroyed
// fuselage that takes every section with it, a good guy's one section; the one kill report, and engine
// channels that are never touched again once given back.
#include "battlefield/paths/SplinePath.h"
#include "engine/model/ModelInstance.h"
#include "engine/sound/SoundChannel.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/AirplaneFixtures.h"

#include <cmath>

namespace {

using platform::Vec3;
using unittest::AirplaneRecord;
using unittest::kDiveKeys;
using unittest::kHostileSections;

class AirplaneDamageTest : public unittest::AirplaneTest {
protected:
    void SetUp() override {
        AirplaneTest::SetUp();
        platform::GameSeed(5);
        const std::string sounds = "engineSound = Test Engine\r\nsputterSound = Test Engine\r\n";
        LoadAirplanes(AirplaneRecord("Cargo", "TRANSPORT", kHostileSections + sounds) +
                      AirplaneRecord("Escort", "FIGHTER",
                                     std::string(kDiveKeys) + sounds +
                                         "timeTillAttack = 50, 60\r\ngoodGuy = true\r\nhealth = 50\r\n",
                                     "Models\\Own.zk3"));
        ASSERT_TRUE(folder.ErrorLines().empty()) << folder.ErrorLines()[0];
        ASSERT_NE(Loaded("Cargo"), nullptr);
        ASSERT_NE(Loaded("Escort"), nullptr);
        MakeAirplanes();
    }
    // A transport flying in over the sea, a few frames under way.
    Airplane* Flying(const char* type = "Cargo") {
        if (std::string(type) == "Cargo")
            airplanes->SpawnGroup(1, Type(type));
        else
            airplanes->SpecialAttackAirStrike(1, Type(type));
        Airplane* plane = airplanes->GetAirplane(airplanes->GetAirplaneCount() - 1);
        for (int i = 0; i < 20; ++i)
            Step(0.1f);
        return plane;
    }
};

TEST_F(AirplaneDamageTest, ADestroyedNoseKillsTheAirplaneOnceAndSendsItDownWithADeadEngine) {
    Airplane* plane = Flying();
    EXPECT_EQ(plane->GetEngineState(), EngineRunning);
    EXPECT_TRUE(plane->ApplyDamage(kSectionNose, {0, 0, 0}, 30, false));
    EXPECT_FALSE(plane->IsAlive());
    EXPECT_FALSE(plane->IsIntact());
    EXPECT_TRUE(plane->IsWreckVisible());
    EXPECT_EQ(plane->GetFlightMode(), Straight);
    EXPECT_EQ(plane->GetEngineState(), EngineDead);
    EXPECT_LT(plane->GetPath()->PointFromEnd(0).z, -2000.0f);
    // The thrust disc is hidden; the nose's parts fall.
    EXPECT_FALSE(plane->GetInstance()->IsNodeVisible(Type("Cargo")->thrustNodes[0]));
    EXPECT_EQ(plane->GetDebris().size(), Type("Cargo")->sections[kSectionNose].nodes.size());
    ASSERT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(RecordingPlayerLink::NameOf(players.credits[0].group), "Fighters");
    EXPECT_EQ(players.credits[0].killerId, 0u);
    ASSERT_EQ(kills.killed.size(), 1u);
    EXPECT_TRUE(kills.killed[0].killedByPlayer);
    EXPECT_TRUE(kills.killed[0].isResupplyUnit);
    // A second destroyed section adds debris but no second kill.
    EXPECT_FALSE(plane->ApplyDamage(kSectionTail, {0, 0, 0}, 100, false));
    EXPECT_EQ(players.credits.size(), 1u);
    EXPECT_EQ(kills.killed.size(), 1u);
    // The wreck flies its crash path into the ground.
    for (int i = 0; i < 2000 && plane->IsActive(); ++i)
        Step(0.1f);
    EXPECT_FALSE(plane->IsActive());
    EXPECT_TRUE(LoggedLine("Airplane Cargo went underground"));
    EXPECT_EQ(kills.killed.size(), 1u);
}

TEST_F(AirplaneDamageTest, ADestroyedWingFallsAsDebrisThatSlowsBy150PerSecondSquared) {
    Airplane* plane = Flying();
    EXPECT_TRUE(plane->ApplyDamage(kSectionRightWing, {0, 0, 0}, 20, false));
    EXPECT_EQ(plane->GetEngineState(), EngineSputtering);
    ASSERT_EQ(plane->GetDebris().size(), 2u);
    const DebrisPiece before = plane->GetDebris()[0];
    EXPECT_EQ(before.acceleration, -150.0f);
    EXPECT_FALSE(plane->GetInstance()->IsNodeAttached(before.node));
    const float dt = 0.1f;
    Step(dt);
    ASSERT_FALSE(plane->GetDebris().empty());
    Vec3 expected = before.velocity;
    expected.z -= 300.0f * dt;
    const float length = platform::Length(expected);
    expected = expected * ((length - 150.0f * dt) / length);
    const Vec3 after = plane->GetDebris()[0].velocity;
    EXPECT_NEAR(after.x, expected.x, 0.01f);
    EXPECT_NEAR(after.y, expected.y, 0.01f);
    EXPECT_NEAR(after.z, expected.z, 0.01f);
    // The wing falls out of the sky and is gone.
    for (int i = 0; i < 600 && !plane->GetDebris().empty(); ++i)
        Step(dt);
    EXPECT_TRUE(plane->GetDebris().empty());
    EXPECT_FALSE(plane->GetInstance()->IsNodeVisible(before.node));
}

TEST_F(AirplaneDamageTest, ADestroyedFuselageTakesEverySectionAndTheAirplaneEndsWithItsLastPiece) {
    Airplane* plane = Flying();
    EXPECT_TRUE(plane->ApplyDamage(kSectionFuselage, {0, 0, 0}, 40, false));
    EXPECT_FALSE(plane->IsWreckVisible());
    for (int s = 0; s < kAirplaneSectionCount; ++s)
        EXPECT_LE(plane->GetSectionHealth(s), 0.0f) << s;
    size_t parts = 0;
    for (int s = 0; s < kAirplaneSectionCount; ++s)
        parts += Type("Cargo")->sections[s].nodes.size();
    EXPECT_EQ(plane->GetDebris().size(), parts);
    EXPECT_EQ(plane->GetEngineState(), EngineDead);
    for (int i = 0; i < 600 && plane->IsActive(); ++i)
        Step(0.1f);
    EXPECT_FALSE(plane->IsActive());
    EXPECT_TRUE(plane->GetDebris().empty());
    EXPECT_EQ(kills.killed.size(), 1u);
}

TEST_F(AirplaneDamageTest, AGoodGuySputtersBelowHalfHealthAndItsLossCreditsNobody) {
    Airplane* plane = Flying("Escort");
    EXPECT_FALSE(plane->ApplyDamage(kSectionFuselage, {0, 0, 0}, 30, false));
    EXPECT_EQ(plane->GetEngineState(), EngineSputtering);
    EXPECT_TRUE(plane->GetSputterChannel().IsSounding());
    EXPECT_EQ(plane->GetEngineChannel().channel, nullptr);
    EXPECT_TRUE(plane->ApplyDamage(kSectionFuselage, {0, 0, 0}, 30, false));
    EXPECT_EQ(plane->GetEngineState(), EngineDead);
    EXPECT_TRUE(players.credits.empty());
    ASSERT_EQ(players.planesDone.size(), 1u);
    EXPECT_EQ(players.planesDone[0].slot, 0);
    EXPECT_TRUE(players.planesDone[0].shotDown);
    EXPECT_TRUE(plane->GetDebris().empty());
    EXPECT_LT(plane->GetPath()->PointFromEnd(0).z, -2000.0f);
}

TEST_F(AirplaneDamageTest, AChannelGivenBackIsNeverStartedAgain) {
    Airplane* plane = Flying();
    const HeldChannel engineSound = plane->GetEngineChannel();
    ASSERT_TRUE(engineSound.IsSounding());
    const HeldChannel sputter = plane->GetSputterChannel();
    ASSERT_NE(sputter.channel, nullptr);
    EXPECT_TRUE(plane->Kill(false));
    EXPECT_EQ(plane->GetSputterChannel().channel, nullptr);
    EXPECT_EQ(plane->GetEngineChannel().channel, nullptr);
    Step(0.1f);
    // The manager freed both channels; whoever takes them next owns them.
    EXPECT_NE(sputter.channel->GetGeneration(), sputter.generation);
    EXPECT_NE(engineSound.channel->GetGeneration(), engineSound.generation);
    // Damage after the kill leaves the dead engine dead and starts nothing.
    plane->ApplyDamage(kSectionTail, {0, 0, 0}, 5, false);
    EXPECT_EQ(plane->GetEngineState(), EngineDead);
    Step(0.1f);
    EXPECT_FALSE(sputter.channel->IsActive());
    EXPECT_EQ(ChannelsOf("Sounds\\Loop.wav"), 0);
}

} // namespace
