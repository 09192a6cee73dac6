// The projectile, chunk, chunk-explosion and impact definitions read from ini text: the damage split of a
// splash projectile, the torpedo switch, the ribbon keys and their defaults, the visuals, the own impact
// tables, the pieces of a chunk explosion and the data errors of bad visuals.
#include "battlefield/effects/EffectType.h"
#include "engine/model/Model.h"
#include "engine/render/Texture.h"
#include "tests/support/battlefield/BulletsTestFixture.h"

#include <string>
#include <vector>

namespace {

class BulletDefinitionsTest : public BulletsTest {};

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

const char* const kSprite = "type = SPRITE\ntextureFile = Models\\BulletSprite.tga\nradius = 4\n";

} // namespace

TEST_F(BulletDefinitionsTest, SplashRadiusTurnsTheDamageIntoSplashDamage) {
    LoadBullets(
        std::string("[Bullet]\nname = Shell\ngravity = 1\nlife = 5\ndamage = 50\nsplashRadius = 3\n") +
        kSprite + "[Bullet]\nname = Rifle\ngravity = 0.5\nlife = 2\ndamage = 7\narmorPiercing = false\n" +
        kSprite);
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    BulletType* shell = Bullet("Shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->damage, 0.0f);
    EXPECT_EQ(shell->splashDamage, 50.0f);
    EXPECT_EQ(shell->splashRadius, 3.0f);
    EXPECT_TRUE(shell->armorPiercing);
    EXPECT_EQ(shell->drag, 0.0f);
    BulletType* rifle = Bullet("Rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->damage, 7.0f);
    EXPECT_EQ(rifle->splashDamage, 0.0f);
    EXPECT_EQ(rifle->splashRadius, 0.0f);
    EXPECT_FALSE(rifle->armorPiercing);
    EXPECT_EQ(rifle->gravity, 0.5f);
    EXPECT_EQ(rifle->life, 2.0f);
    EXPECT_EQ(rifle->visual, kBulletSprite);
    EXPECT_NE(rifle->texture, nullptr);
    EXPECT_EQ(rifle->radius, 4.0f);
    // Not a model: unit scale, so that a spinning sprite keeps unit rows.
    EXPECT_EQ(rifle->scale, 1.0f);
}

TEST_F(BulletDefinitionsTest, OnlyTorpedoAccelMakesATorpedo) {
    LoadBullets(std::string("[Bullet]\nname = Fish\ngravity = 1\nlife = 60\ndamage = 500\n"
                            "torpedoDepth = 40\ntorpedoAccel = 100\ntorpedoSpeed = 400\n") +
                kSprite +
                "[Bullet]\nname = Dud\ngravity = 1\nlife = 60\ndamage = 500\n"
                "torpedoDepth = 40\ntorpedoSpeed = 400\n" +
                kSprite);
    BulletType* fish = Bullet("Fish");
    ASSERT_NE(fish, nullptr);
    EXPECT_TRUE(fish->isTorpedo);
    EXPECT_EQ(fish->torpedoDepth, 40.0f);
    EXPECT_EQ(fish->torpedoAccel, 100.0f);
    EXPECT_EQ(fish->torpedoSpeed, 400.0f);
    BulletType* dud = Bullet("Dud");
    ASSERT_NE(dud, nullptr);
    EXPECT_FALSE(dud->isTorpedo);
    EXPECT_EQ(dud->torpedoDepth, 0.0f);
    EXPECT_EQ(dud->torpedoSpeed, 0.0f);
    // Without torpedoAccel the other torpedo keys are entries nothing reads.
    const std::vector<std::string> errors = folder.ErrorLines();
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Contains(errors, "entry torpedoDepth=40 is not used by Bullet"));
    EXPECT_TRUE(Contains(errors, "entry torpedoSpeed=400 is not used by Bullet"));
}

TEST_F(BulletDefinitionsTest, RibbonKeysAndTheirDefaults) {
    LoadBullets(
        std::string("[Bullet]\nname = Plain Ribbon\ngravity = 0\nlife = 1\ndamage = 1\n"
                    "ribbonTexture = Models\\Tracer.tga\n") +
        kSprite +
        "[Bullet]\nname = Full Ribbon\ngravity = 0\nlife = 1\ndamage = 1\n"
        "ribbonTexture = Models\\Tracer.tga\nribbonred = 10\nribbongreen = 20\nribbonblue = 30\n"
        "ribbonlength = 2\nribbonrenderInterval = 0.1\nribbonstartWidth = 8\nribbonendWidth = 3\n"
        "ribbonfaceCamera = false\nribbonfadeAtEnd = false\nribbonuvScrollSpeed = 1.5\n" +
        kSprite +
        "[Bullet]\nname = Both Widths\ngravity = 0\nlife = 1\ndamage = 1\n"
        "ribbonTexture = Models\\Tracer.tga\nribbonlength = 5\nribbonWidth = 12\nribbonstartWidth = 8\n" +
        kSprite + "[Bullet]\nname = No Ribbon\ngravity = 0\nlife = 1\ndamage = 1\nribbonlength = 5\n" +
        kSprite);
    BulletType* plain = Bullet("Plain Ribbon");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->ribbonTexture, nullptr);
    EXPECT_EQ(plain->ribbonRed, 255);
    EXPECT_EQ(plain->ribbonGreen, 255);
    EXPECT_EQ(plain->ribbonBlue, 255);
    EXPECT_EQ(plain->ribbonLength, 1.0f);
    EXPECT_FLOAT_EQ(plain->ribbonRenderInterval, 0.2f);
    EXPECT_EQ(plain->ribbonStartWidth, 50.0f);
    EXPECT_EQ(plain->ribbonEndWidth, 50.0f);
    EXPECT_TRUE(plain->ribbonFaceCamera);
    EXPECT_TRUE(plain->ribbonFadeAtEnd);
    EXPECT_EQ(plain->ribbonUvScrollSpeed, 0.0f);

    BulletType* full = Bullet("Full Ribbon");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->ribbonRed, 10);
    EXPECT_EQ(full->ribbonGreen, 20);
    EXPECT_EQ(full->ribbonBlue, 30);
    EXPECT_EQ(full->ribbonLength, 2.0f);
    EXPECT_FLOAT_EQ(full->ribbonRenderInterval, 0.1f);
    EXPECT_EQ(full->ribbonStartWidth, 8.0f);
    EXPECT_EQ(full->ribbonEndWidth, 3.0f);
    EXPECT_FALSE(full->ribbonFaceCamera);
    EXPECT_FALSE(full->ribbonFadeAtEnd);
    EXPECT_EQ(full->ribbonUvScrollSpeed, 1.5f);

    BulletType* both = Bullet("Both Widths");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->ribbonStartWidth, 12.0f);
    EXPECT_EQ(both->ribbonEndWidth, 12.0f);
    // The render interval follows the length when it is not given.
    EXPECT_FLOAT_EQ(both->ribbonRenderInterval, 1.0f);

    BulletType* none = Bullet("No Ribbon");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->ribbonTexture, nullptr);

    const std::vector<std::string> errors = folder.ErrorLines();
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Contains(errors, "entry ribbonstartWidth=8 is not used by Bullet"));
    // Without a ribbon texture the ribbon keys are not read either.
    EXPECT_TRUE(Contains(errors, "entry ribbonlength=5 is not used by Bullet"));
}

