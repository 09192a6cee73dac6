// The derived-data cache "ExtraData.dat": first and unchanged runs, changed stamps, and cut or damaged files
// that must be recomputed without reading out of bounds.
#include "engine/defs/TypeDatabase.h"

#include "engine/model/Model.h"
#include "tests/support/engine/TestKinds.h"
#include "tests/support/files/DataTestFolder.h"
#include "tools/zk3/Zk3Writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

void SetWriteTime(const std::string& name, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

struct Values {
    int32_t size;
    std::string firstLine;
    float half;
    bool operator==(const Values&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "{" << v.size << ", \"" << v.firstLine << "\", " << v.half << "}";
}

struct LoadResult {
    int modelLoads;
    std::map<std::string, Values> values;
};

class ExtraDataCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteText("defs.ini", "[Cached Thing]\r\nname=One\r\nmodelFile=m1.zk3\r\n"
                              "[Cached Thing]\r\nname=Two\r\nmodelFile=m2.zk3\r\n"
                              "[Cached Thing]\r\nname=Three\r\nmodelFile=m3.zk3\r\n");
        WriteText("z.ini", "[Notes]\r\n");
        WriteText("m1.zk3", "hull\nabc");
        WriteText("m2.zk3", "turret\nabcdefgh");
        WriteText("m3.zk3", "");
        SetWriteTime("defs.ini", 1500000000);
        SetWriteTime("z.ini", 1500000001);
        SetWriteTime("m1.zk3", 1500000010);
        SetWriteTime("m2.zk3", 1500000020);
        SetWriteTime("m3.zk3", 1500000030);
        expected = {{"One", {8, "hull", 4.0f}}, {"Two", {15, "turret", 7.5f}}, {"Three", {0, "", 0.0f}}};
    }

    static LoadResult LoadAll() {
        LoadResult run;
        int before = CachedThing::s_modelLoads;
        TypeDatabase database;
        database.RegisterKind("Cached Thing", CachedThing::Create);
        database.LoadAll();
        run.modelLoads = CachedThing::s_modelLoads - before;
        for (int i = 0; i < database.GetRecordCount(); ++i) {
            auto* thing = static_cast<const CachedThing*>(database.GetRecord(i));
            run.values[thing->GetName()] = {thing->size, thing->firstLine, thing->half};
        }
        return run;
    }

    // Where each record's part of the stream ends, in creation order, in a stream written by this run.
    static std::vector<size_t> RecordEnds() {
        size_t at = std::string("defs.ini").size() + 1 + 12 + std::string("z.ini").size() + 1 + 12;
        std::vector<size_t> ends;
        for (size_t lineLength : {4u, 6u, 0u}) {
            at += 7 + 12 + 4 + 4 + lineLength + 1 + 4;
            ends.push_back(at);
        }
        return ends;
    }

    DataTestFolder folder;
    std::map<std::string, Values> expected;
};

