// Gun definitions read from ini text: every kind's fields, the mouse curve, the artillery's values from its
// model, the grenade's aiming light, the node indices through the derived-data cache, and the errors.
#include "engine/defs/IniErrors.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "tests/support/game/PlayerFixtures.h"

#include <algorithm>
#include <cmath>

namespace {

using playertest::ArtilleryRecord;
using playertest::GrenadeRecord;
using playertest::MachineGunRecord;

class GunInfoTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        OpenIniErrorLog();
    }
    void TearDown() override {
        PlayerTest::TearDown();
        OpenIniErrorLog();
        CloseIniErrorLog();
    }
    std::vector<std::string> Errors() {
        CloseIniErrorLog();
        std::vector<std::string> lines = ReadLines(kIniErrorFileName);
        OpenIniErrorLog();
        return lines;
    }
    // A second start in the same folder: a new database over the same files and cache.
    std::unique_ptr<TypeDatabase> Restart() {
        auto again = std::make_unique<TypeDatabase>();
        RegisterGunKind(*again);
        again->RegisterKind("Bullet", TestThing::Create);
        again->LoadAll();
        return again;
    }
};

TEST_F(GunInfoTest, AMachineGunReadsItsKeysAndNodes) {
    Start(MachineGunRecord("Test MG", "shellNodeName = shell\r\nshellExpenderNodeName = ejector\r\n"));
    EXPECT_TRUE(Errors().empty());
    GunInfo* gun = Gun("Test MG");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->kind, MACHINE_GUN);
    EXPECT_EQ(gun->ammoType, kAmmo30cal);
    EXPECT_EQ(gun->crosshair, 2);
    EXPECT_FLOAT_EQ(gun->firePeriod, 0.1f);
    EXPECT_EQ(gun->bullet, database->Find("Test Round", "Bullet", false));
    EXPECT_EQ(gun->pitch.min, -10.0f);
    EXPECT_EQ(gun->pitch.max, 60.0f);
    EXPECT_EQ(gun->gunOffset, (platform::Vec3{0, 40, -20}));
    EXPECT_EQ(gun->numBarrels, 3);
    EXPECT_TRUE(gun->alternateBarrels);
    EXPECT_EQ(gun->velocity, 5000.0f);
    EXPECT_EQ(gun->flashTime, 0.05f);
    // The model is held only between Load and Unload.
    EXPECT_EQ(gun->model, nullptr);
    EXPECT_EQ(gun->modelInstance, nullptr);
    gun->Load();
    ASSERT_NE(gun->model, nullptr);
    const Model& model = *gun->model;
    auto node = [&model](const char* name) { return model.FindNode(name, -1, true); };
    EXPECT_EQ(gun->barrels[0].endOfBarrel, node("muzzle1"));
    EXPECT_EQ(gun->barrels[0].flash, node("flash1"));
    EXPECT_EQ(gun->barrels[0].subFlash, node("subflash1"));
    EXPECT_EQ(gun->barrels[1].flash, node("flash2"));
    EXPECT_EQ(gun->barrels[1].subFlash, -1) << "no key, no flash";
    EXPECT_EQ(gun->barrels[2].flash, -1);
    EXPECT_EQ(gun->barrels[2].subFlash, node("subflash3"));
    EXPECT_EQ(gun->baseNode, node("base"));
    EXPECT_TRUE(gun->hasShellNode);
    EXPECT_EQ(gun->shellNode, node("shell"));
    EXPECT_EQ(gun->shellExpenderNode, node("ejector"));
    // Load marks the flashes additive and hides the shell node the casings copy.
    EXPECT_TRUE(model.GetNode(gun->barrels[0].flash)->additive);
    EXPECT_TRUE(model.GetNode(gun->barrels[2].subFlash)->additive);
    EXPECT_FALSE(model.GetNode(node("body"))->additive);
    EXPECT_FALSE(gun->modelInstance->IsNodeVisible(gun->shellNode));
    gun->Unload();
    EXPECT_EQ(gun->model, nullptr);
}

