// Damage and scoring: direct hits by angle, splash bounds, god mode, kill credit and points, ammunition
// statistics, the mission statistics file, the scoring groups; and in the whole game on the recording
// device: death under a dialog, the kill chatter, and the sample player files loading clean.
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/mission/ScoringGroup.h"
#include "engine/core/Settings.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/model/ModelInstance.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/UIManager.h"
#include "game/player/GameGunfire.h"
#include "platform/headless/NullSoundDevice.h"
#include "tests/support/game/PlayerFixtures.h"
#include "tests/support/writers/TgaBytes.h"
#include "tests/support/writers/WaveFixtures.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace {

using platform::Vec3;

class PlayerDamageTest : public playertest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        WriteText("Scoring.ini",
                  "[ScoringGroup]\r\nname = None\r\nicon = None\r\nposition = 0\r\npoints = 0\r\n"
                  "[ScoringGroup]\r\nname = Fighters\r\nicon = ScoreFighters\r\nposition = 1\r\n"
                  "points = 200\r\n"
                  "[ScoringGroup]\r\nname = Battleships\r\nicon = ScoreBattleships\r\n"
                  "position = 2\r\npoints = 201\r\n");
        Start();
        players->StartSinglePlayer();
        players->SetLocalHealth(100);
        players->SetDamageAngles(45, 135, 20);
    }
    // A step of 500 units ending at the seat, coming from the heading given (degrees, seat yaw convention).
    ImpactKind ShootFrom(float fromYawDegrees, Vec3* hit = nullptr) {
        const Vec3 seat = players->GetSeat(0).position;
        const float a = fromYawDegrees * 0.017453292f;
        Vec3 from = seat + Vec3{-std::sin(a), std::cos(a), 0} * 500.0f;
        Vec3 point;
        return players->HitTest(from, seat, slot, hit ? hit : &point);
    }
    BulletSlot slot;
};

TEST_F(PlayerDamageTest, ADirectHitHurtsByTheAngleOffTheSeatsFace) {
    struct Case {
        float from;
        bool piercing;
        float damageDone;
    };
    // The seat faces +y (yaw 0): a shot from +y hits the face.
    const Case cases[] = {
        {0, false, 50},   {30, false, 50},  {-45, false, 50}, {90, false, 30}, {-90, false, 30},
        {180, false, 10}, {150, false, 10}, {135, false, 10}, {180, true, 50}, {90, true, 50},
    };
    gunfire.damage = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.piercing ? " piercing" : ""));
        players->SetLocalHealth(100);
        gunfire.armorPiercing = c.piercing;
        Vec3 hit;
        EXPECT_EQ(ShootFrom(c.from, &hit), kImpactPlayer);
        EXPECT_EQ(hit, players->GetSeat(0).position);
        EXPECT_NEAR(players->LocalHealth(), 100.0f - c.damageDone, 1e-3f);
        ASSERT_FALSE(hud.hits.empty());
        EXPECT_NEAR(std::fabs(hud.hits.back().first), std::fabs(c.from), 1e-3f);
        EXPECT_NEAR(hud.hits.back().second, 0.5f, 1e-6f) << "damage over 100 without a mission";
    }
    // A step falling straight down counts as coming at the face.
    players->SetLocalHealth(100);
    gunfire.armorPiercing = false;
    const Vec3 seat = players->GetSeat(0).position;
    Vec3 hit;
    EXPECT_EQ(players->HitTest(seat + Vec3{0, 0, 300}, seat, slot, &hit), kImpactPlayer);
    EXPECT_NEAR(players->LocalHealth(), 50.0f, 1e-3f);
    // A shot of a splash projectile does no direct damage but still shows the hit.
    gunfire.damage = 0;
    const size_t shown = hud.hits.size();
    EXPECT_EQ(ShootFrom(0), kImpactPlayer);
    EXPECT_EQ(hud.hits.size(), shown + 1);
    EXPECT_NEAR(players->LocalHealth(), 50.0f, 1e-3f);
    // A step that passes by misses.
    EXPECT_EQ(players->HitTest(seat + Vec3{500, 500, 0}, seat + Vec3{500, -500, 0}, slot, &hit), kImpactNone);
}

