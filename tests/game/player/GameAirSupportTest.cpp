// The player's special attacks reach the airplane manager: each answers how many airplanes it placed, and
// a record of another kind, or no manager, places none.
#include "game/player/GameAirSupport.h"
#include "tests/support/battlefield/AirplaneFixtures.h"

namespace {

using unittest::AirplaneRecord;
using unittest::kDiveKeys;

class GameAirSupportTest : public unittest::AirplaneTest {
protected:
    void SetUp() override {
        AirplaneTest::SetUp();
        platform::GameSeed(9);
        LoadAirplanes(AirplaneRecord("Escort", "FIGHTER",
                                     std::string(kDiveKeys) + "timeTillAttack = 50, 60\r\ngoodGuy = true\r\n",
                                     "Models\\Own.zk3"));
        ASSERT_NE(Loaded("Escort"), nullptr);
    }
    GameAirSupport support;
};

TEST_F(GameAirSupportTest, EachAttackGoesToTheAirplaneManagerAndAnswersWhatItPlaced) {
    EXPECT_EQ(support.AirStrike(2, Type("Escort")), 0);
    MakeAirplanes();
    EXPECT_EQ(support.AirStrike(2, Type("Escort")), 2);
    EXPECT_EQ(support.BombingRun(1, Type("Escort"), {0, 1, 0}), 1);
    EXPECT_EQ(support.TorpedoRun(1, Type("Escort"), {0, 1, 0}), 1);
    EXPECT_EQ(airplanes->GetAirplaneCount(), 4);
    EXPECT_EQ(support.AirStrike(2, database->Find("Test Round", "Bullet", false)), 0);
    EXPECT_EQ(airplanes->GetAirplaneCount(), 4);
}

} // namespace