TEST_F(ExtraDataCacheTest, FirstRunWritesTheStreamAndAnUnchangedRunReadsIt) {
    ASSERT_FALSE(std::filesystem::exists("ExtraData.dat"));
    LoadResult first = LoadAll();
    EXPECT_EQ(first.modelLoads, 3);
    EXPECT_EQ(first.values, expected);
    const std::string stream = ReadText("ExtraData.dat");
    ASSERT_EQ(stream.size(), RecordEnds().back());

    // Layout: the ini stamps in listing order, then per record its model's stamp and values.
    uint64_t created;
    ASSERT_TRUE(platform::GetFileStamp("defs.ini", created));
    EXPECT_EQ(stream.substr(0, 9), std::string("defs.ini\0", 9));
    EXPECT_EQ(U32At(stream, 9), created / 10000000);
    EXPECT_EQ(U32At(stream, 13), 1500000000u);
    EXPECT_EQ(U32At(stream, 17), std::filesystem::file_size("defs.ini"));
    EXPECT_EQ(stream.substr(21, 6), std::string("z.ini\0", 6));
    EXPECT_EQ(U32At(stream, 31), 1500000001u);
    size_t m1 = 39;
    EXPECT_EQ(stream.substr(m1, 7), std::string("m1.zk3\0", 7));
    EXPECT_EQ(U32At(stream, m1 + 11), 1500000010u);
    EXPECT_EQ(U32At(stream, m1 + 15), 8u);
    EXPECT_EQ(U32At(stream, m1 + 19), 8u);
    EXPECT_EQ(U32At(stream, m1 + 23), 5u);
    EXPECT_EQ(stream.substr(m1 + 27, 5), std::string("hull\0", 5));
    EXPECT_EQ(U32At(stream, m1 + 32), 0x40800000u);

    struct stat before;
    ASSERT_EQ(stat("ExtraData.dat", &before), 0);
    LoadResult second = LoadAll();
    EXPECT_EQ(second.modelLoads, 0);
    EXPECT_EQ(second.values, expected);
    EXPECT_EQ(ReadText("ExtraData.dat"), stream);
    struct stat after;
    ASSERT_EQ(stat("ExtraData.dat", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(folder.ErrorLines().empty());
}

TEST_F(ExtraDataCacheTest, AChangedStampRecomputesFromThatPointOn) {
    LoadAll();
    const std::string original = ReadText("ExtraData.dat");
    const size_t secondRecord = RecordEnds()[0];
    struct Case {
        const char* what;
        std::function<void()> change;
        int modelLoads;
        size_t unchangedPrefix;
    } cases[] = {
        {"second model touched", [] { SetWriteTime("m2.zk3", 1600000000); }, 2, secondRecord},
        {"second model grew",
         [] {
             WriteText("m2.zk3", "turret\nabcdefghij");
             SetWriteTime("m2.zk3", 1500000020);
         },
         2, secondRecord},
        {"last model touched", [] { SetWriteTime("m3.zk3", 1600000000); }, 1, RecordEnds()[1]},
        {"ini file touched", [] { SetWriteTime("z.ini", 1600000000); }, 3, 21},
        {"ini file added", [] { WriteText("b.ini", ""); }, 3, 0},
    };
    for (const Case& c : cases) {
        WriteText("ExtraData.dat", original);
        SetUp();
        c.change();
        std::map<std::string, Values> now = expected;
        if (std::string(c.what) == "second model grew")
            now["Two"] = {17, "turret", 8.5f};
        LoadResult run = LoadAll();
        EXPECT_EQ(run.modelLoads, c.modelLoads) << c.what;
        EXPECT_EQ(run.values, now) << c.what;
        const std::string rewritten = ReadText("ExtraData.dat");
        EXPECT_NE(rewritten, original) << c.what;
        EXPECT_EQ(rewritten.substr(0, c.unchangedPrefix), original.substr(0, c.unchangedPrefix)) << c.what;
        EXPECT_EQ(LoadAll().modelLoads, 0) << c.what;
        std::filesystem::remove("b.ini");
    }
}

TEST_F(ExtraDataCacheTest, AFileCutAnywhereIsRecomputedFromTheCut) {
    LoadAll();
    const std::string full = ReadText("ExtraData.dat");
    const std::vector<size_t> ends = RecordEnds();
    for (size_t cut = 0; cut < full.size(); ++cut) {
        WriteText("ExtraData.dat", full.substr(0, cut));
        LoadResult run = LoadAll();
        int cutRecords = 0;
        for (size_t end : ends)
            cutRecords += end > cut ? 1 : 0;
        EXPECT_EQ(run.modelLoads, cutRecords) << "cut at " << cut;
        EXPECT_EQ(run.values, expected) << "cut at " << cut;
        EXPECT_EQ(ReadText("ExtraData.dat"), full) << "cut at " << cut;
    }
}

TEST_F(ExtraDataCacheTest, DamagedFilesAreRecomputedLongerValidOnesKept) {
    LoadAll();
    const std::string full = ReadText("ExtraData.dat");
    const size_t firstNameLength = 39 + 23;
    auto withLength = [&](uint32_t length) {
        std::string s = full;
        for (int i = 0; i < 4; ++i)
            s[firstNameLength + i] = static_cast<char>(length >> (8 * i));
        return s;
    };
    std::string unterminated = full;
    unterminated[39 + 27 + 4] = 'x';
    std::string garbage(full.size(), '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    struct Case {
        const char* what;
        std::string stored;
        int modelLoads;
        bool rewritten;
    } cases[] = {
        {"garbage", garbage, 3, true},
        {"huge name length", withLength(0x7fffffff), 3, true},
        {"negative name length", withLength(0xffffffff), 3, true},
        {"zero name length", withLength(0), 3, true},
        {"name length one past the end", withLength(static_cast<uint32_t>(full.size())), 3, true},
        {"name without its zero", unterminated, 3, true},
        {"longer valid stream", full + "tail of an older run", 0, false},
    };
    for (const Case& c : cases) {
        WriteText("ExtraData.dat", c.stored);
        LoadResult run = LoadAll();
        EXPECT_EQ(run.modelLoads, c.modelLoads) << c.what;
        EXPECT_EQ(run.values, expected) << c.what;
        EXPECT_EQ(ReadText("ExtraData.dat"), c.rewritten ? full : c.stored) << c.what;
    }
}

TEST_F(ExtraDataCacheTest, PrimitivesGrowTheBufferAndRoundTrip) {
    const std::string longName(300, 'n');
    int computed = 0;
    {
        TypeDatabase database;
        database.OpenCache("c.dat");
        EXPECT_TRUE(std::filesystem::exists("c.dat"));
        EXPECT_TRUE(database.CacheValid());
        EXPECT_FALSE(database.StampFile("missing.zk3"));
        EXPECT_EQ(database.GetCacheCursor(), 12u + 12u);
        EXPECT_EQ(database.CacheName([&] { return ++computed, longName; }), longName);
        EXPECT_EQ(database.CacheInt([&] { return ++computed, -1; }), -1);
        EXPECT_EQ(database.CacheFloat([&] { return ++computed, 2.5f; }), 2.5f);
        database.SaveCache();
    }
    EXPECT_EQ(computed, 3);
    EXPECT_EQ(std::filesystem::file_size("c.dat"), 24u + 4 + 301 + 4 + 4);
    {
        TypeDatabase database;
        database.OpenCache("c.dat");
        EXPECT_TRUE(database.StampFile("missing.zk3"));
        EXPECT_EQ(database.CacheName([&] { return ++computed, std::string("other"); }), longName);
        EXPECT_EQ(database.CacheInt([&] { return ++computed, 5; }), -1);
        EXPECT_EQ(database.CacheFloat([&] { return ++computed, 1.0f; }), 2.5f);
        EXPECT_TRUE(database.CacheValid());
        EXPECT_EQ(database.CacheRead(1), nullptr);
        EXPECT_FALSE(database.CacheValid());
    }
    EXPECT_EQ(computed, 3);
}

TEST_F(ExtraDataCacheTest, BoundsTruncateTowardZeroAndSaturate) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct Case {
        float value;
        int32_t stored;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-0.5f, 0},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {2147483648.0f, kMax},
        {-2147483648.0f, kMin},
        {-2147483904.0f, kMin},
        {3.4028235e38f, kMax},
        {-3.4028235e38f, kMin},
        {std::numeric_limits<float>::infinity(), kMax},
        {-std::numeric_limits<float>::infinity(), kMin},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    {
        TypeDatabase database;
        database.OpenCache("b.dat");
        for (const Case& c : cases)
            EXPECT_EQ(database.CacheBound([&] { return c.value; }), c.stored) << c.value;
        database.SaveCache();
    }
    const std::string stream = ReadText("b.dat");
    ASSERT_EQ(stream.size(), 4 * std::size(cases));
    TypeDatabase database;
    database.OpenCache("b.dat");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(static_cast<int32_t>(U32At(stream, 4 * i)), cases[i].stored) << cases[i].value;
        EXPECT_EQ(database.CacheBound([] { return 1.0f; }), cases[i].stored) << cases[i].value; // read back
    }
    EXPECT_TRUE(database.CacheValid());
}

