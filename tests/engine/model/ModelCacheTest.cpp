// The model cache: sharing by path without regard to case, reference counts, unlinking and settings.
#include "engine/model/ModelCache.h"
#include "engine/core/Settings.h"
#include "engine/model/Model.h"
#include "tests/support/writers/ModelFixtures.h"

#include <cstdlib>

namespace {

class ModelCacheTest : public modeltest::ModelTestBase {
protected:
    void SetUp() override {
        ModelTestBase::SetUp();
        WriteDescription("boat.zk3", modeltest::kBoatDescription);
        WriteDescription("plane.zk3", "node p\n");
    }
};

TEST_F(ModelCacheTest, SharesOneModelByPathWithoutRegardToCase) {
    ModelCache cache;
    Model* a = cache.Load("Boat.zk3");
    Model* b = cache.Load("boat.ZK3");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"-Loading 'Boat.zk3'"})); // read once
    Model* c = cache.Load("plane.zk3");
    EXPECT_NE(c, a);
    EXPECT_EQ(cache.GetFirst(), c); // newest first
    EXPECT_EQ(c->m_next, a);

    a->Release();
    EXPECT_EQ(cache.GetFirst(), c);
    EXPECT_EQ(b->GetRefCount(), 1);
    b->Release(); // the last reference unlinks and destroys it
    EXPECT_EQ(cache.GetFirst(), c);
    EXPECT_EQ(c->m_next, nullptr);
    Model* again = cache.Load("BOAT.zk3");
    EXPECT_EQ(again->GetRefCount(), 1);
    EXPECT_EQ(again->GetPath(), "BOAT.zk3");
    again->Release();
    c->Release();
    EXPECT_EQ(cache.GetFirst(), nullptr);
}

TEST_F(ModelCacheTest, AMissingModelIsFatal) {
    ModelCache cache;
    try {
        cache.Load("Models\\none.zk3");
        ADD_FAILURE() << "Load returned";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "Failed to load model file 'Models\\none.zk3'");
    }
}

TEST_F(ModelCacheTest, ModelsOutliveTheCacheDetached) {
    Model* model = nullptr;
    {
        ModelCache cache;
        model = cache.Load("boat.zk3");
    }
    EXPECT_EQ(model->m_cache, nullptr);
    EXPECT_EQ(model->GetNodeCount(), 5);
    model->Release();
}

TEST_F(ModelCacheTest, ReadsTheReaderSettings) {
    struct Case {
        int textures, weld;
    } cases[] = {{0, 1}, {1, 0}, {1, 1}};
    for (const Case& c : cases) {
        SetSettingInt("", "LoadModelTextures", c.textures);
        SetSettingInt("", "WeldNormals", c.weld);
        ModelCache cache;
        EXPECT_EQ(g_loadModelTextures, c.textures != 0);
        EXPECT_EQ(g_weldNormals, c.weld != 0);
    }
    g_loadModelTextures = g_weldNormals = true;
}

} // namespace
