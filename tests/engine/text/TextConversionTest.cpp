// Narrow and wide text conversion: code page, cutting to the field, terminators and null arguments.
#include "engine/text/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextConversion, RoundTripThroughTheCodePage) {
    const char text[] = "Gr\xfc\xdf Gott \x80 5";
    WideChar wide[32];
    ASSERT_TRUE(AnsiToWideChecked(wide, text, 32));
    EXPECT_EQ(wide[2], u'\u00fc');
    EXPECT_EQ(wide[10], u'\u20ac');
    char back[32];
    ASSERT_TRUE(WideToAnsiChecked(back, wide, 32));
    EXPECT_EQ(std::string(back), std::string(text));
}

TEST(TextConversion, CutsToTheFieldAndTerminates) {
    struct Case {
        int n;
        std::u16string expected;
        bool whole;
    } cases[] = {{-1, u"Player", true}, {7, u"Player", true}, {4, u"Pla", false}, {1, u"", false}};
    for (const Case& c : cases) {
        WideChar wide[16];
        for (WideChar& w : wide) {
            w = u'#';
        }
        EXPECT_EQ(AnsiToWideChecked(wide, "Player", c.n), c.whole) << c.n;
        EXPECT_EQ(std::u16string(wide), c.expected) << c.n;
        if (c.n > 0) {
            EXPECT_EQ(wide[c.n - 1], 0) << c.n;
        }
    }
}

TEST(TextConversion, ZeroSizeOrNullWritesNothing) {
    WideChar guard[3] = {u'a', u'b', u'c'};
    AnsiToWide(guard + 1, "xyz", 0);
    EXPECT_EQ(guard[0], u'a');
    EXPECT_EQ(guard[1], u'b');
    EXPECT_FALSE(AnsiToWideChecked(guard + 1, "xyz", 0));
    EXPECT_FALSE(AnsiToWideChecked(guard + 1, "xyz", -5));
    EXPECT_EQ(guard[0], u'a');
    char narrow[3] = {'a', 'b', 'c'};
    WideToAnsi(narrow + 1, u"xyz", 0);
    EXPECT_EQ(narrow[0], 'a');
    EXPECT_EQ(narrow[1], 'b');
    AnsiToWide(nullptr, "xyz", 4);
    WideToAnsi(narrow, nullptr, 3);
    EXPECT_EQ(narrow[0], 'a');
}

TEST(TextConversion, UnmappableWideCharactersBecomeQuestionMarks) {
    char text[8];
    EXPECT_FALSE(WideToAnsiChecked(text, u"a\u0416b", 8));
    EXPECT_EQ(std::string(text), "a?b");
}