// A kind that caches its model's bounding box (min x, max x, min y, max y, min z, max z) after the model's
// stamp, as the unit kinds do.
class BoundedThing : public TypeInfo {
public:
    BoundedThing(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
        ini.GetStringCopy("modelFile", modelFile);
        if (!database.StampFile(modelFile.c_str()))
            LoadModel();
        for (int i = 0; i < 6; ++i)
            bounds[i] = database.CacheBound([this, i] {
                LoadModel();
                return computed[i];
            });
    }
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database) { return new BoundedThing(ini, database); }
    void LoadModel() {
        if (model)
            return;
        model = std::make_unique<Model>();
        model->SetPath(modelFile.c_str());
        model->Load();
        model->GetBounds(computed[0], computed[1], computed[2], computed[3], computed[4], computed[5]);
    }

    std::string modelFile;
    std::unique_ptr<Model> model;
    float computed[6] = {};
    int32_t bounds[6] = {};
};

TEST_F(ExtraDataCacheTest, AModelWithoutVerticesCachesSaturatedBounds) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct Case {
        const char* description;
        std::vector<int32_t> bounds;
    } cases[] = {
        {"node root\n", {kMax, kMin, kMax, kMin, kMax, kMin}},
        {"node root\nnode empty parent root\nkey 0 5 5 5 0 0 0 1 1\n", {kMax, kMin, kMax, kMin, kMax, kMin}},
        {"node root\nnode hull parent root mesh 0\nbox 1.5 0 -0.25 2 4 6 0xFFFFFFFF\n", {0, 2, -2, 2, -3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::filesystem::remove("ExtraData.dat");
        zk3::File file;
        std::string error;
        ASSERT_TRUE(zk3::ParseDescription(c.description, file, error)) << error;
        ASSERT_TRUE(zk3::WriteFile(file, "bounded.zk3"));
        WriteText("defs.ini", "[Bounded Thing]\r\nname=Hull\r\nmodelFile=bounded.zk3\r\n");
        for (int run = 0; run < 2; ++run) { // computed, then read from the file
            SCOPED_TRACE(run);
            TypeDatabase database;
            database.RegisterKind("Bounded Thing", BoundedThing::Create);
            database.LoadAll();
            auto* thing = dynamic_cast<const BoundedThing*>(database.Find("Hull", "Bounded Thing", false));
            ASSERT_NE(thing, nullptr);
            EXPECT_EQ(thing->model != nullptr, run == 0);
            EXPECT_EQ(std::vector<int32_t>(thing->bounds, thing->bounds + 6), c.bounds);
        }
    }
    EXPECT_TRUE(folder.ErrorLines().empty());
}

TEST_F(ExtraDataCacheTest, FoldersAndMissingFilesStampAsZeros) {
    {
        TypeDatabase database;
        database.OpenCache("d.dat");
        database.StampFile("");
        database.StampFile(".");
        database.StampFile("gone.zk3");
        database.SaveCache();
    }
    const std::string zeros(12, '\0');
    EXPECT_EQ(ReadText("d.dat"), std::string(1, '\0') + zeros + std::string(".\0", 2) + zeros +
                                     std::string("gone.zk3\0", 9) + zeros);
}

TEST_F(ExtraDataCacheTest, UnopenableCacheIsFatal) {
    std::filesystem::create_directory("ExtraData.dat");
    TypeDatabase database;
    try {
        database.OpenCache("ExtraData.dat");
        FAIL() << "a cache that cannot be opened must be fatal";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "Can't open file 'ExtraData.dat'");
    }
}

} // namespace