TEST_F(GunInfoTest, RofZeroFiresEveryFrameAndAbsentCurveKeysGiveAConstantFactor) {
    std::string record = MachineGunRecord("Fast MG");
    record.replace(record.find("rof = 600"), 9, "rof = 0");
    Start(record);
    GunInfo* gun = Gun("Fast MG");
    EXPECT_EQ(gun->firePeriod, 0.0f);
    for (float m : {0.0f, 10.0f, 99.0f, 1000.0f, -500.0f})
        EXPECT_EQ(gun->mouseX.FactorFor(m), 0.25f) << m;
}

struct CurveCase {
    float factor, factorMax, unitsMin, unitsMax, power, movement, expected;
};

TEST(MouseCurve, FollowsThePowerBetweenItsLimitsAndStepsWhenTheyMeet) {
    const CurveCase cases[] = {
        {0.2f, 1.0f, 0, 100, 2, 0, 0.2f},   {0.2f, 1.0f, 0, 100, 2, 50, 0.4f},
        {0.2f, 1.0f, 0, 100, 2, -50, 0.4f}, {0.2f, 1.0f, 0, 100, 2, 100, 1.0f},
        {0.2f, 1.0f, 0, 100, 2, 400, 1.0f}, {0.2f, 1.0f, 10, 20, 1, 15, 0.6f},
        {0.2f, 1.0f, 10, 20, 1, 5, 0.2f},   {0.2f, 1.0f, 30, 30, 2, 29.9f, 0.2f},
        {0.2f, 1.0f, 30, 30, 2, 30, 1.0f},  {0.2f, 1.0f, 30, 30, 2, -31, 1.0f},
    };
    for (const CurveCase& c : cases) {
        MouseCurve curve{c.factor, c.factorMax, c.unitsMin, c.unitsMax, c.power};
        float value = curve.FactorFor(c.movement);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_NEAR(value, c.expected, 1e-5f) << c.unitsMin << "-" << c.unitsMax << " at " << c.movement;
    }
}

struct ErrorCase {
    const char* name;
    std::string record;
    std::string error;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST_F(GunInfoTest, BadValuesAreDataErrorsAndAreClampedToWhatTheGameCanHold) {
    const std::string base = MachineGunRecord("Bad MG");
    const std::string one = "numBarrels = 1\r\nendOfBarrelNodeName1 = muzzle1\r\n";
    const ErrorCase cases[] = {
        {"no barrels", MachineGunRecord("Bad MG", "", "numBarrels = 0\r\n"),
         "numBarrels 0 is not in 1-11, see Bad MG : Guns.ini"},
        {"twelve barrels", Replace(base, "numBarrels = 3", "numBarrels = 12"),
         "numBarrels 12 is not in 1-11, see Bad MG : Guns.ini"},
        {"ammo", Replace(base, "ammoType = 30cal", "ammoType = 31cal"),
         "invalid ammo type, see Bad MG : Guns.ini"},
        {"flash", MachineGunRecord("Bad MG", "", one + "flashNodeName1 = glare\r\n"),
         "failed to find muzzle flash node glare, see Bad MG : Guns.ini"},
        {"subflash", MachineGunRecord("Bad MG", "", one + "subFlashNodeName1 = glow\r\n"),
         "failed to find muzzle subFlash node glow, see Bad MG : Guns.ini"},
        {"shell",
         MachineGunRecord("Bad MG", "shellNodeName = casing\r\nshellExpenderNodeName = ejector\r\n", one),
         "failed to find shell node casing, see Bad MG : Guns.ini"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText("Guns.ini", c.record);
        OpenIniErrorLog();
        auto types = Restart();
        std::vector<std::string> errors = Errors();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0], c.error);
        auto* gun = dynamic_cast<GunInfo*>(types->Find("Bad MG", GunInfo::kCategory, false));
        ASSERT_NE(gun, nullptr);
        EXPECT_GE(gun->numBarrels, 1);
        EXPECT_LE(gun->numBarrels, GunInfo::kMaxBarrels);
        EXPECT_GE(gun->ammoType, 0);
    }
}

