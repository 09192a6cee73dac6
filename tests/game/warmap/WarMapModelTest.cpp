// The war map's model on a small map of the zk3 writer: the regions found by their node names, the flags
// and parts moved by SetRegionFlags, the region colour in ApplyMaterial, and every region state's frame
// and its end at a fixed game time.
#include "game/warmap/WarMapModel.h"
#include "engine/model/ModelInstance.h"
#include "engine/sound/Sound.h"
#include "game/warmap/WarMapScreen.h"
#include "tests/support/game/GameFixtures.h"
#include "tools/zk3/Zk3Writer.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// A game object whose game time the test sets.
class ClockGame : public Game {
public:
    void SetGameTime(float t) { m_gameTime = t; }
};

zk3::Node Mesh(const std::string& name, uint32_t material, float x, float y, float z) {
    zk3::Node node;
    node.name = name;
    node.type = zk3::kMeshNodeType;
    node.material = material;
    zk3::Key key;
    key.position[0] = x;
    key.position[1] = y;
    key.position[2] = z;
    node.keys.push_back(key);
    const float centre[3] = {0, 0, 2}, size[3] = {10, 10, 4};
    zk3::AddBox(node, centre, size, 0xFFFFFFFF);
    return node;
}

// Northmarsh with a plinth, three tiles and both flags; Greywick with a plinth and 21 tiles; the island
// with a plinth and one tile.
void WriteFixtureMap() {
    zk3::File file;
    zk3::Material own;
    own.id = 1;
    own.diffuse[0] = 0.2f;
    own.diffuse[1] = 0.3f;
    own.diffuse[2] = 0.4f;
    zk3::Material land;
    land.id = 2;
    file.materials = {own, land};
    file.hasRoot = true;
    file.root.name = "Root";
    file.root.keys.push_back({});
    file.root.children.push_back(Mesh("Northmarsh 000", 1, 0, 0, 0));
    for (int i = 1; i <= 3; ++i)
        file.root.children.push_back(Mesh("Northmarsh 00" + std::to_string(i), 2, i * 10.0f, 0, 4));
    file.root.children.push_back(Mesh("Allied Flag01", 2, 30, 40, 4));
    file.root.children.push_back(Mesh("Enemy Flag01", 2, 25, 40, 4));
    for (int i = 0; i <= 21; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Greywick %03d", i);
        file.root.children.push_back(Mesh(name, 2, 0, 100 + i * 5.0f, 0));
    }
    file.root.children.push_back(Mesh("Iron Isle 000", 1, 500, 0, 0));
    file.root.children.push_back(Mesh("Iron Isle 001", 2, 500, 0, 4));
    std::filesystem::create_directories("Map");
    ASSERT_TRUE(zk3::WriteFile(file, "Map/MapWorks.zk3"));
}

class WarMapModelTest : public gametest::GameDeviceTest {
protected:
    void SetUp() override {
        GameDeviceTest::SetUp();
        WriteFixtureMap();
        screen = std::make_unique<WarMapScreen>();
        model = new WarMapModel(screen.get());
        ASSERT_TRUE(model->IsLoaded());
        instance = CreateModelInstance(model, false);
        model->SetInstance(instance);
        static_cast<ClockGame&>(*game).SetGameTime(1.0f);
    }
    void TearDown() override {
        delete instance;
        model->Release();
        screen.reset();
        GameDeviceTest::TearDown();
    }
    std::unique_ptr<Game> MakeGame() override { return std::make_unique<ClockGame>(); }

    int Node(const char* name) const {
        for (int i = 0; i < model->GetNodeCount(); ++i)
            if (model->IsValidNode(i) && std::string(model->GetNodeName(i)) == name)
                return i;
        return -1;
    }
    // The z of a node's custom matrix.
    float Raised(int node) {
        platform::Matrix m;
        instance->GetNodeMatrix(node, m);
        return m.m[3][2];
    }
    // The flag's value as SetRegionFlags placed it for the lift: 0 when hidden.
    float FlagValue(int flag, float lift) {
        if (!instance->IsNodeVisible(flag))
            return 0;
        return (Raised(flag) - lift * 19 + 110) / 110;
    }