TEST_F(PlayerDamageTest, SplashFallsOffFromTheSeatsSphereToTheRadius) {
    const Vec3 seat = players->GetSeat(0).position;
    const float r = players->GetSeatRadius();
    struct Case {
        float distance;
        float done;
    };
    const Case cases[] = {{0, 40},        {r * 0.5f, 40}, {r, 40},     {r + 50, 20},
                          {r + 99, 0.4f}, {r + 100, 0},   {r + 150, 0}};
    for (const Case& c : cases) {
        players->SetLocalHealth(100);
        players->SplashDamage(seat + Vec3{c.distance, 0, 0}, 100, 40, false, false);
        EXPECT_NEAR(100.0f - players->LocalHealth(), c.done, 1e-3f) << c.distance;
    }
    // A splash of radius 0 is full damage within the seat's sphere.
    players->SetLocalHealth(100);
    players->SplashDamage(seat + Vec3{0, r, 0}, 0, 40, false, false);
    EXPECT_NEAR(players->LocalHealth(), 60.0f, 1e-3f);
}

TEST_F(PlayerDamageTest, GodModeKeepsOneHealthAndOneRound) {
    players->SetGodMode(true);
    players->SetLocalAmmo(kAmmo30cal, 1);
    players->Damage(500);
    EXPECT_EQ(players->LocalHealth(), 1.0f);
    EXPECT_FALSE(players->IsOutOfAction());
    players->UseAmmo(kAmmo30cal);
    players->UseAmmo(kAmmo30cal);
    EXPECT_EQ(players->AmmoCount(kAmmo30cal), 1);
    players->SetLocalAmmo(kAmmo45cal, 0);
    EXPECT_EQ(players->AmmoCount(kAmmo45cal), 1) << "an empty kind reads one";
    players->SetGodMode(false);
    EXPECT_EQ(players->AmmoCount(kAmmo45cal), 0);
    // Out of action (dead, or the mission is over) the player takes nothing.
    players->SetMissionOver(true);
    players->Damage(0.5f);
    EXPECT_EQ(players->LocalHealth(), 1.0f);
}

TEST_F(PlayerDamageTest, KillsCreditTheKillerAndTheirGroupsPoints) {
    ScoringGroup* fighters = players->FindScoringGroup("FIGHTERS");
    ScoringGroup* ships = players->FindScoringGroup("battleships");
    ASSERT_NE(fighters, nullptr);
    ASSERT_NE(ships, nullptr);
    EXPECT_EQ(players->FindScoringGroup("Tanks"), nullptr);
    EXPECT_STREQ(fighters->icon, "ScoreFighters");
    players->CreditKill(fighters, 0);
    players->CreditKill(ships, 0);
    players->CreditKill(ships, 0);
    EXPECT_EQ(players->GetPlayer(0).score, 602);
    EXPECT_EQ(players->GetPlayer(0).kills[1], 1);
    EXPECT_EQ(players->GetPlayer(0).kills[2], 2);
    // An unknown killer, or a group not in the list, credits nobody.
    ScoringGroup stranger;
    stranger.points = 1000;
    players->CreditKill(&stranger, 0);
    players->CreditKill(fighters, 0x1234);
    EXPECT_EQ(players->GetPlayer(0).score, 602);
    players->GetPlayer(0).networkId = 0x1234;
    players->CreditKill(fighters, 0x1234);
    EXPECT_EQ(players->GetPlayer(0).score, 802);
    players->AddPoints(50);
    EXPECT_EQ(players->GetPlayer(0).score, 852);
    players->ClearKills();
    EXPECT_EQ(players->GetPlayer(0).kills[2], 0);
    EXPECT_EQ(players->GetPlayer(0).score, 852);
    players->ClearScores();
    EXPECT_EQ(players->GetPlayer(0).score, 0);
}

TEST_F(PlayerDamageTest, ColoursGoToThePlayersWithoutOneInTableOrder) {
    players->ClearPlayers();
    players->SetPlayerCount(3);
    players->GetPlayer(1).colour = PlayerManager::kColours[0];
    players->AssignColours();
    EXPECT_EQ(players->GetPlayer(0).colour, PlayerManager::kColours[1]);
    EXPECT_EQ(players->GetPlayer(1).colour, PlayerManager::kColours[0]);
    EXPECT_EQ(players->GetPlayer(2).colour, PlayerManager::kColours[2]);
    EXPECT_EQ(players->GetPlayer(3).colour, 0u) << "beyond the player count";
}

