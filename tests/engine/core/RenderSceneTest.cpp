// The draw list and Engine::RenderScene on the recording device with a real camera and sprite batcher: the
// sort order (modes, textures, distances, NaN), culling, pass states, sprite batches and the item pool.
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/headless/RecordingDevice.h"
#include "platform/system/Random.h"
#include "tests/support/engine/ScopedRecordingDevice.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/TgaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>

using platform::headless::CallKind;
using platform::headless::RecordingDevice;

namespace {

// An owner that notes every draw in a shared log, with the number of device calls made before it.
struct DrawnBy : SceneNode {
    explicit DrawnBy(std::vector<std::string>* drawLog, std::string ownerName)
        : log(drawLog), name(std::move(ownerName)) {}
    int Render(RenderItem*) override {
        log->push_back(name);
        if (auto* device = dynamic_cast<RecordingDevice*>(g_device)) {
            callsBefore = device->Calls().size();
            exclusion = device->GetDrawExclusion();
        }
        return 1;
    }
    platform::Rect exclusion; // the device's draw exclusion at the draw
    size_t callsBefore = 0;
    std::vector<std::string>* log;
    std::string name;
};

class RenderSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        g_engine = engine.get();
        ASSERT_TRUE(SpriteInit());
        // Eye at the origin looking along +y.
        camera.SetEye({0, 0, 0});
        camera.SetAt({0, 1, 0});
        camera.SetUp({0, 0, 1});
        platform::GameSeed(1);
        textures = std::make_unique<TextureManager>(&device);
    }
    // A real texture (the sprite batcher binds it); shared by number.
    Texture* RealTexture(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "t%d.tga", n);
        WriteText(name, tga_bytes::Solid(2, 2, 32, 0xFFFFFFFF));
        Texture* t = textures->LoadTexture(name, true);
        held.push_back(t);
        return t;
    }
    void TearDown() override {
        SpriteDestroy();
        engine->SetCamera(nullptr);
        for (auto& node : nodes)
            for (RenderItem* item : items[node.get()])
                engine->RemoveRenderItem(item);
        engine.reset();
        g_engine = nullptr;
        for (Texture* t : held)
            t->Release();
        textures.reset();
    }
    RenderItem* Item(const std::string& name, int mode, platform::Vec3 position, Texture* texture = nullptr) {
        nodes.push_back(std::make_unique<DrawnBy>(&drawn, name));
        RenderItem* item = engine->AddRenderItem(nodes.back().get());
        item->mode = mode;
        item->position = position;
        item->texture = texture;
        items[nodes.back().get()].push_back(item);
        return item;
    }
    static Texture* FakeTexture(uintptr_t n) { return reinterpret_cast<Texture*>(n * 64); }

    WorkFolder home;
    ScopedRecordingDevice recording{640, 480};
    RecordingDevice& device = recording.Device();
    std::unique_ptr<Engine> engine;
    Camera camera;
    std::vector<std::unique_ptr<DrawnBy>> nodes;
    std::map<SceneNode*, std::vector<RenderItem*>> items;
    std::vector<std::string> drawn;
    std::unique_ptr<TextureManager> textures;
    std::vector<Texture*> held;
};

TEST_F(RenderSceneTest, DrawOrderByModeTextureAndDistance) {
    engine->SetCamera(&camera);
    Item("overlay top", 6, {0, 0, 0.9f});
    Item("overlay low", 6, {0, 0, 0.1f});
    Item("sky near", 1, {0, 100, 0});
    Item("sky far", 1, {0, 5000, 0});
    Item("opaque tex1 near", 2, {0, 50, 0}, FakeTexture(1));
    Item("opaque tex2 far", 2, {0, 900, 0}, FakeTexture(2));
    Item("opaque tex1 far", 2, {0, 800, 0}, FakeTexture(1));
    Item("flat high", 3, {0, 40, 5});
    Item("flat low", 3, {0, 300, -2});
    Item("translucent near", 4, {0, 30, 0});
    Item("translucent far", 4, {0, 3000, 0});
    Item("translucent middle", 4, {0, 700, 0});
    engine->RenderScene();
    EXPECT_EQ(drawn, (std::vector<std::string>{"sky far", "sky near", "opaque tex2 far", "opaque tex1 far",
                                               "opaque tex1 near", "flat low", "flat high", "translucent far",
                                               "translucent middle", "translucent near", "overlay low",
                                               "overlay top"}));
}