TEST_F(BulletDefinitionsTest, EveryProjectileOwnsAnImpactTable) {
    LoadBullets(std::string("[Bullet]\nname = Bare\ngravity = 1\nlife = 1\ndamage = 1\n") + kSprite +
                    "[Bullet]\nname = Splashy\ngravity = 1\nlife = 1\ndamage = 1\nimpactWater = Splash\n"
                    "impactNone = Spark\nimpactFlesh = Splash\n" +
                    kSprite + "[Impacts]\nname = Default Impacts\nimpactSand = Spark\nimpactTank = Splash\n",
                "[Effect]\nname = Splash\n[Effect]\nname = Spark\n");
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    EffectType* splash = FindIn<EffectType>("Splash", EffectType::kCategory);
    EffectType* spark = FindIn<EffectType>("Spark", EffectType::kCategory);
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(spark, nullptr);

    BulletType* bare = Bullet("Bare");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare->impacts, nullptr);
    EXPECT_EQ(bare->impacts->GetName().rfind("Custom Impacts ", 0), 0u) << bare->impacts->GetName();
    EXPECT_STREQ(bare->impacts->GetCategory(), "Impacts");
    for (EffectType* effect : bare->impacts->effects)
        EXPECT_EQ(effect, nullptr);
    // The own table is a record of the database, found under its generated name.
    EXPECT_EQ(database->Find(bare->impacts->GetName().c_str(), "Impacts", false), bare->impacts);

    BulletType* splashy = Bullet("Splashy");
    ASSERT_NE(splashy, nullptr);
    ASSERT_NE(splashy->impacts, nullptr);
    EXPECT_NE(splashy->impacts, bare->impacts);
    EXPECT_EQ(splashy->impacts->effects[kImpactWater], splash);
    EXPECT_EQ(splashy->impacts->effects[kImpactNone], spark);
    EXPECT_EQ(splashy->impacts->effects[kImpactFlesh], splash);
    EXPECT_EQ(splashy->impacts->effects[kImpactSand], nullptr);

    ImpactsType* defaults = FindIn<ImpactsType>("Default Impacts", "Impacts");
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->effects[kImpactSand], spark);
    EXPECT_EQ(defaults->effects[kImpactTank], splash);
    EXPECT_EQ(defaults->effects[kImpactWater], nullptr);
}