TEST_F(PlayerDamageTest, TheMissionStatisticsFileHoldsTheMissionsHealthAndAmmunition) {
    players->SetPlayer("Gil", 2);
    players->SetLocalAmmo(kAmmo30cal, 100);
    players->SetLocalAmmo(kAmmo105mm, 0);
    players->SetLocalAmmo(kAmmoGrenade, 5);
    players->SnapshotStats();
    players->UseAmmo(kAmmo30cal);
    players->UseAmmo(kAmmo30cal);
    players->UseAmmo(kAmmoGrenade);
    players->AddLocalAmmo(kAmmo30cal, 10);
    players->AddAmmoResupplied(kAmmo30cal, 10);
    players->AddAmmoResupplied(kAmmo105mm, 4);
    players->AddLocalAmmo(kAmmo105mm, 4);
    players->Damage(30);
    players->SetLocalHealth(players->LocalHealth() + 12.5f);
    players->AddHealthResupplied(12.5f);
    SetSettingInt("", "WriteMissionStats", 2);
    players->WriteMissionStats();
    EXPECT_FALSE(std::filesystem::exists("mission.txt")) << "only exactly 1 writes";
    SetSettingInt("", "WriteMissionStats", 1);
    players->WriteMissionStats();
    players->WriteMissionStats();
    const std::string block = "Mission = \n"
                              "Player = Gil\n"
                              "Difficulty = 3\n"
                              "\n"
                              "Health Starting     = 100.00\n"
                              "Health Ending       = 82.50\n"
                              "Health Low          = 70.00\n"
                              "Health Resupplied   = 12.50\n"
                              "Health Lost         = 30.00\n"
                              "\n"
                              "Ammo Name        = 30cal\n"
                              "Ammo Starting    = 100\n"
                              "Ammo Ending      = 108\n"
                              "Ammo Low         = 98\n"
                              "Ammo Resupplied  = 10\n"
                              "Ammo Used        = 2\n"
                              "\n"
                              "Ammo Name        = Grenade\n"
                              "Ammo Starting    = 5\n"
                              "Ammo Ending      = 4\n"
                              "Ammo Low         = 4\n"
                              "Ammo Resupplied  = 0\n"
                              "Ammo Used        = 1\n"
                              "\n"
                              "\n\n\n";
    EXPECT_EQ(ReadText("mission.txt"), block + block) << "appended per mission";
}

TEST_F(PlayerDamageTest, WithoutALocalPlayerReadsGiveNothingAndWritesChangeNothing) {
    players->ClearPlayers();
    EXPECT_EQ(players->LocalPlayer(), nullptr);
    players->Damage(10);
    players->UseAmmo(kAmmo30cal);
    players->SetLocalHealth(50);
    players->SnapshotStats();
    EXPECT_EQ(players->LocalHealth(), 0.0f);
    EXPECT_EQ(players->AmmoCount(kAmmo30cal), 0);
    EXPECT_EQ(players->GetStats().healthStart, 0.0f);
    EXPECT_EQ(players->GetStats().ammoUsed[kAmmo30cal], 0);
}

TEST_F(PlayerDamageTest, AMissingScoringFileStopsTheProgramNamingIt) {
    std::filesystem::remove("Scoring.ini");
    try {
        players->LoadScoringGroups();
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& fatal) {
        EXPECT_STREQ(fatal.what(), "Can't open ini file 'Scoring.ini'");
    }
}

TEST_F(PlayerDamageTest, ScoringHoldsAtMost64Groups) {
    std::string text;
    for (int i = 0; i < 65; ++i)
        text += "[ScoringGroup]\r\nname = Group " + std::to_string(i) +
                "\r\nicon = ScoreGroup\r\nposition = " + std::to_string(i) +
                "\r\npoints = " + std::to_string(i) + "\r\n";
    WriteText("Scoring.ini", text);
    OpenIniErrorLog();
    players->LoadScoringGroups();
    CloseIniErrorLog();
    std::vector<std::string> errors = ReadLines(kIniErrorFileName);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "more than 64 ScoringGroup categories, see Scoring.ini");
    EXPECT_EQ(players->GetScoringGroups().Count(), 64);
    EXPECT_EQ(players->FindScoringGroup("Group 64"), nullptr);
    OpenIniErrorLog();
    CloseIniErrorLog();
}