    std::unique_ptr<WarMapScreen> screen;
    WarMapModel* model = nullptr;
    ModelInstance* instance = nullptr;
};

TEST_F(WarMapModelTest, RegionsAreTheirNumberedPartsUpToTheFirstGapAndAtMostTwenty) {
    const WarMapRegion& north = model->GetRegion(0);
    ASSERT_EQ(north.partCount, 4);
    EXPECT_EQ(north.parts[0], Node("Northmarsh 000"));
    EXPECT_EQ(north.parts[3], Node("Northmarsh 003"));
    EXPECT_EQ(north.alliedFlag, Node("Allied Flag01"));
    EXPECT_EQ(north.enemyFlag, Node("Enemy Flag01"));
    EXPECT_FLOAT_EQ(north.flagPosition[0], 30);
    EXPECT_FLOAT_EQ(north.flagPosition[1], 40);
    EXPECT_FLOAT_EQ(north.flagPosition[2], 4);
    EXPECT_EQ(model->GetRegion(1).partCount, 20);
    EXPECT_TRUE(LoggedLine(
        "WarMapModel: Greywick has more than 20 parts; \"Greywick 020\" and the rest are left alone"));
    EXPECT_EQ(model->GetRegion(1).alliedFlag, -1);
    EXPECT_EQ(model->GetRegion(2).partCount, 0) << "a region without nodes has no parts";
    EXPECT_EQ(model->GetRegion(12).partCount, 2);
    EXPECT_EQ(model->GetRegion(12).alliedFlag, -1) << "the island has no flags";
    for (int r = 0; r < 13; ++r) {
        EXPECT_EQ(model->GetRegion(r).colour[0], 1.0f);
        EXPECT_EQ(model->GetRegion(r).state, RegionState::kIdle);
    }
}

TEST_F(WarMapModelTest, SetRegionFlagsLiftsThePartsAndPlacesTheFlagsTheSameOnEveryCall) {
    const WarMapRegion& north = model->GetRegion(0);
    for (float lift : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(lift);
        for (int call = 0; call < 2; ++call) {
            model->SetRegionFlags(0, lift, 0.5f, 0);
            for (int i = 0; i < north.partCount; ++i)
                EXPECT_FLOAT_EQ(Raised(north.parts[i]), 19 * lift) << "part " << i << " call " << call;
            EXPECT_TRUE(instance->IsNodeVisible(north.alliedFlag));
            EXPECT_FLOAT_EQ(Raised(north.alliedFlag), -55 + 19 * lift) << "call " << call;
            EXPECT_FALSE(instance->IsNodeVisible(north.enemyFlag)) << "a flag at 0 is hidden";
        }
    }
    model->SetRegionFlags(0, 1, 0, 1);
    EXPECT_FALSE(instance->IsNodeVisible(north.alliedFlag));
    EXPECT_TRUE(instance->IsNodeVisible(north.enemyFlag));
    EXPECT_FLOAT_EQ(Raised(north.enemyFlag), 19);
}

TEST_F(WarMapModelTest, LandPartsTakeTheRegionColourWhileThePlinthKeepsItsMaterial) {
    model->SetRegionColour(0, 1, 0.25f, 0.5f);
    model->ApplyMaterial(Node("Northmarsh 000"), 0, nullptr);
    platform::Material plinth = device->GetMaterial();
    EXPECT_FLOAT_EQ(plinth.diffuse.r, 0.2f);
    EXPECT_FLOAT_EQ(plinth.diffuse.g, 0.3f);
    EXPECT_FLOAT_EQ(plinth.diffuse.b, 0.4f);
    for (const char* part : {"Northmarsh 001", "Northmarsh 003"}) {
        model->ApplyMaterial(Node(part), 0, nullptr);
        platform::Material land = device->GetMaterial();
        for (const platform::ColorValue& c : {land.diffuse, land.ambient}) {
            EXPECT_FLOAT_EQ(c.r, 1) << part;
            EXPECT_FLOAT_EQ(c.g, 0.25f) << part;
            EXPECT_FLOAT_EQ(c.b, 0.5f) << part;
            EXPECT_FLOAT_EQ(c.a, 1) << part;
        }
    }
    // A flag is no region part: its own material.
    model->ApplyMaterial(Node("Allied Flag01"), 0, nullptr);
    EXPECT_FLOAT_EQ(device->GetMaterial().diffuse.g, 1);
}

