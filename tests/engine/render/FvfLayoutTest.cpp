// Vertex layouts computed from vertex-format words.
#include "engine/render/FvfLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(FvfLayoutTest, OffsetsAndStrides) {
    struct Case {
        const char* what;
        uint32_t format;
        int normal, colour, specular, sets, stride;
        std::vector<int> offsets, floats;
    } cases[] = {
        {"drawn model vertex", kModelVertexFormat, 12, 24, -1, 3, 56, {28, 36, 44}, {2, 2, 3}},
        {"collision vertex", kCollisionVertexFormat, -1, -1, -1, 0, 12, {}, {}},
        {"colour and one set", kFvfPosition | kFvfDiffuse | FvfTexCount(1), -1, 12, -1, 1, 24, {16}, {2}},
        {"specular without colour",
         kFvfPosition | kFvfSpecular | FvfTexCount(2) | FvfTexSize(0, 2) | FvfTexSize(1, 3),
         -1,
         -1,
         12,
         2,
         36,
         {16, 32},
         {4, 1}},
        {"normal and specular",
         kFvfPosition | kFvfNormal | kFvfDiffuse | kFvfSpecular,
         12,
         24,
         28,
         0,
         32,
         {},
         {}},
        {"set count above eight",
         kFvfPosition | (15u << kFvfTexCountShift),
         -1,
         -1,
         -1,
         8,
         76,
         {12, 20, 28, 36, 44, 52, 60, 68},
         {2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VertexLayout l = FvfLayout(c.format);
        EXPECT_EQ(l.normalOffset, c.normal);
        EXPECT_EQ(l.colorOffset, c.colour);
        EXPECT_EQ(l.specularOffset, c.specular);
        ASSERT_EQ(l.texSetCount, c.sets);
        EXPECT_EQ(l.stride, c.stride);
        for (int i = 0; i < c.sets; ++i) {
            EXPECT_EQ(l.texOffset[i], c.offsets[i]) << i;
            EXPECT_EQ(l.texFloats[i], c.floats[i]) << i;
        }
    }
}

} // namespace