// The whole game on the recording device, with the sample player files.
class PlayerGameTest : public gametest::GameDeviceTest {
protected:
    void SetUp() override {
        platform::headless::UseNullSound({22050, "", false});
        ASSERT_TRUE(InitSound());
        GameDeviceTest::SetUp();
        LinkMenuScreens();
        std::filesystem::create_directories("Sounds/Dialogue/Radio");
        wavefixtures::WriteWave("Sounds/Dialogue/Radio/Kill.wav", 22050, 1, 16,
                                wavefixtures::Signal(2205, 1));
        WriteText(
            "Dialogue.ini",
            "[DialogueGroup]\r\nName = ChatterEnemyKill\r\nSound1 = Sounds\\Dialogue\\Radio\\Kill.wav\r\n");
        OpenIniErrorLog();
    }
    void TearDown() override {
        game->Shutdown();
        CleanupSound();
        OpenIniErrorLog();
        CloseIniErrorLog();
        GameDeviceTest::TearDown();
    }
    PlayerManager& Players() { return *game->GetPlayerManager(); }
};

TEST_F(PlayerGameTest, TheSamplePlayerFilesLoadCleanAndEveryIconIsAnImage) {
    ASSERT_NO_THROW(game->Init());
    EXPECT_FALSE(IniErrorsLogged());
    EXPECT_EQ(Players().GetSeatRadius(), 60.0f);
    EXPECT_EQ(Players().GetSeatHeight(), 140.0f);
    EXPECT_EQ(Players().GetMinDamagePercent(), 20.0f);
    ASSERT_GE(Players().GetScoringGroups().Count(), 1);
    EXPECT_STREQ(Players().GetScoringGroups()[0]->name, "None");
    std::set<std::string> images;
    IniFile ui("UI.ini");
    while (ui.HasCategory("Image") && ui.FindCategory("Image")) {
        const char* name = nullptr;
        if (ui.GetString("Name", name))
            images.insert(name);
        for (const char* key : {"File", "Pos", "Size"})
            ui.FindEntry(key, true);
    }
    for (int i = 0; i < Players().GetScoringGroups().Count(); ++i) {
        const ScoringGroup* group = Players().GetScoringGroups()[i];
        if (std::string(group->name) != "None") {
            EXPECT_TRUE(images.count(group->icon)) << group->name << ": " << group->icon;
        }
        EXPECT_LT(std::strlen(group->icon), 32u);
    }
}

TEST_F(PlayerGameTest, DeathOpensTheTelegramUnlessADialogIsActive) {
    ASSERT_NO_THROW(game->Init());
    UIManager* ui = game->GetUIManager();
    Players().StartSinglePlayer();
    Players().SetLocalHealth(10);
    ASSERT_NE(ui->GetActiveDialog(), nullptr) << "the main menu";
    Players().Damage(50);
    EXPECT_EQ(Players().LocalHealth(), 0.0f);
    EXPECT_FALSE(Players().IsOutOfAction()) << "death under a dialog sets nothing";
    EXPECT_EQ(Players().GetSavedPlayer().deaths, 0);
    ui->Hide();
    Players().SetLocalHealth(10);
    Players().Damage(50);
    EXPECT_TRUE(Players().IsOutOfAction());
    ASSERT_NE(ui->GetActiveDialog(), nullptr);
    EXPECT_EQ(ui->GetActiveDialog(), ui->FindDialog("Telegram"));
    EXPECT_EQ(Players().GetSavedPlayer().deaths, 1);
}

TEST_F(PlayerGameTest, AKillWorthMoreThan200PointsBringsTheChatter) {
    WriteText("Scoring.ini", "[ScoringGroup]\r\nname = Small\r\nicon = A\r\nposition = 0\r\npoints = 200\r\n"
                             "[ScoringGroup]\r\nname = Big\r\nicon = B\r\nposition = 1\r\npoints = 201\r\n");
    ASSERT_NO_THROW(game->Init());
    Players().StartSinglePlayer();
    DialogueChannel* chatter = g_dialogueManager->GetChannel("Chatter");
    Players().CreditKill(Players().FindScoringGroup("Small"), 0);
    EXPECT_EQ(chatter->GetQueueLength(), 0);
    Players().CreditKill(Players().FindScoringGroup("Big"), 0);
    EXPECT_EQ(chatter->GetQueueLength(), 1);
    EXPECT_EQ(Players().GetPlayer(0).score, 401);
}

