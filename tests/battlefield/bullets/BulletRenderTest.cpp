// Drawing projectiles on the recording device: a model shot's node drawn at its flight frame (turned to its
// velocity when it does not spin, its own matrix when it does), the sprite and strip items the engine draws
// itself, and the draw items following the shot.
#include "platform/headless/RecordingDevice.h"
#include "platform/math/VectorMath.h"
#include "tests/support/battlefield/BulletsTestFixture.h"

#include <string>
#include <vector>

using platform::Matrix;
using platform::Vec3;

namespace {

const char* const kBombShots = "[Bullet]\nname = Bomb\ngravity = 1\nlife = 100\ndamage = 400\n"
                               "type = MODEL\nmodelFile = Models\\Debris.zk3\nnodeName = wheel\nscale = 1.5\n"
                               "[Bullet]\nname = Round\ngravity = 0\nlife = 100\ndamage = 5\n"
                               "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 6\n"
                               "[Bullet]\nname = Shell Strip\ngravity = 0\nlife = 100\ndamage = 5\n"
                               "type = STRIP\ntextureFile = Models\\Tracer.tga\nlength = 30\nwidth = 2\n";

class BulletRenderTest : public BulletsTest {
protected:
    void SetUp() override {
        BulletsTest::SetUp();
        LoadImpactWorld(kBombShots);
        ASSERT_EQ(folder.ErrorLines(), std::vector<std::string>{});
        MakeBullets();
    }
    // The world transforms set while the item was drawn, and the primitives drawn.
    std::vector<Matrix> Draw(RenderItem* item, int& primitives) {
        device->ClearCalls();
        primitives = bullets->Render(item);
        std::vector<Matrix> worlds;
        for (const auto& call : device->Calls())
            if (call.kind == platform::headless::CallKind::SetTransform &&
                call.text.find("World") != std::string::npos)
                worlds.push_back(call.matrix);
        return worlds;
    }
};

void ExpectRow(const Matrix& m, int row, const Vec3& expected) {
    EXPECT_NEAR(m.m[row][0], expected.x, 1e-4f) << "row " << row;
    EXPECT_NEAR(m.m[row][1], expected.y, 1e-4f) << "row " << row;
    EXPECT_NEAR(m.m[row][2], expected.z, 1e-4f) << "row " << row;
}

} // namespace

TEST_F(BulletRenderTest, AModelShotDrawsItsNodeTurnedToItsFlight) {
    ASSERT_TRUE(bullets->FireNoSpin(Bullet("Bomb"), {10, 20, 3000}, {0, 100, 0}, false, false));
    const BulletSlot& slot = bullets->GetSlot(0);
    ASSERT_NE(slot.drawItem, nullptr);
    EXPECT_EQ(slot.drawItem->mode, kRenderTranslucent);
    EXPECT_EQ(slot.drawItem->owner, bullets);
    int primitives = 0;
    std::vector<Matrix> worlds = Draw(slot.drawItem, primitives);
    EXPECT_EQ(primitives, 12);
    ASSERT_EQ(worlds.size(), 1u);
    // The node's own scale 2 times the key's 1.5; forward along +y, side +x, up +z.
    ExpectRow(worlds[0], 0, {3, 0, 0});
    ExpectRow(worlds[0], 1, {0, 3, 0});
    ExpectRow(worlds[0], 2, {0, 0, 3});
    ExpectRow(worlds[0], 3, {10, 20, 3000});
    // Falling straight down after a while in the air: still a whole frame, forward down.
    bullets->Clear();
    ASSERT_TRUE(bullets->FireNoSpin(Bullet("Bomb"), {0, 0, 3000}, {0, 0, -10}, false, false));
    worlds = Draw(bullets->GetSlot(0).drawItem, primitives);
    ASSERT_EQ(worlds.size(), 1u);
    ExpectRow(worlds[0], 0, {3, 0, 0});
    ExpectRow(worlds[0], 1, {0, 0, -3});
    EXPECT_NEAR(platform::Determinant(worlds[0]), 27, 1e-2f);
    // The item follows the shot for the draw list's order.
    bullets->Update(0.1f);
    EXPECT_EQ(bullets->GetSlot(0).drawItem->position, bullets->GetSlot(0).Position());
}

TEST_F(BulletRenderTest, ASpinningModelShotDrawsAtItsOwnMatrix) {
    ASSERT_TRUE(
        bullets->Fire(Bullet("Bomb"), {0, 0, 3000}, {100, 0, 0}, false, false, 3.14159265f, {1, 0, 0}));
    bullets->Update(0.5f);
    const BulletSlot& slot = bullets->GetSlot(0);
    int primitives = 0;
    const std::vector<Matrix> worlds = Draw(slot.drawItem, primitives);
    ASSERT_EQ(worlds.size(), 1u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(worlds[0].m[r][c], slot.matrix.m[r][c], 1e-5f);
    // Fired along +x: side -y, forward +x, up +z, each times 3; a quarter turn (pi per second for 0.5 s)
    // about the frame's first axis keeps the side row and turns forward and up round.
    ExpectRow(slot.matrix, 0, {0, -3, 0});
    ExpectRow(slot.matrix, 1, {0, 0, 3});
    ExpectRow(slot.matrix, 2, {-3, 0, 0});
    ExpectRow(slot.matrix, 3, {50, 0, 3000 - 75});
}

TEST_F(BulletRenderTest, SpritesAndStripsAreTheEnginesToDraw) {
    ASSERT_TRUE(bullets->FireNoSpin(Bullet("Round"), {1, 2, 3}, {0, 50, 0}, true, false));
    ASSERT_TRUE(bullets->FireNoSpin(Bullet("Shell Strip"), {0, 0, 100}, {300, 0, 0}, true, false));
    const RenderItem* sprite = bullets->GetSlot(0).drawItem;
    const RenderItem* strip = bullets->GetSlot(1).drawItem;
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(sprite->mode, kRenderSprite);
    EXPECT_EQ(sprite->texture, Bullet("Round")->texture);
    EXPECT_EQ(sprite->size, 6.0f);
    EXPECT_EQ(sprite->u1, 1.0f);
    EXPECT_EQ(sprite->v1, 1.0f);
    EXPECT_EQ(sprite->cornerQuad, 0);
    EXPECT_EQ(strip->mode, kRenderSprite);
    EXPECT_EQ(strip->cornerQuad, 1);
    EXPECT_EQ(strip->corners[0], (Vec3{30, 2, 100}));
    EXPECT_EQ(strip->corners[1], (Vec3{30, -2, 100}));
    EXPECT_EQ(strip->corners[2], (Vec3{0, -2, 100}));
    EXPECT_EQ(strip->corners[3], (Vec3{0, 2, 100}));
    int primitives = -1;
    EXPECT_TRUE(Draw(const_cast<RenderItem*>(sprite), primitives).empty());
    EXPECT_EQ(primitives, 0);
    bullets->Update(0.1f);
    EXPECT_EQ(sprite->position, (Vec3{1, 7, 3}));
    EXPECT_EQ(strip->corners[2], (Vec3{30, -2, 100}));
}
