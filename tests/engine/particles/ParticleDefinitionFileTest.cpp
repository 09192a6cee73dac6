// Curves and the particle definition file: evaluation, a written file read back, malformed files.
#include "engine/particles/ParticleDefinitionFile.h"

#include "platform/ByteReader.h"
#include "tools/make_particles/ParticleFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace particles;

TEST(KeyframeCurve, EvaluationTable) {
    KeyframeCurve eased, linear, three, single;
    eased.SetKeys({{0, 0}, {1, 10}}, false);
    linear.SetKeys({{0, 0}, {1, 10}}, true);
    three.SetKeys({{0, 0}, {0.5f, 10}, {1, 0}}, true);
    single.SetKeys({{0.3f, 4}}, true);
    struct Case {
        const KeyframeCurve* curve;
        float t, expected;
    } cases[] = {
        {&eased, 0.5f, 5.0f},    {&eased, 0.25f, 1.4644661f}, {&linear, 0.25f, 2.5f},
        {&eased, 2.0f, 20.0f},   {&linear, 2.0f, 20.0f},      {&linear, -1.0f, -10.0f},
        {&eased, -1.0f, -10.0f}, {&three, 0.75f, 5.0f},       {&three, 0.5f, 10.0f},
        {&three, 1.5f, -10.0f},  {&three, 0.500001f, 10.0f},  {&single, 99.0f, 4.0f},
        {&linear, 1.0f, 10.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-4f) << c.t;
    }
    KeyframeCurve fresh;
    EXPECT_EQ(fresh.Evaluate(0.7f), 0.0f);
    KeyframeCurve sameTimes;
    sameTimes.SetKeys({{0.5f, 1}, {0.5f, 3}}, true);
    EXPECT_EQ(sameTimes.Evaluate(0.2f), 1.0f);
}

TEST(ParticleDefinitionFile, WrittenFileReadsBack) {
    DefinitionSpec smoke{"Smoke", "Particles\\Puff.tga", "", 0.5f, 3.0f, false, 4, {}};
    smoke.Set(kRate, Constant(12)).Set(kSize, Ramp(10, 50, false)).Set(kAlign, Constant(1));
    DefinitionSpec fire{"Fire", "Particles\\Glow.tga", "*exhaust", 0, 0, true, 64, {}};
    fire.Set(kLife, CurveSpec{true, {{0, 1}, {0.5f, 2}, {1, 4}}});
    std::vector<uint8_t> bytes = WriteParticleFile({smoke, fire});
    ParticleFileResult r = ReadParticleDefinitions(bytes.data(), bytes.size(), "particle.dat");
    ASSERT_TRUE(r.complete) << r.error;
    ASSERT_EQ(r.definitions.size(), 2u);
    const ParticleSystemDef& a = *r.definitions[0];
    EXPECT_EQ(a.name, "Smoke");
    EXPECT_EQ(a.textureName, "Particles\\Puff.tga");
    EXPECT_EQ(a.nodeName, "");
    EXPECT_EQ(a.startDelay, 0.5f);
    EXPECT_EQ(a.emitterLife, 3.0f);
    EXPECT_EQ(a.additive, 0);
    EXPECT_EQ(a.frameCount, 4);
    EXPECT_EQ(a.curves[kCurveRate].Evaluate(0.3f), 12.0f);
    EXPECT_NEAR(a.curves[kCurveSize].Evaluate(0.5f), 30.0f, 1e-4f);
    EXPECT_FALSE(a.curves[kCurveSize].IsLinear());
    EXPECT_EQ(a.curves[kCurveAlign].Evaluate(0), 1.0f);
    const ParticleSystemDef& b = *r.definitions[1];
    EXPECT_EQ(b.nodeName, "*exhaust");
    EXPECT_EQ(b.additive, 1);
    EXPECT_EQ(b.frameCount, 64);
    EXPECT_EQ(b.curves[kCurveLife].GetKeys().size(), 3u);
    EXPECT_NEAR(b.curves[kCurveLife].Evaluate(0.75f), 3.0f, 1e-5f);
    // Curves the file leaves out are constant 0.
    EXPECT_EQ(b.curves[kCurveGravity].Evaluate(0.5f), 0.0f);
}