TEST_F(RenderSceneTest, CompareIsATotalOrderEvenWithNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RenderItem sorted[6];
    for (int i = 0; i < 6; ++i) {
        sorted[i].mode = 4;
        sorted[i].serial = static_cast<uint32_t>(i + 1);
    }
    sorted[0].key = -10;
    sorted[1].key = nan;
    sorted[2].key = -500;
    sorted[3].key = nan;
    sorted[4].key = -10;
    sorted[5].key = 0;
    sorted[4].mode = 5;
    for (auto& a : sorted)
        for (auto& b : sorted) {
            int ab = Engine::CompareRenderItems(&a, &b), ba = Engine::CompareRenderItems(&b, &a);
            EXPECT_EQ(ab, -ba) << "antisymmetric";
            EXPECT_EQ(ab == 0, &a == &b) << "no two sorted equal";
            for (auto& c : sorted) {
                if (ab < 0 && Engine::CompareRenderItems(&b, &c) < 0) {
                    EXPECT_LT(Engine::CompareRenderItems(&a, &c), 0) << "transitive";
                }
            }
        }
    // NaN keys sort as the farthest, first among the translucent sorted, by serial.
    EXPECT_LT(Engine::CompareRenderItems(&sorted[1], &sorted[3]), 0);
    EXPECT_LT(Engine::CompareRenderItems(&sorted[3], &sorted[2]), 0);
    // Equal keys: the larger texture pointer first, across modes 4 and 5.
    sorted[0].texture = FakeTexture(1);
    sorted[4].texture = FakeTexture(2);
    EXPECT_LT(Engine::CompareRenderItems(&sorted[4], &sorted[0]), 0);
}

TEST_F(RenderSceneTest, SortDrawListGivesTheComparisonsOrder) {
    // Items of every pass with keys and heights that tie, NaN and both zeros among them, a few textures,
    // serials that repeat (a pooled record keeps its serial): sorted as std::sort with the comparison
    // sorts the same list.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {nan,   -0.0f, 0.0f,  1.5f,
                            -3.0f, 1.5f,  1e30f, -std::numeric_limits<float>::infinity()};
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<RenderItem> pool(300);
        for (RenderItem& item : pool) {
            item.mode = static_cast<int>(random() % 7);
            item.key = values[random() % std::size(values)];
            item.position.z = values[random() % std::size(values)];
            item.texture = FakeTexture(static_cast<int>(random() % 3));
            item.serial = static_cast<uint32_t>(random() % 200);
        }
        std::vector<RenderItem*> expected, sorted;
        for (RenderItem& item : pool)
            expected.push_back(&item);
        sorted = expected;
        std::sort(expected.begin(), expected.end(), [](const RenderItem* a, const RenderItem* b) {
            return Engine::CompareRenderItems(a, b) < 0;
        });
        Engine::SortDrawList(sorted.data(), static_cast<int>(sorted.size()));
        ASSERT_EQ(sorted, expected) << "round " << round;
    }
}

TEST_F(RenderSceneTest, TranslucentAndSpritesShareOnePassFarthestFirst) {
    engine->SetCamera(&camera);
    Item("mode 4 near", 4, {0, 100, 0});
    Item("mode 4 far", 4, {0, 300, 0});
    DrawnBy* far = nodes.back().get();
    RenderItem* sprite = Item("sprite", 5, {0, 200, 0}, RealTexture(3));
    sprite->size = 1;
    device.SetCaptureGeometry(false);
    device.ClearCalls();
    engine->RenderScene();
    EXPECT_EQ(drawn, (std::vector<std::string>{"mode 4 far", "mode 4 near"}));
    // The sprite's batch ended (its one draw) after the far item and before the near one.
    size_t nearCalls = nodes[0]->callsBefore;
    size_t draw = 0;
    for (size_t i = 0; i < device.Calls().size(); ++i)
        if (device.Calls()[i].text == "DrawIndexedPrimitive TriangleList 0 4 0 2")
            draw = i;
    EXPECT_GT(draw, far->callsBefore);
    EXPECT_LT(draw, nearCalls);
}