TEST_F(PlayerGameTest, ThePlayersShotsFlyThroughTheBulletManagerAsThePlayersSide) {
    WriteText("Shot.tga", tga_bytes::Solid(8, 8, 32, 0xFFFFFFFF));
    WriteText("Rounds.ini",
              "[Bullet]\r\nname = Test Round\r\ngravity = 0\r\nlife = 2\r\ndamage = 7\r\n"
              "armorPiercing = false\r\ntype = SPRITE\r\ntextureFile = Shot.tga\r\nradius = 4\r\n");
    ASSERT_NO_THROW(game->Init());
    EXPECT_FALSE(IniErrorsLogged());
    auto* round = dynamic_cast<BulletType*>(game->GetTypeDatabase()->Find("Test Round", "Bullet", false));
    ASSERT_NE(round, nullptr);
    GameGunfire gunfire;
    gunfire.Fire(round, {0, 0, 140}, {0, 5000, 0}, 0, {0, 0, 1});
    gunfire.FireAt(round, {0, 0, 140}, {0, 800, 60}, 1.5f, 6.2831855f, {1, 0, 0});
    ASSERT_EQ(g_bulletManager->CountActive(), 2);
    for (int i = 0; i < 2; ++i) {
        const BulletSlot& slot = g_bulletManager->GetSlot(i);
        EXPECT_EQ(slot.type, round);
        EXPECT_TRUE(slot.firedByPlayer);
        EXPECT_FALSE(slot.remote);
        float damage = 0;
        bool piercing = true;
        gunfire.ShotDamage(slot, damage, piercing);
        EXPECT_EQ(damage, 7.0f);
        EXPECT_FALSE(piercing);
    }
    EXPECT_EQ(g_bulletManager->GetSlot(0).velocity, (platform::Vec3{0, 5000, 0}));
    // The player's seat is the bullets' target for enemy shots.
    EXPECT_EQ(g_bulletManager->GetTarget(kTargetPlayer), game->GetPlayerManager());
}

// The particle systems are read when the engine starts, before the rest of the game folder is mirrored.
class SampleGunsTest : public PlayerGameTest {
protected:
    void SetUp() override {
        WorkFolder::CopyGameFile("particle.dat", folder.Root());
        WorkFolder::CopyGameFile("Particles", folder.Root());
        PlayerGameTest::SetUp();
        // The whole game folder, beside what the fixture wrote (into the folders it made, file by file);
        // the campaigns stay out, since their briefings name lines of the game's dialogue, not the
        // fixture's.
        auto mirror = [](const std::filesystem::path& from, const std::filesystem::path& to,
                         auto& self) -> void {
            for (const auto& entry : std::filesystem::directory_iterator(from)) {
                const std::string name = entry.path().filename().string();
                const std::filesystem::path target = to / name;
                if (name == "Logs" || name == "screens" || name == "error.ini" || name == "ExtraData.dat" ||
                    name == "Viewer.ini" || name == "Missions")
                    continue;
                auto status = std::filesystem::symlink_status(target);
                if (std::filesystem::is_directory(status) && entry.is_directory())
                    self(entry.path(), target, self);
                else if (!std::filesystem::exists(status))
                    std::filesystem::create_symlink(entry.path(), target);
            }
        };
        mirror(KORVANE_GAME_DIR, std::filesystem::current_path(), mirror);
    }
};