TEST(ParticleDefinitionFile, OldMagicHasNoFrameCount) {
    ParticleFileWriter w;
    DefinitionSpec d{"Old", "a.tga", "", 0, 1, false, 16, {}};
    d.Set(kRate, Constant(3));
    w.PutHeader(ParticleFileWriter::kMagic, 1);
    w.PutDefinition(d, false);
    ParticleFileResult r = ReadParticleDefinitions(w.Bytes().data(), w.Bytes().size(), "particle.dat");
    ASSERT_TRUE(r.complete) << r.error;
    EXPECT_EQ(r.definitions[0]->frameCount, 1);
    EXPECT_EQ(r.definitions[0]->curves[kCurveRate].Evaluate(0), 3.0f);
}

TEST(ParticleDefinitionFile, UnknownMagicOrEmptyIsIgnored) {
    for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x23, 0x00, 0x43},
                                       std::vector<uint8_t>{1, 2, 3, 4, 1, 0, 0, 0}}) {
        ParticleFileResult r = ReadParticleDefinitions(bytes.data(), bytes.size(), "particle.dat");
        EXPECT_FALSE(r.knownMagic);
        EXPECT_TRUE(r.definitions.empty());
        EXPECT_EQ(r.error, "");
    }
}

TEST(ParticleDefinitionFile, MalformedRecordsStopTheReading) {
    DefinitionSpec good{"Good", "g.tga", "", 0, 1, false, 1, {}};
    good.Set(kRate, Constant(5));
    struct Case {
        const char* what;
        std::vector<uint8_t> badRecord; // written after one good record
        const char* message;
    };
    auto record = [](auto build) {
        ParticleFileWriter w;
        build(w);
        return w.Bytes();
    };
    DefinitionSpec tooManyCurves{"Many", "m.tga", "", 0, 1, false, 1, {}};
    tooManyCurves.Set(26, Constant(1));
    DefinitionSpec noKeys{"NoKeys", "n.tga", "", 0, 1, false, 1, {}};
    noKeys.Set(3, CurveSpec{true, {}});
    DefinitionSpec badFrames{"Frames", "f.tga", "", 0, 1, false, 8, {}};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DefinitionSpec endlessDelay{"Delay", "d.tga", "", inf, 1, false, 1, {}};
    DefinitionSpec nanLife{"Life", "d.tga", "", 0, -nan, false, 1, {}};
    DefinitionSpec nanKey{"NanKey", "k.tga", "", 0, 1, false, 1, {}};
    nanKey.Set(2, CurveSpec{true, {{0, 1}, {nan, 2}}});
    DefinitionSpec endlessValue{"Endless", "k.tga", "", 0, 1, false, 1, {}};
    endlessValue.Set(kRate, CurveSpec{false, {{0, -inf}}});
    DefinitionSpec longName{std::string(33, 'x'), "l.tga", "", 0, 1, false, 1, {}};
    DefinitionSpec longTexture{"LongTex", std::string(260, 't'), "", 0, 1, false, 1, {}};
    DefinitionSpec longNode{"LongNode", "n.tga", std::string(67, 'n'), 0, 1, false, 1, {}};
    DefinitionSpec fits{
        std::string(32, 'x'), std::string(259, 't'), std::string(66, 'n'), 0, 1, false, 1, {}};
    std::vector<uint8_t> cut = record([&](ParticleFileWriter& w) { w.PutDefinition(good, true); });
    cut.resize(cut.size() - 3);
    Case cases[] = {
        {"no marker", record([](ParticleFileWriter& w) { w.PutU32(0x12345678); }),
         "particle.dat: record 2: no record marker (0x12345678)"},
        {"more than 26 curves", record([&](ParticleFileWriter& w) { w.PutDefinition(tooManyCurves, true); }),
         "particle.dat: record 2 (\"Many\"): curve count 27 is outside 0..26"},
        {"a curve without keys", record([&](ParticleFileWriter& w) { w.PutDefinition(noKeys, true); }),
         "particle.dat: record 2 (\"NoKeys\"): curve 3: a curve has no keys"},
        {"frame count 8", record([&](ParticleFileWriter& w) { w.PutDefinition(badFrames, true); }),
         "particle.dat: record 2 (\"Frames\"): frame count 8 is not 1, 4, 16 or 64"},
        {"an endless start delay",
         record([&](ParticleFileWriter& w) { w.PutDefinition(endlessDelay, true); }),
         "particle.dat: record 2 (\"Delay\"): the start delay is not a finite number"},
        {"an emitter life of NaN", record([&](ParticleFileWriter& w) { w.PutDefinition(nanLife, true); }),
         "particle.dat: record 2 (\"Life\"): the emitter life is not a finite number"},
        {"a key time of NaN", record([&](ParticleFileWriter& w) { w.PutDefinition(nanKey, true); }),
         "particle.dat: record 2 (\"NanKey\"): curve 2: key 1 is not a finite number"},
        {"a key value of minus infinity",
         record([&](ParticleFileWriter& w) { w.PutDefinition(endlessValue, true); }),
         "particle.dat: record 2 (\"Endless\"): curve 7: key 0 is not a finite number"},
        {"name of 33", record([&](ParticleFileWriter& w) { w.PutDefinition(longName, true); }),
         "particle.dat: record 2: the name is longer than 32 characters"},
        {"texture of 260", record([&](ParticleFileWriter& w) { w.PutDefinition(longTexture, true); }),
         "particle.dat: record 2 (\"LongTex\"): the texture name is longer than 259 characters"},
        {"node of 67", record([&](ParticleFileWriter& w) { w.PutDefinition(longNode, true); }),
         "particle.dat: record 2 (\"LongNode\"): the node name is longer than 66 characters"},
        {"a huge name length", record([](ParticleFileWriter& w) {
             w.PutU32(ParticleFileWriter::kMarker);
             w.PutU32(0xFFFFFFF0u);
         }),
         "particle.dat: record 2: the name is longer than 32 characters"},
        {"a huge key count", record([](ParticleFileWriter& w) {
             w.PutU32(ParticleFileWriter::kMarker);
             w.PutText("Huge");
             w.PutText("h.tga");
             w.PutText("");
             w.PutF32(0);
             w.PutF32(1);
             w.PutU8(0);
             w.PutU32(1); // frame count
             w.PutU32(1); // one curve
             w.PutU8(1);
             w.PutU32(0x7FFFFFFF);
         }),
         "particle.dat: record 2 (\"Huge\"): curve 0: the file ends inside a curve"},
        {"the file ends in the record", cut, "particle.dat: record 2 (\"Good\"): "},
        {"the file ends before the record", {}, "particle.dat: record 2: the file ends before the record"},
    };
    for (const Case& c : cases) {
        ParticleFileWriter w;
        w.PutHeader(ParticleFileWriter::kMagicFrames, 3);
        w.PutDefinition(good, true);
        std::vector<uint8_t> bytes = w.Bytes();
        bytes.insert(bytes.end(), c.badRecord.begin(), c.badRecord.end());
        ParticleFileResult r = ReadParticleDefinitions(bytes.data(), bytes.size(), "particle.dat");
        EXPECT_FALSE(r.complete) << c.what;
        ASSERT_EQ(r.definitions.size(), 1u) << c.what;
        EXPECT_EQ(r.definitions[0]->name, "Good") << c.what;
        EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << c.what << ": " << r.error;
    }
    // Names that just fit their fields are read.
    std::vector<uint8_t> bytes = WriteParticleFile({fits});
    ParticleFileResult r = ReadParticleDefinitions(bytes.data(), bytes.size(), "particle.dat");
    ASSERT_TRUE(r.complete) << r.error;
    EXPECT_EQ(r.definitions[0]->name.size(), 32u);
    EXPECT_EQ(r.definitions[0]->textureName.size(), 259u);
    EXPECT_EQ(r.definitions[0]->nodeName.size(), 66u);
}

TEST(ParticleDefinitionFile, SampleDataSetReadsCompletely) {
    std::vector<uint8_t> bytes;
    std::string folder = KORVANE_GAME_DIR;
    FILE* f = std::fopen((folder + "/particle.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(f);
    ParticleFileResult r = ReadParticleDefinitions(bytes.data(), bytes.size(), "particle.dat");
    ASSERT_TRUE(r.complete) << r.error;
    std::vector<std::string> names;
    for (const auto& def : r.definitions) {
        names.push_back(def->name);
        std::string texture = def->textureName;
        std::replace(texture.begin(), texture.end(), '\\', '/');
        FILE* t = std::fopen((folder + "/" + texture).c_str(), "rb");
        EXPECT_NE(t, nullptr) << def->name << " names " << def->textureName;
        if (t) {
            std::fclose(t);
        }
        EXPECT_GT(def->curves[kCurveLife].Evaluate(0), 0.0f) << def->name;
        EXPECT_GT(def->curves[kCurveRate].Evaluate(0), 0.0f) << def->name;
    }
    for (const char* wanted : {"Smoke", "Fire", "Explosion", "Splash", "Spark", "Wake"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    }
}