TEST_F(RenderSceneTest, PassStatesAtEachChangeOfPass) {
    for (int mode : {1, 2, 3, 4, 6})
        Item(std::string("m") + std::to_string(mode), mode, {0, 100, 0});
    device.ClearCalls();
    engine->RenderScene();
    std::vector<std::string> pass;
    for (const auto& call : device.Calls())
        if (call.kind == CallKind::SetRenderState && (call.text.find("FogEnable") != std::string::npos ||
                                                      call.text.find("ZEnable") != std::string::npos ||
                                                      call.text.find("DitherEnable") != std::string::npos))
            pass.push_back(call.text.substr(15));
    EXPECT_EQ(pass, (std::vector<std::string>{"FogEnable 0", "ZEnable 0", "DitherEnable 1",    // sky
                                              "FogEnable 1", "ZEnable 1", "DitherEnable 1",    // opaque
                                              "FogEnable 1", "ZEnable 1", "DitherEnable 0",    // flat
                                              "FogEnable 1", "ZEnable 1", "DitherEnable 0",    // translucent
                                              "FogEnable 0", "ZEnable 0", "DitherEnable 0"})); // overlay
    EXPECT_EQ(device.CallTexts(CallKind::SetRenderState)[0], "SetRenderState FillMode Solid");
}

TEST_F(RenderSceneTest, CullingAndKeysWithAndWithoutACamera) {
    RenderItem* behind = Item("behind", 2, {0, -500, 0});
    behind->cullType = kCullSphere;
    behind->radius = 10;
    RenderItem* ahead = Item("ahead", 2, {0, 500, 0});
    ahead->cullType = kCullSphere;
    ahead->radius = 10;
    RenderItem* spriteBehind = Item("sprite behind", 5, {0, -500, 0});
    RenderItem* ownerless = Item("ownerless", 2, {0, 100, 0});
    ownerless->owner = nullptr;
    SceneNode parent;
    RenderItem* hidden = Item("hidden", 2, {0, 100, 0});
    parent.AddChild(nodes.back().get());
    parent.SetActive(false);

    engine->SetCamera(&camera);
    engine->RenderScene();
    EXPECT_EQ(drawn, std::vector<std::string>{"ahead"});
    EXPECT_FALSE(behind->visible);
    EXPECT_TRUE(spriteBehind->visible) << "sprites are never culled";
    EXPECT_FALSE(ownerless->visible);
    EXPECT_FALSE(hidden->visible);
    EXPECT_LT(ahead->key, -400.0f) << "view-space depth, negative in front";

    drawn.clear();
    engine->SetCamera(nullptr);
    engine->RenderScene();
    EXPECT_EQ(drawn, (std::vector<std::string>{"behind", "ahead"}));
    EXPECT_EQ(ahead->key, 0.0f);
    parent.RemoveChild(nodes.back().get());
}

TEST_F(RenderSceneTest, SpriteBatchBoundaries) {
    engine->SetCamera(&camera);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> sprites; // texture number (0 = none), additive
        std::vector<uint32_t> batchTriangles;     // triangles of each batch's draw, in order
    } cases[] = {
        {"one texture, one batch", {{1, 0}, {1, 0}, {1, 0}}, {6}},
        {"additive splits the batch", {{1, 0}, {1, 1}}, {2, 2}},
        {"no texture draws nothing and closes the batch", {{1, 0}, {0, 0}, {1, 0}}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RenderItem*> made;
        float y = 1000;
        for (auto [texture, additive] : c.sprites) {
            RenderItem* item = Item("s", 5, {0, y, 0}, texture ? RealTexture(texture) : nullptr);
            item->additive = static_cast<uint8_t>(additive);
            item->size = 2;
            made.push_back(item);
            y -= 10; // list order is far to near, which is the draw order
        }
        device.SetCaptureGeometry(false);
        device.ClearCalls();
        int primitives = engine->RenderScene();
        std::vector<uint32_t> batches;
        for (const auto& call : device.Calls())
            if (call.kind == CallKind::DrawIndexedPrimitive)
                batches.push_back(call.args[3]);
        EXPECT_EQ(batches, c.batchTriangles);
        int sum = 0;
        for (uint32_t t : c.batchTriangles)
            sum += static_cast<int>(t);
        EXPECT_EQ(primitives, sum);
        for (RenderItem* item : made) {
            engine->RemoveRenderItem(item);
            for (auto& [node, list] : items)
                list.erase(std::remove(list.begin(), list.end(), item), list.end());
        }
    }
}