TEST_F(WarMapModelTest, ThePulseAndTheFlashFollowTheirCurves) {
    const float j = (std::sin(1.0f) + 1) / 2;
    EXPECT_NEAR(WarMapModel::Pulse(1.0f), (std::sin(3.14159265f * j) + 1) / 2, 1e-6f);
    EXPECT_NEAR(WarMapModel::Pulse(0.0f), 1.0f, 1e-6f);
    const float flash[][2] = {{0, 1},    {0.05f, 0.5f},     {0.1f, 0}, {0.5f, 0},
                              {0.7f, 0}, {0.8f, 0.333333f}, {1, 1}};
    for (const auto& row : flash)
        EXPECT_NEAR(WarMapModel::FlashValue(row[0]), row[1], 1e-4f) << row[0];
}

struct StateRow {
    RegionState state;
    int region;
    // At progress p (NaN: not set by the state): lift, allied, enemy and colour green/blue as functions.
    float (*lift)(float p, float k);
    float (*allied)(float p, float k);
    float (*enemy)(float p, float k);
    float (*colour)(float p, float k);
    RegionState next;
    float nextDelay, nextDuration;
};

constexpr float kUnset = -1;
float Zero(float, float) {
    return 0;
}
float One(float, float) {
    return 1;
}
float P(float p, float) {
    return p;
}
float OneMinusP(float p, float) {
    return 1 - p;
}
float K(float, float k) {
    return k;
}
float Unset(float, float) {
    return kUnset;
}
float Flash(float p, float) {
    return WarMapModel::FlashValue(p);
}
float Freeing(float p, float k) {
    return p + k * (1 - p);
}
float FreedAllied(float p, float) {
    return p > 0 ? p : 0;
}
float FreedEnemy(float p, float) {
    return p > 0 ? 0 : 1;
}
float NextColour(float p, float k) {
    return k * p;
}

const StateRow kStates[] = {
    {RegionState::kHeld, 0, Zero, One, Zero, One, RegionState::kHeld, 0, 1},
    {RegionState::kEnemy, 0, Zero, Zero, One, Zero, RegionState::kEnemy, 0, 1},
    {RegionState::kBeingTakenBack, 0, One, Zero, One, K, RegionState::kFreeing, 0, 1},
    {RegionState::kFlash, 0, Unset, Unset, Unset, Flash, RegionState::kDone, 0, 1},
    {RegionState::kFalling, 0, P, Zero, Zero, OneMinusP, RegionState::kFallen, 0, 0.6f},
    {RegionState::kFallen, 0, One, Zero, P, Unset, RegionState::kFallen, 0, 1},
    {RegionState::kLowering, 0, OneMinusP, Zero, One, Zero, RegionState::kEnemy, 0, 1},
    {RegionState::kIslandReddening, 12, Unset, Unset, Unset, OneMinusP, RegionState::kIdle, 0, 1},
    {RegionState::kFreeing, 0, OneMinusP, Zero, One, Freeing, RegionState::kFreed, 0.2f, 1},
    {RegionState::kFreed, 0, Zero, FreedAllied, FreedEnemy, Unset, RegionState::kHeld, 0, 1},
    {RegionState::kNextProvince, 0, P, Zero, One, NextColour, RegionState::kNextProvince, 0, 1},
};

