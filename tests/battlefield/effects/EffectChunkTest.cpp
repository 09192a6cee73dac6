// Effects with a chunk explosion: a one-shot effect and an effect started at a matrix throw the pieces
// through the bullet manager (not of the player's side, not remote), the pieces do not start the effect
// again, and the gore setting keeps blood particles away but not the pieces.
#include "battlefield/effects/EffectType.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/BulletsTestFixture.h"

#include <string>
#include <vector>

using platform::Vec3;

namespace {

const char* const kEffects =
    "[Particle Effect]\nname = Big Particles\nsystem = Big Puff\n"
    "[Particle Effect]\nname = Blood Spray\nsystem = Red Puff\n"
    "[Effect]\nname = Explosion Big\nparticleEffect = Big Particles\n"
    "chunkExplosion = Plane Debris\n"
    "[Effect]\nname = Blood Burst\nparticleEffect = Blood Spray\nchunkExplosion = Plane Debris\n";

const char* const kDebris = "[Chunk Explosion]\nname = Plane Debris\nchunksFile = Models\\Debris.zk3\n"
                            "magnitude = 100, 200\nexplodeUp = true\ngravity = 1\nlife = 2\ndamage = 1\n"
                            "splashRadius = 10\n";

class EffectChunkTest : public BulletsTest {
protected:
    void SetUp() override {
        BulletsTest::SetUp();
        Define("Big Puff", 1);
        Define("Red Puff", 1);
        LoadBullets(kDebris, kEffects);
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        MakeBullets();
        HandOverTargets();
    }
    int Running(const char* name) {
        int count = 0;
        for (int i = 0; i < ParticleManager::kMaxSystems; ++i) {
            const ParticleSystem& system = particles->GetSystem(i);
            if (system.active && !system.ending && system.definition && system.definition->name == name)
                ++count;
        }
        return count;
    }
};

} // namespace

TEST_F(EffectChunkTest, AOneShotEffectThrowsItsPiecesOnce) {
    EffectType* big = FindIn<EffectType>("Explosion Big", EffectType::kCategory);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(big->chunkExplosion, nullptr);
    manager->TriggerEffect(big, {0, 0, 500}, {30, 0, 0});
    EXPECT_EQ(Running("Big Puff"), 1);
    ASSERT_EQ(bullets->CountActive(), 5);
    for (int i = 0; i < 5; ++i) {
        const BulletSlot& piece = bullets->GetSlot(i);
        EXPECT_EQ(piece.type, big->chunkExplosion->chunks[i]);
        EXPECT_FALSE(piece.firedByPlayer);
        EXPECT_FALSE(piece.remote);
        EXPECT_GT(piece.velocity.z, 0.0f);
        EXPECT_EQ(piece.Position(), (Vec3{0, 0, 500}));
    }
    // The pieces fly out their life and end without starting the explosion again; an enemy piece's
    // splash goes to the airplanes and the player.
    for (int i = 0; i < 30; ++i)
        bullets->Update(0.1f);
    EXPECT_EQ(bullets->CountActive(), 0);
    EXPECT_EQ(Running("Big Puff"), 1);
    int splashes = 0;
    for (const bullettest::TargetCall& call : calls)
        if (call.call == "splash") {
            ++splashes;
            EXPECT_FALSE(call.firedByPlayer);
        }
    EXPECT_EQ(splashes, 10);
}

TEST_F(EffectChunkTest, AnEffectAtAMatrixThrowsItsPiecesFromThere) {
    EffectType* big = FindIn<EffectType>("Explosion Big", EffectType::kCategory);
    platform::Matrix frame;
    frame.m[3][0] = 100;
    frame.m[3][1] = -50;
    frame.m[3][2] = 20;
    EXPECT_NE(manager->StartEffectAt(big, frame), 0);
    ASSERT_EQ(bullets->CountActive(), 5);
    for (int i = 0; i < 5; ++i) {
        const BulletSlot& piece = bullets->GetSlot(i);
        EXPECT_EQ(piece.Position(), (Vec3{100, -50, 20}));
        const float speed = platform::Length(piece.velocity);
        EXPECT_GE(speed, 100.0f - 1e-2f);
        EXPECT_LE(speed, 200.0f + 1e-2f);
    }
}

TEST_F(EffectChunkTest, WithoutGoreABloodEffectStillThrowsItsPieces) {
    g_gore = 0;
    EffectType* blood = FindIn<EffectType>("Blood Burst", EffectType::kCategory);
    ASSERT_NE(blood, nullptr);
    manager->TriggerEffect(blood, {0, 0, 10}, {});
    EXPECT_EQ(Running("Red Puff"), 0);
    EXPECT_EQ(bullets->CountActive(), 5);
    // Without a bullet manager the pieces are left out.
    SceneNode::DeleteNode(bullets);
    bullets = nullptr;
    manager->TriggerEffect(blood, {0, 0, 10}, {});
}