TEST_F(RenderSceneTest, TheTwoHundredFiftySeventhSpriteStartsANewDraw) {
    engine->SetCamera(&camera);
    for (int i = 0; i < 257; ++i) {
        RenderItem* item = Item("s", 5, {0, 2000.0f - static_cast<float>(i), 0}, RealTexture(1));
        item->size = 1;
    }
    device.SetCaptureGeometry(false);
    device.ClearCalls();
    EXPECT_EQ(engine->RenderScene(), 514);
    std::vector<uint32_t> batches;
    for (const auto& call : device.Calls())
        if (call.kind == CallKind::DrawIndexedPrimitive)
            batches.push_back(call.args[3]);
    EXPECT_EQ(batches, (std::vector<uint32_t>{512, 2}));
}

TEST_F(RenderSceneTest, ShuffleDrawsTwoRandomsPerSwap) {
    for (int i = 0; i < 7; ++i)
        Item("x", 2, {0, 100, 0});
    platform::GameSeed(5);
    engine->RenderScene();
    int after = platform::GameRand();
    platform::GameSeed(5);
    for (int i = 0; i < 6; ++i)
        platform::GameRand();
    EXPECT_EQ(after, platform::GameRand()) << "7 items: 3 swaps, 6 draws";
}

TEST_F(RenderSceneTest, PoolNeverHandsOneRecordToTwoOwners) {
    SceneNode a, b, c;
    RenderItem* item = engine->AddRenderItem(&a);
    item->mode = 2;
    engine->RemoveRenderItem(item);
    EXPECT_EQ(item->owner, nullptr);
    engine->RemoveRenderItem(item); // twice
    RenderItem* first = engine->AddRenderItem(&b);
    RenderItem* second = engine->AddRenderItem(&c);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, item) << "the pooled record is reused";
    EXPECT_EQ(first->mode, 0) << "zeroed";

    RenderItem stray;
    stray.mode = 4;
    stray.owner = &a;
    engine->RemoveRenderItem(&stray); // not in the list: still zeroed and pooled
    EXPECT_EQ(stray.owner, nullptr);
    EXPECT_EQ(stray.mode, 0);
    EXPECT_EQ(engine->AddRenderItem(&a), &stray);
    engine->RemoveRenderItem(&stray);
    // Take the stray record out of the pool again before it goes out of scope.
    EXPECT_EQ(engine->AddRenderItem(&a), &stray);
    engine->RemoveRenderItem(first);
    engine->RemoveRenderItem(second);
    PtrArray<RenderItem>& list = const_cast<PtrArray<RenderItem>&>(engine->GetDrawList());
    list.Remove(&stray);
}

TEST_F(RenderSceneTest, ReleasingAProjectorGivesBackItsTexture) {
    Texture* texture = RealTexture(9);
    texture->AddRef();
    EXPECT_EQ(texture->GetRefCount(), 2);
    Projector projector;
    projector.texture = texture;
    projector.size = 40;
    projector.active = 1;
    engine->ReleaseProjector(&projector);
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(projector.texture, nullptr);
    EXPECT_EQ(projector.size, 0.0f);
    EXPECT_EQ(projector.active, 0);
    engine->ReleaseProjector(&projector); // a second release finds no texture and pools it once
    // The pool owns what it holds: take the stack record back out before it goes.
    const_cast<PtrArray<Projector>&>(engine->GetFreeProjectors()).Remove(&projector);
}