TEST_F(SampleGunsTest, TheSampleGunsLoadCleanWithTheirRoundsModelsAndSounds) {
    try {
        game->Init();
    } catch (const FatalErrorThrown& fatal) {
        CloseIniErrorLog();
        FAIL() << fatal.what() << "\n" << ReadText(kIniErrorFileName);
    }
    struct Sample {
        const char* name;
        GunKind kind;
        int ammo;
        int barrels;
        bool alternate;
        bool casings;
    };
    const Sample samples[] = {
        {"30cal Machine Gun", MACHINE_GUN, kAmmo30cal, 1, true, true},
        {"45cal Machine Gun", MACHINE_GUN, kAmmo45cal, 1, true, false},
        {"50cal Quad Machine Gun", MACHINE_GUN, kAmmo50cal, 4, true, true},
        {"40mm Twin Gun", MACHINE_GUN, kAmmo40mm, 2, false, false},
        {"Bazooka", BAZOOKA, kAmmoBazooka, 1, false, false},
        {"Super Bazooka", BAZOOKA, kAmmoSuperBazooka, 1, false, false},
        {"105mm Howitzer", ARTILLERY, kAmmo105mm, 1, false, false},
        {"155mm Howitzer", ARTILLERY, kAmmo155mm, 1, false, false},
        {"203mm Howitzer", ARTILLERY, kAmmo203mm, 1, false, false},
        {"Grenade", GRENADE, kAmmoGrenade, 0, false, false},
    };
    PlayerManager& players = Players();
    players.StartSinglePlayer();
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        auto* gun =
            dynamic_cast<GunInfo*>(game->GetTypeDatabase()->Find(sample.name, GunInfo::kCategory, false));
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->kind, sample.kind);
        EXPECT_EQ(gun->ammoType, sample.ammo);
        EXPECT_EQ(gun->numBarrels, sample.barrels);
        EXPECT_EQ(gun->alternateBarrels, sample.alternate);
        EXPECT_EQ(gun->hasShellNode, sample.casings);
        EXPECT_GE(gun->crosshair, 1);
        EXPECT_LE(gun->crosshair, 12);
        ASSERT_NE(gun->bullet, nullptr);
        EXPECT_EQ(gun->bullet->GetName(), std::string(AmmoKindName(sample.ammo)) + " Round");
        ASSERT_NE(gun->fireSound, nullptr);
        for (int b = 0; b < gun->numBarrels; ++b) {
            EXPECT_GE(gun->barrels[b].endOfBarrel, 0) << "barrel " << b + 1;
            EXPECT_GE(gun->barrels[b].flash, 0) << "barrel " << b + 1;
        }
        if (gun->kind == ARTILLERY) {
            EXPECT_LT(gun->pitch.min, gun->pitch.max);
            EXPECT_LT(gun->recoilStart, gun->recoilEnd);
        }
        // In the hands: the model, its instance and the sounds load, and the muzzles are in the view.
        players.AddGun(gun);
        if (gun->kind != GRENADE) {
            ASSERT_NE(gun->modelInstance, nullptr);
            EXPECT_EQ(gun->modelInstance->GetParent(), &players);
            game->SetCamera(&players);
            players.GetSeat(0).pitch = 10;
            players.Update(0.01f);
            players.UpdateFrustum();
            for (int b = 0; b < gun->numBarrels; ++b) {
                platform::Vec3 muzzle;
                gun->modelInstance->GetNodePosition(gun->barrels[b].endOfBarrel, muzzle);
                EXPECT_TRUE(players.IsSphereVisible(muzzle, 1.0f)) << "barrel " << b + 1;
                EXPECT_GT(players.ViewDepth(muzzle), -2000.0f);
            }
        }
        players.RemoveAllGuns();
    }
    EXPECT_EQ(players.GetGrenade(), game->GetTypeDatabase()->Find("Grenade", GunInfo::kCategory, false));
}

TEST_F(SampleGunsTest, TheGrenadeLoadsWithTheGunsAndItsThrowIsHeard) {
    ASSERT_NO_THROW(game->Init());
    PlayerManager& players = Players();
    GunInfo* grenade = players.GetGrenade();
    ASSERT_NE(grenade, nullptr);
    SoundEffectType* throwSound = grenade->fireSound;
    ASSERT_NE(throwSound, nullptr);
    ASSERT_FALSE(throwSound->ranges.empty());
    ASSERT_FALSE(throwSound->ranges[0].choices.empty());
    auto throwResource = [&] { return throwSound->ranges[0].choices[0].sound; };
    auto throwsHeard = [&] {
        int count = 0;
        for (int i = 0; i < SoundManager::kChannelCount; ++i)
            if (throwResource() && g_soundManager->GetChannel(i).GetResource() == throwResource())
                ++count;
        return count;
    };
    EXPECT_EQ(throwResource(), nullptr) << "nothing loads it before the guns";

    players.StartSinglePlayer();
    players.SetLocalHealth(100);
    players.SetLocalAmmo(kAmmoGrenade, 3);
    players.AddGun(game->GetTypeDatabase()->Find("30cal Machine Gun", GunInfo::kCategory, false));
    ASSERT_NE(throwResource(), nullptr) << "the grenade loads with the player's guns";
    game->SetCamera(&players);
    game->SetUIActive(false);
    players.OnKey(0x22, true);
    players.Update(0.05f);
    ASSERT_TRUE(players.IsAimingGrenade());
    players.OnKey(0x22, false);
    players.Update(0.05f);
    EXPECT_EQ(players.AmmoCount(kAmmoGrenade), 2);
    EXPECT_EQ(throwsHeard(), 1);

    players.RemoveAllGuns();
    EXPECT_EQ(throwResource(), nullptr) << "and unloads with them";
}

} // namespace
