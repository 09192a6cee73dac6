// A carrier with the real airplane manager as its air link: its waves are the manager's airplanes, made on
// the deck, carried on the launch nodes, launched along the deck into their own flight, counted by the
// mission when lost; a sunk carrier takes the planes still aboard down with it.
#include "tests/support/battlefield/AirplaneFixtures.h"
#include "tests/support/battlefield/BoatFixtures.h"

using boattest::BoatRecord;

class CarrierAirplanesTest : public BoatsTest {
protected:
    void SetUp() override {
        BoatsTest::SetUp();
        players.groups.push_back({"Fighters"});
        modeltest::WriteDescription("Models/Hostile.zk3", unittest::kHostilePlaneModel);
        modeltest::WriteDescription("Models/Own.zk3", unittest::kOwnPlaneModel);
        const std::string fighterKeys = std::string(unittest::kDiveKeys) + "timeTillAttack = 50, 60\r\n";
        WriteTextIfChanged(
            "Airplanes.ini",
            std::string(unittest::kAirplaneSupport) +
                unittest::AirplaneRecord("Deck Fighter", "FIGHTER",
                                         unittest::kHostileSections + fighterKeys) +
                unittest::AirplaneRecord("Escort", "FIGHTER", fighterKeys + "goodGuy = true\r\n",
                                         "Models\\Own.zk3") +
                unittest::AirplaneRecord("Spare", "FIGHTER", unittest::kHostileSections + fighterKeys));
        LoadBoats(BoatRecord("Flattop", "CARRIER", "Models/Carrier.zk3", "animSink = Models/Sink.zk3\r\n"));
        ASSERT_EQ(Errors(), std::vector<std::string>{});
        ASSERT_NE(LoadedType("Flattop"), nullptr);
        fighter = Find<AirplaneType>("Deck Fighter");
        ASSERT_NE(fighter, nullptr);
        fighter->Load();
        Find<AirplaneType>("Escort")->Load();
        MakeBoats();
        airplanes = new AirplaneManager;
        engine->AddChild(airplanes);
        airplanes->SetMissionLink(&missions);
        airplanes->SetTypeDatabase(database);
        boats->SetAirLink(airplanes);
        platform::GameSeed(11);
    }
    void TearDown() override {
        // The boats hold the airplanes; the airplanes name their definitions.
        if (boats)
            SceneNode::DeleteNode(boats);
        boats = nullptr;
        if (airplanes)
            SceneNode::DeleteNode(airplanes);
        airplanes = nullptr;
        BoatsTest::TearDown();
    }
    // A carrier sailing towards -y from y = 4000, slowly, with the payload.
    Boat& AddCarrier(int waves, int planesPerWave) {
        Boat& carrier = *boats->GetBoat(boats->AddBoats(1, Type("Flattop")));
        LayLine(carrier, {0, 4000, 0}, {0, -300, 0});
        boats->SetCarrierPayload(carrier.GetIndex(), waves, planesPerWave, fighter);
        return carrier;
    }
    // Launch node k of the carrier raised by its elevator, in the world.
    platform::Vec3 DeckPlace(Boat& carrier, size_t k) {
        platform::Matrix node;
        carrier.GetModel()->GetNodeWorldMatrix(carrier.GetType()->launchNodes[k], node);
        return platform::TransformPoint({0, 0, carrier.GetElevatorHeight()}, node);
    }

    AirplaneType* fighter = nullptr;
    AirplaneManager* airplanes = nullptr;
};

