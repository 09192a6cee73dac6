// The player's costs per frame: 500 enemy projectile steps tested against the local seat through
// PlayerManager::HitTest, against the bare segment-sphere tests of the same steps; and the four-barrel
// gun's update while it fires with 100 shell casings in flight, against its update while idle.
#include "RatioReporter.h"

#include "battlefield/bullets/BulletSlot.h"
#include "engine/math/Geometry.h"
#include "platform/system/Random.h"
#include "tests/support/game/PlayerFixtures.h"

#include <memory>
#include <vector>

using platform::Vec3;

namespace {

constexpr int kSteps = 500;

// The player manager with one seat and the sample quad gun, in a folder of its own.
struct PlayerWorld {
    PlayerWorld() {
        WorkFolder::CopyPlayerFilesTo(folder.Root());
        WorkFolder::CopyGameFile("Models/MG50calQuad.zk3", folder.Root());
        std::string gun = playertest::MachineGunRecord(
            "Quad", "shellNodeName = shell\r\nshellExpenderNodeName = ejector\r\n",
            "numBarrels = 4\r\nendOfBarrelNodeName1 = muzzle1\r\nflashNodeName1 = flash1\r\n"
            "endOfBarrelNodeName2 = muzzle2\r\nflashNodeName2 = flash2\r\nendOfBarrelNodeName3 = muzzle3\r\n"
            "flashNodeName3 = flash3\r\nendOfBarrelNodeName4 = muzzle4\r\nflashNodeName4 = flash4\r\n");
        gun.replace(gun.find("TestGun.zk3"), 11, "MG50calQuad.zk3");
        gun.replace(gun.find("rof = 600"), 9, "rof = 0");
        WriteText("Guns.ini", gun);
        WriteText("Rounds.ini", playertest::kTestRound);
        platform::SetInputSystem(&input);
        layer.Init(false);
        layer.Poll();
        g_inputLayer = &layer;
        game = std::make_unique<playertest::PlayerTestGame>();
        g_engine = game.get();
        g_game = game.get();
        database = new TypeDatabase;
        game->AdoptTypes(database);
        players = new PlayerManager;
        game->AddChild(players);
        RegisterGunKind(*database);
        database->RegisterKind("Bullet", TestThing::Create);
        database->LoadAll();
        players->Init(&noShots, {0, 0, 0});
        players->StartSinglePlayer();
        players->SetLocalHealth(100);
        players->AddGun(database->Find("Quad", GunInfo::kCategory, false));
        game->SetCamera(players);
    }
    ~PlayerWorld() {
        game.reset();
        g_game = nullptr;
        g_engine = nullptr;
        g_inputLayer = nullptr;
        platform::SetInputSystem(nullptr);
    }
    void Hold(bool fire) {
        if (fire)
            input.PressButton(0);
        else
            input.ReleaseButton(0);
        layer.Poll();
        layer.Poll();
    }

    WorkFolder folder;
    ScopedRecordingDevice device{640, 480};
    platform::headless::ScriptedInput input;
    InputLayer layer;
    std::unique_ptr<playertest::PlayerTestGame> game;
    TypeDatabase* database = nullptr;
    PlayerManager* players = nullptr;
    PlayerGunfire noShots;
};

// 500 steps of 60 units at random places within 1500 units of the seat; about one in twenty touches it.
std::vector<std::pair<Vec3, Vec3>> Steps(const Vec3& seat) {
    platform::GameSeed(11);
    auto random = [] { return static_cast<float>(platform::GameRand()) / 32767.0f * 2.0f - 1.0f; };
    std::vector<std::pair<Vec3, Vec3>> steps;
    for (int i = 0; i < kSteps; ++i) {
        Vec3 start = seat + Vec3{random() * 300.0f, random() * 300.0f, random() * 300.0f};
        Vec3 end = start + Vec3{random() * 60.0f, -60.0f, random() * 20.0f};
        steps.push_back({start, end});
    }
    return steps;
}

void PlayerHitTest(benchmark::State& state) {
    PlayerWorld world;
    // Out of action: the hits are tested and shown, but take no health.
    world.players->SetMissionOver(true);
    const auto steps = Steps(world.players->GetSeat(0).position);
    BulletSlot slot;
    Vec3 hit;
    for (auto _ : state)
        for (const auto& [a, b] : steps)
            benchmark::DoNotOptimize(world.players->HitTest(a, b, slot, &hit));
}
BENCHMARK(PlayerHitTest);

void BareSegmentHitsSphere(benchmark::State& state) {
    PlayerWorld world;
    const PlayerSeat& seat = world.players->GetSeat(0);
    const auto steps = Steps(seat.position);
    for (auto _ : state)
        for (const auto& [a, b] : steps)
            benchmark::DoNotOptimize(SegmentHitsSphere(a, b, seat.position, seat.radius));
}
BENCHMARK(BareSegmentHitsSphere);

// One frame of 1/100000 s: the casings barely age, so the gun fires every frame with its 100 casings in
// flight.
void QuadGunFiring(benchmark::State& state) {
    PlayerWorld world;
    world.Hold(true);
    for (int i = 0; i < 200; ++i)
        world.players->Update(1e-5f);
    for (auto _ : state) {
        world.players->SetLocalAmmo(kAmmo50cal, 1000);
        world.players->SetLocalAmmo(kAmmo30cal, 1000);
        world.players->Update(1e-5f);
    }
    state.counters["casings"] = world.players->CountActiveCasings();
}
BENCHMARK(QuadGunFiring);

void QuadGunIdle(benchmark::State& state) {
    PlayerWorld world;
    world.Hold(false);
    for (auto _ : state) {
        world.players->SetLocalAmmo(kAmmo50cal, 1000);
        world.players->SetLocalAmmo(kAmmo30cal, 1000);
        world.players->Update(1e-5f);
    }
    state.counters["casings"] = world.players->CountActiveCasings();
}
BENCHMARK(QuadGunIdle);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"PlayerHitTest", "BareSegmentHitsSphere"}, {"QuadGunFiring", "QuadGunIdle"}});
}