TEST_F(GunInfoTest, AnyCrosshairNumberAndAnExpenderNamingNoNodeAreTaken) {
    // The HUD hides a crosshair it has no picture for; a gun without an expender node ejects no casings.
    const std::string base = MachineGunRecord("Odd MG");
    const std::string one = "numBarrels = 1\r\nendOfBarrelNodeName1 = muzzle1\r\n";
    struct Case {
        const char* name;
        std::string record;
        int crosshair;
        bool expender;
    };
    const Case cases[] = {
        {"crosshair 0", Replace(base, "crosshair = 2", "crosshair = 0"), 0, false},
        {"crosshair 13", Replace(base, "crosshair = 2", "crosshair = 13"), 13, false},
        {"crosshair -1", Replace(base, "crosshair = 2", "crosshair = -1"), -1, false},
        {"expender",
         MachineGunRecord("Odd MG", "shellNodeName = shell\r\nshellExpenderNodeName = ejector\r\n", one), 2,
         true},
        {"expender naming no node",
         MachineGunRecord("Odd MG", "shellNodeName = shell\r\nshellExpenderNodeName = chute\r\n", one), 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText("Guns.ini", c.record);
        OpenIniErrorLog();
        auto types = Restart();
        EXPECT_EQ(Errors(), std::vector<std::string>{});
        auto* gun = dynamic_cast<GunInfo*>(types->Find("Odd MG", GunInfo::kCategory, false));
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->crosshair, c.crosshair);
        EXPECT_EQ(gun->shellExpenderNode >= 0, c.expender);
        // In the hands the gun loads (a cache that lacks only the expender is not taken for damaged).
        gun->Load();
        EXPECT_NE(gun->modelInstance, nullptr);
        gun->Unload();
    }
}

TEST_F(GunInfoTest, AMissingMuzzleNodeFiresFromTheGunsRoot) {
    Start(MachineGunRecord("Odd MG", "", "numBarrels = 1\r\nendOfBarrelNodeName1 = spout\r\n"));
    EXPECT_TRUE(Errors().empty()) << "a muzzle that is not found is not reported";
    GunInfo* gun = Gun("Odd MG");
    EXPECT_EQ(gun->barrels[0].endOfBarrel, -1);
    EXPECT_EQ(gun->MuzzleNode(0), 0);
}

TEST_F(GunInfoTest, FatalGunErrorsStopWithTheirTexts) {
    struct Case {
        std::string record;
        std::string fatal;
    };
    const Case cases[] = {
        {Replace(MachineGunRecord("X"), "MACHINE_GUN", "CATAPULT"), "invalid gun type, see file Guns.ini"},
        {Replace(MachineGunRecord("X"), "TestGun.zk3", "NoGun.zk3"),
         "failed to load model Models\\NoGun.zk3, see file Guns.ini"},
        {Replace(ArtilleryRecord("X"), "recoilNodeName = recoil", "recoilNodeName = kick"),
         "could not find the recoilNode for an artillery gun"},
        {Replace(ArtilleryRecord("X"), "TestArtillery.zk3", "TestGun.zk3"), "could not find a note key"},
    };
    for (const Case& c : cases) {
        WriteText("Guns.ini", c.record);
        try {
            Restart();
            ADD_FAILURE() << "no fatal error for " << c.fatal;
        } catch (const FatalErrorThrown& fatal) {
            EXPECT_EQ(std::string(fatal.what()), c.fatal);
        }
    }
}

TEST_F(GunInfoTest, ArtilleryTakesItsLimitsAndRecoilFromTheModelAndDiscardsAPitchKey) {
    Start(ArtilleryRecord("Test Howitzer", "pitch = -30, 80\r\n") + ArtilleryRecord("Plain Howitzer"));
    EXPECT_TRUE(Errors().empty());
    for (const char* name : {"Test Howitzer", "Plain Howitzer"}) {
        GunInfo* gun = Gun(name);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->kind, ARTILLERY);
        EXPECT_EQ(gun->pitch.min, -10.0f);
        EXPECT_EQ(gun->pitch.max, 50.0f);
        EXPECT_EQ(gun->recoilStart, 2.0f);
        EXPECT_EQ(gun->recoilEnd, 3.0f);
        EXPECT_GT(gun->recoilNode, 0);
        EXPECT_EQ(gun->baseNode, -1);
        EXPECT_FALSE(gun->hasShellNode);
    }
}