// An owner that, while being drawn, adds an item and removes another.
struct Meddler : SceneNode {
    Engine* engine = nullptr;
    RenderItem* victim = nullptr;
    RenderItem* added = nullptr;
    int calls = 0;
    int Render(RenderItem*) override {
        ++calls;
        if (!added) {
            added = engine->AddRenderItem(this);
            added->mode = 2;
        }
        if (victim) {
            engine->RemoveRenderItem(victim);
            victim = nullptr;
        }
        return 0;
    }
};

TEST_F(RenderSceneTest, ChangesDuringTheWalkWaitForItsEnd) {
    Meddler meddler;
    meddler.engine = engine.get();
    RenderItem* own = engine->AddRenderItem(&meddler);
    own->mode = 1;
    RenderItem* victim = Item("victim", 2, {0, 100, 0});
    meddler.victim = victim;
    items[nodes.back().get()].clear();
    engine->RenderScene();
    EXPECT_EQ(meddler.calls, 1);
    EXPECT_TRUE(drawn.empty()) << "the removed item is not drawn later in the same walk";
    EXPECT_EQ(engine->GetDrawList().Count(), 2) << "own item and the added one";
    engine->RenderScene();
    EXPECT_EQ(meddler.calls, 3) << "the added item is drawn from the next frame on";
    engine->RemoveRenderItem(own);
    engine->RemoveRenderItem(meddler.added);
}

} // namespace

// Overlays that cover pixels with opaque colour keep what is drawn before them out of those pixels: the
// largest such overlay is the cover; everything sorted before it draws under the exclusion, the cover
// and what follows it without. No exclusion is set when nothing draws before the cover.
TEST_F(RenderSceneTest, WhatAnOpaqueOverlayCoversIsLeftOutBeforeIt) {
    const platform::Rect panel{80, 60, 560, 420}, small{0, 0, 10, 10};
    struct Case {
        const char* what;
        bool withScene;                    // sky and sea before the overlays
        bool coverActive;                  // the panel's owner is active
        bool smallIsCover;                 // a second, smaller opaque overlay drawn later
        std::vector<const char*> excluded; // the items drawn under the panel's exclusion
    };
    const Case cases[] = {
        {"scene behind a panel", true, true, false, {"sky", "sea", "under"}},
        {"the larger of two covers", true, true, true, {"sky", "sea", "under"}},
        {"nothing before the panel", false, true, false, {}},
        {"panel not shown", true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        nodes.clear();
        items.clear();
        drawn.clear();
        SetUp();
        device.ClearCalls();
        if (c.withScene) {
            Item("sky", 1, {0, 100, 0});
            Item("sea", 3, {0, 50, 0});
            Item("under", 6, {0, 0, 10});
        }
        RenderItem* cover = Item("panel", 6, {0, 0, 1000});
        cover->opaqueRect = panel;
        Item("button", 6, {0, 0, 1001});
        if (c.smallIsCover)
            Item("badge", 6, {0, 0, 1002})->opaqueRect = small;
        SceneNode parent;
        if (!c.coverActive) {
            parent.AddChild(nodes[c.withScene ? 3 : 0].get());
            parent.SetActive(false);
        }
        engine->RenderScene();
        if (!c.coverActive)
            parent.RemoveChild(nodes[c.withScene ? 3 : 0].get());
        for (const auto& node : nodes) {
            if (std::find(drawn.begin(), drawn.end(), node->name) == drawn.end())
                continue;
            const bool excluded = std::find_if(c.excluded.begin(), c.excluded.end(), [&](const char* n) {
                                      return node->name == n;
                                  }) != c.excluded.end();
            EXPECT_EQ(node->exclusion, excluded ? panel : platform::Rect{}) << node->name;
        }
        EXPECT_EQ(device.CallTexts(CallKind::SetDrawExclusion).size(), c.excluded.empty() ? 0u : 2u);
        EXPECT_EQ(device.GetDrawExclusion(), platform::Rect{});
    }
}