TEST_F(CarrierAirplanesTest, TheWavesAreTheManagersAirplanesCarriedOnTheDeckAndLaunchedAlongIt) {
    Boat& carrier = AddCarrier(2, 2);
    Step(0.05f);
    ASSERT_EQ(airplanes->GetAirplaneCount(), 2);
    EXPECT_EQ(carrier.GetCarrierPhase(), ElevatorRising);
    EXPECT_EQ(carrier.GetWavesLeft(), 1);
    Step(0.05f);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Airplane* plane = airplanes->GetAirplane(i);
        EXPECT_EQ(plane->GetType(), fighter);
        EXPECT_FALSE(plane->IsAirborne());
        EXPECT_EQ(plane->GetStartDelay(), 0.0f);
        // On its launch node, the elevator still down; it moves with the carrier.
        EXPECT_LT(carrier.GetElevatorHeight(), -10.0f);
        EXPECT_LT(platform::Length(plane->GetPosition() - DeckPlace(carrier, static_cast<size_t>(i))), 0.5f);
        EXPECT_EQ(plane->GetVelocity(), carrier.GetVelocity());
    }

    // The elevator rises, then a plane leaves every 2 s, the last of the list first, down the deck (-y).
    Run(4.0f);
    EXPECT_EQ(carrier.GetCarrierPhase(), Launching);
    EXPECT_TRUE(airplanes->GetAirplane(1)->IsAirborne());
    EXPECT_FALSE(airplanes->GetAirplane(0)->IsAirborne());
    Run(10.0f);
    EXPECT_EQ(carrier.GetCarrierPhase(), CarrierReady);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Airplane* plane = airplanes->GetAirplane(i);
        EXPECT_TRUE(plane->IsAirborne());
        EXPECT_TRUE(plane->IsAlive());
        EXPECT_LT(plane->GetPosition().y, carrier.GetPosition().y - 1000.0f);
        EXPECT_LT(plane->GetDirection().y, 0.0f);
    }
    EXPECT_EQ(carrier.GetPlanesOut(), 2);

    // Another plane of the type lost elsewhere changes nothing; the wave's own losses bring the next.
    airplanes->CreateAirplane(fighter, 0, -1)->Kill(false);
    airplanes->GetAirplane(0)->Kill(true);
    Step(0.05f);
    EXPECT_EQ(airplanes->GetAirplaneCount(), 3);
    airplanes->GetAirplane(1)->Kill(false);
    Step(0.05f);
    EXPECT_EQ(airplanes->GetAirplaneCount(), 5);
    EXPECT_EQ(carrier.GetWavesLeft(), 0);
    EXPECT_EQ(KilledCount(fighter), 3);
    EXPECT_EQ(CreditsOf("Fighters"), 1);
}

TEST_F(CarrierAirplanesTest, ASunkCarrierTakesThePlanesAboardDownAndCountsItsUnlaunchedWaves) {
    Boat& carrier = AddCarrier(3, 2);
    Step(0.05f);
    ASSERT_EQ(airplanes->GetAirplaneCount(), 2);
    EXPECT_TRUE(carrier.TakeDamage(5, {}, 1000, true));
    // Two waves never launched (four planes, each credited) and the two aboard, killed with credit.
    EXPECT_EQ(KilledCount(fighter), 4 + 2);
    EXPECT_EQ(CreditsOf("Fighters"), 4 + 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(airplanes->GetAirplane(i)->IsAlive());
        // Gone with the deck, not left hanging where it was.
        EXPECT_FALSE(airplanes->GetAirplane(i)->IsActive());
    }
    Run(5.0f);
    EXPECT_EQ(airplanes->GetAirplaneCount(), 2);
    EXPECT_TRUE(airplanes->AllHostilesGone());
}

TEST_F(CarrierAirplanesTest, TheGunsSeeThePlayersAirplanesAndACarrierTakesOnlyLoadedAirplaneTypes) {
    Airplane* escort = airplanes->CreateAirplane(Find<AirplaneType>("Escort"), 0, -1);
    airplanes->CreateAirplane(fighter, 0, -1);
    std::vector<BoatAirTarget> seen;
    airplanes->GetFriendlyPlanes(seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].plane, escort);
    EXPECT_EQ(seen[0].position, escort->GetPosition());
    escort->Kill(false);
    airplanes->GetFriendlyPlanes(seen);
    EXPECT_TRUE(seen.empty());

    EXPECT_EQ(airplanes->GetScoringGroup(fighter), fighter->scoringGroup);
    EXPECT_EQ(airplanes->GetScoringGroup(Type("Flattop")), nullptr);
    struct Refused {
        const char* label;
        TypeInfo* type;
    };
    const Refused refused[] = {
        {"no definition", nullptr},
        {"a boat definition", Type("Flattop")},
        {"an airplane the mission did not load", Find<AirplaneType>("Spare")},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(airplanes->CreateCarrierPlane(r.type, 0), nullptr);
    }
    EXPECT_EQ(airplanes->GetAirplaneCount(), 2);
    EXPECT_TRUE(LogContains("is no airplane type loaded for play"));
}