TEST_F(GunInfoTest, AGrenadeReadsNoModelAndStoresNothingInTheCache) {
    Start(MachineGunRecord("Test MG"));
    const size_t withoutGrenade = ReadText("ExtraData.dat").size();
    WriteText("Guns.ini", MachineGunRecord("Test MG") + GrenadeRecord());
    auto types = Restart();
    EXPECT_TRUE(Errors().empty());
    auto* grenade = dynamic_cast<GunInfo*>(types->Find("Grenade", GunInfo::kCategory, false));
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->kind, GRENADE);
    EXPECT_EQ(grenade->numBarrels, 0);
    EXPECT_EQ(grenade->velocity, 0.0f);
    EXPECT_STREQ(grenade->modelFile, "");
    EXPECT_EQ(grenade->aimingRange.max, 1500.0f);
    EXPECT_EQ(grenade->timeInAir.min, 1.0f);
    // The aiming light waits, switched off, among the player manager's children.
    ASSERT_NE(grenade->aimingLight, nullptr);
    EXPECT_EQ(grenade->aimingLight->GetParent(), players);
    EXPECT_FALSE(grenade->aimingLight->IsActive());
    EXPECT_EQ(grenade->aimingLight->GetSpeed(), 1.0f);
    // The cache differs only by the stamp of the new ini file's content (same name, other size).
    EXPECT_EQ(ReadText("ExtraData.dat").size(), withoutGrenade);
}

TEST_F(GunInfoTest, TheCacheIsWrittenAtTheFirstStartAndReadAtTheNextWithoutTheModel) {
    const std::string guns =
        MachineGunRecord("Test MG", "shellNodeName = shell\r\nshellExpenderNodeName = ejector\r\n") +
        ArtilleryRecord("Test Howitzer");
    Start(guns);
    EXPECT_EQ(LinesContaining("-Loading 'Models\\TestGun.zk3'"), 1);
    EXPECT_EQ(LinesContaining("-Loading 'Models\\TestArtillery.zk3'"), 1);
    GunInfo* first = Gun("Test MG");
    LogLines().clear();
    auto again = Restart();
    EXPECT_EQ(LinesContaining("-Loading"), 0) << "every value came from the cache";
    auto* second = dynamic_cast<GunInfo*>(again->Find("Test MG", GunInfo::kCategory, false));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->barrels[2].subFlash, first->barrels[2].subFlash);
    EXPECT_EQ(second->shellExpenderNode, first->shellExpenderNode);
    auto* howitzer = dynamic_cast<GunInfo*>(again->Find("Test Howitzer", GunInfo::kCategory, false));
    EXPECT_EQ(howitzer->pitch.max, 50.0f);
    EXPECT_EQ(howitzer->recoilEnd, 3.0f);

    // A changed model invalidates the cache from its stamp on: the indices are taken from the new file.
    std::string moved = playertest::kMachineGunModel;
    moved.replace(moved.find("node muzzle1"), 0, "node spacer parent gunroot\n");
    modeltest::WriteDescription("Models/TestGun.zk3", moved);
    LogLines().clear();
    auto third = Restart();
    EXPECT_EQ(LinesContaining("-Loading 'Models\\TestGun.zk3'"), 1);
    auto* changed = dynamic_cast<GunInfo*>(third->Find("Test MG", GunInfo::kCategory, false));
    EXPECT_EQ(changed->barrels[0].endOfBarrel, first->barrels[0].endOfBarrel + 1);
    EXPECT_EQ(changed->shellNode, first->shellNode + 1);
}

} // namespace

namespace {

TEST_F(GunInfoTest, AGrenadeRecordOfAnotherKindIsADataErrorAndLeavesTheGrenadeOut) {
    Start(playertest::MachineGunRecord("Grenade"));
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "the Gun Grenade is not of type GRENADE with an aimingLightModel, see Guns.ini");
    EXPECT_EQ(players->GetGrenade(), nullptr);
    // The grenade key then does nothing.
    Seat({"Grenade"});
    players->OnKey(0x22, true);
    Frame();
    EXPECT_FALSE(players->IsAimingGrenade());
    players->OnKey(0x22, false);
    Frame();
    EXPECT_TRUE(gunfire.shots.empty());
}

} // namespace
