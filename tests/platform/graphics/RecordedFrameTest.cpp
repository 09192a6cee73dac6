// The recorded frame's file: read back whole, or refused with a reason when cut, lengthened or damaged.
#include "platform/graphics/RecordedFrame.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace platform;

namespace {

const VertexFormat kRecordedColoured{VertexPosition::Xyz, false, true, false, 0, {2, 2, 2}};
constexpr size_t kVertexBytes = 16;

class RecordedFrameFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder / "frame";
        frame.width = 640;
        frame.height = 480;
        frame.cleared = true;
        frame.clearColour = 0xFF203040;
        frame.lightEnabled = true;
        frame.light.diffuse = {0.5f, 0.25f, 1, 0};
        RecordedTexture texture;
        texture.levels.push_back({2, 2, std::vector<uint8_t>(16, 7)});
        texture.levels.push_back({1, 1, {1, 2, 3, 4}});
        frame.textures.push_back(texture);
        RecordedDraw draw;
        draw.type = PrimitiveType::TriangleList;
        draw.primitiveCount = 1;
        draw.format = kRecordedColoured;
        draw.vertices.resize(3 * kVertexBytes, 5);
        draw.indices = {0, 2, 1};
        draw.texture = 0;
        draw.renderStates = InitialRenderStates(true);
        draw.stageStates = InitialStageStates(0);
        draw.view.m[3][2] = -12;
        draw.material.power = 9;
        draw.exclusion = {80, 60, 560, 420};
        frame.draws.push_back(draw);
    }
    std::vector<char> Bytes() {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::vector<char>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    TempFolder folder;
    std::string path;
    RecordedFrame frame;
};

TEST_F(RecordedFrameFileTest, ReadsBackWhatWasSaved) {
    ASSERT_TRUE(frame.Save(path));
    RecordedFrame read;
    std::string error;
    ASSERT_TRUE(read.Load(path, &error)) << error;
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.clearColour, 0xFF203040u);
    EXPECT_TRUE(read.lightEnabled);
    EXPECT_FLOAT_EQ(read.light.diffuse.g, 0.25f);
    ASSERT_EQ(read.textures.size(), 1u);
    EXPECT_EQ(read.textures[0].levels[1].bgra, (std::vector<uint8_t>{1, 2, 3, 4}));
    ASSERT_EQ(read.draws.size(), 1u);
    const RecordedDraw& draw = read.draws[0];
    EXPECT_EQ(draw.format, kRecordedColoured);
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 2, 1}));
    EXPECT_EQ(draw.vertices, frame.draws[0].vertices);
    EXPECT_EQ(draw.renderStates, frame.draws[0].renderStates);
    EXPECT_FLOAT_EQ(draw.view.m[3][2], -12);
    EXPECT_FLOAT_EQ(draw.material.power, 9);
    EXPECT_EQ(draw.exclusion, (Rect{80, 60, 560, 420}));
}

TEST_F(RecordedFrameFileTest, RefusesDamagedFiles) {
    ASSERT_TRUE(frame.Save(path));
    const std::vector<char> good = Bytes();
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    std::vector<char> cut(good.begin(), good.end() - 3);
    std::vector<char> longer = good;
    longer.push_back(0);
    std::vector<char> tag = good;
    tag[0] = 'X';
    std::vector<Case> cases = {
        {"cut short", cut}, {"bytes after its end", longer}, {"another tag", tag}, {"empty", {}}};
    // An index beyond the draw's vertices, and a texture number beyond the textures.
    RecordedFrame bad = frame;
    bad.draws[0].indices = {0, 1, 3};
    ASSERT_TRUE(bad.Save(path));
    cases.push_back({"index beyond the vertices", Bytes()});
    bad = frame;
    bad.draws[0].texture = 1;
    ASSERT_TRUE(bad.Save(path));
    cases.push_back({"texture number", Bytes()});
    bad = frame;
    bad.draws[0].primitiveCount = 2;
    ASSERT_TRUE(bad.Save(path));
    cases.push_back({"more primitives than indices", Bytes()});
    bad = frame;
    bad.draws[0].exclusion = {600, 60, 700, 420};
    ASSERT_TRUE(bad.Save(path));
    cases.push_back({"exclusion beyond the frame", Bytes()});
    for (const Case& c : cases) {
        Write(c.bytes);
        RecordedFrame read;
        std::string error;
        EXPECT_FALSE(read.Load(path, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    RecordedFrame read;
    EXPECT_FALSE(read.Load(folder / "missing"));
}

} // namespace