TEST_F(BulletDefinitionsTest, ChunkExplosionMakesOnePiecePerDrawableNode) {
    LoadBullets("[Chunk Explosion]\nname = Debris Burst\nchunksFile = Models\\Debris.zk3\n"
                "magnitude = 100, 300\nexplodeUp = true\nscale = 3\ngravity = 1\nlife = 4\ndamage = 2\n"
                "impactWater = Splash\n",
                "[Effect]\nname = Splash\n");
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    auto* burst = FindIn<ChunkExplosionType>("Debris Burst", "Chunk Explosion");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->magnitude.min, 100.0f);
    EXPECT_EQ(burst->magnitude.max, 300.0f);
    EXPECT_TRUE(burst->explodeUp);
    ASSERT_EQ(burst->chunks.size(), 5u);

    Model* model = burst->chunks[0]->model;
    ASSERT_NE(model, nullptr);
    // One reference per piece; the explosion gave its own back.
    EXPECT_EQ(model->GetRefCount(), 5);
    const std::vector<std::string> nodes = {"plate", "rib", "wheel", "strut", "flap"};
    int previousNumber = -1;
    for (size_t i = 0; i < burst->chunks.size(); ++i) {
        BulletType* piece = burst->chunks[i];
        SCOPED_TRACE(nodes[i]);
        EXPECT_EQ(piece->model, model);
        EXPECT_STREQ(model->GetNodeName(piece->node), nodes[i].c_str());
        EXPECT_STREQ(piece->GetCategory(), "Chunk");
        EXPECT_EQ(piece->visual, kBulletModel);
        EXPECT_EQ(piece->gravity, 1.0f);
        EXPECT_EQ(piece->life, 4.0f);
        EXPECT_EQ(piece->damage, 2.0f);
        EXPECT_EQ(piece->scale, nodes[i] == "wheel" ? 6.0f : 3.0f);
        // Each piece reads the impact keys anew into a table of its own.
        ASSERT_NE(piece->impacts, nullptr);
        EXPECT_NE(piece->impacts->effects[kImpactWater], nullptr);
        const std::string& name = piece->GetName();
        ASSERT_EQ(name.rfind("Custum Chunk ", 0), 0u) << name;
        const int number = std::stoi(name.substr(13));
        if (previousNumber >= 0) {
            EXPECT_GT(number, previousNumber);
        }
        previousNumber = number;
        EXPECT_EQ(database->Find(name.c_str(), "Chunk", false), piece);
    }
    // Consecutive numbers: each piece's own impact table takes the number before it.
    EXPECT_EQ(std::stoi(burst->chunks[4]->GetName().substr(13)) -
                  std::stoi(burst->chunks[0]->GetName().substr(13)),
              8);

    delete database;
    database = nullptr;
    // Every reference went back with the records: the model left the cache.
    EXPECT_EQ(models->GetFirst(), nullptr);
}

TEST_F(BulletDefinitionsTest, ModelVisualTakesTheNodeScaleTimesTheKey) {
    LoadBullets("[Bullet]\nname = Wheel Bomb\ngravity = 1\nlife = 9\ndamage = 100\nsplashRadius = 200\n"
                "type = MODEL\nmodelFile = Models\\Debris.zk3\nnodeName = whe\nscale = 1.5\n"
                "[Bullet]\nname = Plain Bomb\ngravity = 1\nlife = 9\ndamage = 100\n"
                "type = MODEL\nmodelFile = Models\\Debris.zk3\nnodeName = flap\n"
                "[Chunk]\nname = Loose Strip\ngravity = 1\nlife = 9\ndamage = 1\n"
                "type = STRIP\ntextureFile = Models\\Tracer.tga\nlength = 40\nwidth = 3\n");
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    BulletType* wheel = Bullet("Wheel Bomb");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->visual, kBulletModel);
    ASSERT_NE(wheel->model, nullptr);
    EXPECT_STREQ(wheel->model->GetNodeName(wheel->node), "wheel");
    EXPECT_EQ(wheel->scale, 3.0f);
    BulletType* plain = Bullet("Plain Bomb");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->scale, 1.0f);
    EXPECT_EQ(plain->model, wheel->model);
    EXPECT_EQ(wheel->model->GetRefCount(), 2);
    auto* strip = FindIn<BulletType>("Loose Strip", "Chunk");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->visual, kBulletStrip);
    EXPECT_NE(strip->texture, nullptr);
    EXPECT_EQ(strip->length, 40.0f);
    EXPECT_EQ(strip->width, 3.0f);
    EXPECT_EQ(strip->scale, 1.0f);
}

