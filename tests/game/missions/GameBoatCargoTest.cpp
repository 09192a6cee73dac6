#include "game/missions/GameBoatCargo.h"

#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/tanks/TankManager.h"

#include <gtest/gtest.h>

namespace {

// Without the infantry and tank managers the cargo stays aboard: nothing is made and nothing is touched.
TEST(GameBoatCargoTest, WithoutTheUnitManagersACraftLandsEmpty) {
    ASSERT_EQ(g_infantryManager, nullptr);
    ASSERT_EQ(g_tankManager, nullptr);
    GameBoatCargo cargo;
    EXPECT_EQ(cargo.SpawnGroup(3, 2, {0, 0, 0}, {0, 1, 0}, 40, 80), -1);
    cargo.DeployGroup(0);
    cargo.SpawnTank(nullptr, 0);
    EXPECT_EQ(cargo.GetScoringGroup(nullptr), nullptr);
    EXPECT_STREQ(cargo.GetTankTypeName(nullptr), "");
    EXPECT_FALSE(cargo.IsOnLand(nullptr));
    EXPECT_EQ(cargo.GetPath(nullptr), nullptr);
    EXPECT_EQ(cargo.GetTimeBetweenLaunches(nullptr), 0.0f);
}

} // namespace