TEST_F(WarMapModelTest, EachRegionStateDrivesItsFlagsAndColourAndEndsInItsNextState) {
    const float k = WarMapModel::Pulse(1.0f);
    for (const StateRow& row : kStates) {
        for (float p : {0.0f, 0.05f, 0.5f, 0.8f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(row.state) << " at " << p);
            model->ResetRegion(row.region);
            // Colour and flags the state does not set keep these.
            model->SetRegionColour(row.region, 1, 0.75f, 0.75f);
            model->SetRegionState(row.region, row.state, 0, 1);
            model->Update(p);
            const WarMapRegion& r = model->GetRegion(row.region);
            const float lift = row.lift(p, k);
            if (lift != kUnset) {
                EXPECT_NEAR(Raised(r.parts[0]), 19 * lift, 1e-3f);
                EXPECT_NEAR(FlagValue(r.alliedFlag, lift), row.allied(p, k), 1e-3f);
                EXPECT_NEAR(FlagValue(r.enemyFlag, lift), row.enemy(p, k), 1e-3f);
            }
            const float green = row.colour(p, k);
            EXPECT_FLOAT_EQ(r.colour[0], 1);
            EXPECT_NEAR(r.colour[1], green == kUnset ? 0.75f : green, 1e-4f);
            EXPECT_FLOAT_EQ(r.colour[1], r.colour[2]);
            if (p < 1) {
                EXPECT_EQ(r.state, row.state);
                EXPECT_FLOAT_EQ(r.progress, p);
            } else {
                EXPECT_EQ(r.state, row.next);
                if (row.next != row.state) {
                    EXPECT_EQ(r.progress, 0);
                    EXPECT_FLOAT_EQ(r.delay, row.nextDelay);
                    EXPECT_FLOAT_EQ(r.duration, row.nextDuration);
                }
            }
        }
    }
}

TEST_F(WarMapModelTest, TheBurstComesOnceAsAProvinceFallsAndOnceAsItsFlagStartsUp) {
    model->StartRegionFall(0, 0.5f);
    EXPECT_FLOAT_EQ(model->GetRegion(0).duration, 0.6f);
    for (int i = 0; i < 4; ++i)
        model->Update(0.125f);
    EXPECT_EQ(model->GetRegion(0).state, RegionState::kFalling) << "still waiting for its delay";
    EXPECT_EQ(model->GetBurstCount(), 0);
    for (int i = 0; i < 5; ++i)
        model->Update(0.125f);
    EXPECT_EQ(model->GetRegion(0).state, RegionState::kFallen);
    EXPECT_EQ(model->GetBurstCount(), 1);
    for (int i = 0; i < 10; ++i)
        model->Update(0.125f);
    EXPECT_EQ(model->GetBurstCount(), 1) << "the fallen state bursts no more";

    model->SetRegionState(0, RegionState::kFreed, 0.2f, 1);
    model->Update(0.125f);
    model->Update(0.125f);
    EXPECT_EQ(model->GetBurstCount(), 1) << "no burst during the delay";
    model->Update(0.125f);
    EXPECT_GT(model->GetRegion(0).progress, 0);
    EXPECT_EQ(model->GetBurstCount(), 2);
    for (int i = 0; i < 4; ++i)
        model->Update(0.125f);
    EXPECT_EQ(model->GetBurstCount(), 2);
}

TEST_F(WarMapModelTest, TheNextProvinceAtItsEndMakesTheViewReady) {
    EXPECT_FALSE(screen->IsViewReady());
    model->SetRegionState(1, RegionState::kNextProvince, 2, 1);
    model->Update(2.0f);
    model->Update(0.5f);
    EXPECT_FALSE(screen->IsViewReady());
    model->Update(0.5f);
    EXPECT_TRUE(screen->IsViewReady());
}

TEST_F(WarMapModelTest, TheInitialStatesDoNothing) {
    model->SetRegionFlags(0, 0.5f, 0.5f, 0.5f);
    for (RegionState state : {RegionState::kIdle, RegionState::kDone, RegionState::kStill}) {
        model->SetRegionColour(0, 1, 0.5f, 0.5f);
        model->SetRegionState(0, state, 0, 1);
        model->Update(2.0f);
        EXPECT_EQ(model->GetRegion(0).state, state);
        EXPECT_FLOAT_EQ(model->GetRegion(0).colour[1], 0.5f);
        EXPECT_FLOAT_EQ(Raised(model->GetRegion(0).parts[1]), 9.5f);
    }
}

} // namespace