TEST_F(BulletDefinitionsTest, BadVisualsAreDataErrorsNotFatal) {
    struct Case {
        const char* visual;
        const char* error;
    };
    const Case cases[] = {
        {"type = LASER\n", "invalid chunk type, see file Bullets.ini"},
        {"type = MODEL\nmodelFile = Models\\Missing.zk3\nnodeName = bomb\n",
         "could not load model Models\\Missing.zk3"},
        {"type = MODEL\nmodelFile = Models\\Debris.zk3\nnodeName = propeller\n",
         "could not find nodeName propeller, see Broken : Bullets.ini"},
        {"type = SPRITE\ntextureFile = Models\\Missing.tga\nradius = 2\n",
         "failed to load texture Models\\Missing.tga, see Broken : Bullets.ini"},
        {"type = STRIP\ntextureFile = Models\\Missing.tga\nlength = 2\nwidth = 1\n",
         "failed to load texture Models\\Missing.tga, see Broken : Bullets.ini"},
        {"ribbonTexture = Models\\Gone.tga\ntype = SPRITE\ntextureFile = Models\\Tracer.tga\nradius = 2\n",
         "failed to load texture Models\\Gone.tga, see Broken : Bullets.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visual);
        OpenIniErrorLog();
        ASSERT_NO_THROW(LoadBullets(
            std::string("[Bullet]\nname = Broken\ngravity = 1\nlife = 1\ndamage = 1\n") + c.visual));
        EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{c.error});
        BulletType* broken = Bullet("Broken");
        ASSERT_NE(broken, nullptr);
        EXPECT_EQ(broken->ribbonTexture, nullptr);
        // What failed stays null; the rest of the record is there.
        if (std::string(c.visual).find("Missing") != std::string::npos) {
            EXPECT_EQ(broken->texture, nullptr);
            EXPECT_EQ(broken->model, nullptr);
        }
        EXPECT_EQ(broken->life, 1.0f);
    }
}

TEST_F(BulletDefinitionsTest, MissingChunksFileIsADataError) {
    ASSERT_NO_THROW(LoadBullets("[Chunk Explosion]\nname = Nothing\nchunksFile = Models\\Gone.zk3\n"
                                "magnitude = 1, 2\n"));
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{"could not load model Models\\Gone.zk3"});
    auto* nothing = FindIn<ChunkExplosionType>("Nothing", "Chunk Explosion");
    ASSERT_NE(nothing, nullptr);
    EXPECT_TRUE(nothing->chunks.empty());
    EXPECT_EQ(nothing->magnitude.max, 2.0f);
}

TEST_F(BulletDefinitionsTest, RecordsGiveBackTheirTexturesRibbonsIncluded) {
    LoadBullets(std::string("[Bullet]\nname = Ribboned\ngravity = 0\nlife = 1\ndamage = 1\n"
                            "ribbonTexture = Models\\Tracer.tga\n") +
                kSprite +
                "[Bullet]\nname = Streak\ngravity = 0\nlife = 1\ndamage = 1\n"
                "type = STRIP\ntextureFile = Models\\Tracer.tga\nlength = 5\nwidth = 1\n");
    EXPECT_EQ(folder.ErrorLines(), std::vector<std::string>{});
    Texture* tracer = Bullet("Ribboned")->ribbonTexture;
    ASSERT_NE(tracer, nullptr);
    // One texture of the file, held by the ribbon and the strip.
    EXPECT_EQ(Bullet("Streak")->texture, tracer);
    EXPECT_EQ(tracer->GetRefCount(), 2);
    ASSERT_NE(textures->GetFirstTexture(), nullptr);
    delete database;
    database = nullptr;
    EXPECT_EQ(textures->GetFirstTexture(), nullptr);
}
