// The ini reader: parsing (comments, line ends, odd lines), getters and the exact lines of error.ini.
#include "engine/defs/IniFile.h"

#include "platform/math/MathTypes.h"
#include "platform/system/ShellOpen.h"
#include "tests/support/files/DataTestFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// "[name]key=value;key=value;" per category, categories separated by a space.
std::string Describe(const std::string& text) {
    IniFile ini("t.ini", text);
    std::string out;
    for (const IniCategory& category : ini.GetCategories()) {
        if (!out.empty())
            out += ' ';
        out += '[' + std::string(category.name) + ']';
        for (const IniEntry& entry : category.entries)
            out += std::string(entry.key) + '=' + entry.value + ';';
    }
    return out;
}

struct GetterCase;

class IniFileTest : public ::testing::Test {
protected:
    // Each case in a fresh report: the value read as "[C]" "k=value", its outputs and its error lines.
    template <size_t N> void RunGetterCases(const GetterCase (&cases)[N]);

    DataTestFolder folder;
};

TEST_F(IniFileTest, ParsesCategoriesEntriesAndComments) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain CRLF", "[Boat]\r\nname = Frigate\r\nspeed=10\r\n", "[Boat]name=Frigate;speed=10;"},
        {"plain LF", "[Boat]\nname = Frigate\nspeed=10\n", "[Boat]name=Frigate;speed=10;"},
        {"mixed line ends", "[A]\r\na=1\nb=2\r\n[B]\nc=3", "[A]a=1;b=2; [B]c=3;"},
        {"line comment CRLF", "[A]\r\n// x=1\r\na=2 // two\r\nb=3\r\n", "[A]a=2;b=3;"},
        {"line comment LF ends at the line", "[A]\n// x=1\na=2 // two\nb=3\n", "[A]a=2;b=3;"},
        {"block comment at the end of a value", "[A]\r\na = 5 /* old */\r\n", "[A]a=5;"},
        {"block comment inside a value", "[A]\r\na = x/*y*/z\r\n", "[A]a=x     z;"},
        {"block comment spans lines and joins them", "[A]\r\na=1 /* b=2\r\n c */ d=3\r\ne=4\r\n",
         "[A]a=1" + std::string(15, ' ') + "d=3;e=4;"},
        {"opening mark inside a block comment", "[A]\r\na=1/* /* */2\r\n", "[A]a=1        2;"},
        {"slash star slash opens and closes", "[A]\r\na=1/*/2\r\n", "[A]a=1   2;"},
        {"lone closing mark is blanked", "[A]\r\na=1*/2\r\n", "[A]a=1  2;"},
        {"unclosed block comment runs to the end", "[A]\r\na=1\r\n/* b=2\r\nc=3", "[A]a=1;"},
        {"no category drops entries", "a=1\r\nb=2\r\n", ""},
        {"name is not trimmed", "[ Airplane ]\r\nx=1\r\n", "[ Airplane ]x=1;"},
        {"bracket before equals is a category", "[A]\r\na[1]=2\r\n", "[A] [1]"},
        {"text around brackets ignored", "junk [Gun] more\r\nk=v\r\n", "[Gun]k=v;"},
        {"category without closing bracket", "[Gun\r\nk=v\r\n", "[Gun]k=v;"},
        {"tab and spaces trimmed", "[A]\r\n\tkey \t= \tvalue   \r\n", "[A]key=value;"},
        {"empty value", "[A]\r\nkey=\r\n", "[A]key=;"},
        {"later equals stay in the value", "[A]\r\na=b=c\r\n", "[A]a=b=c;"},
        {"value runs to the end", "[A]\r\na=last", "[A]a=last;"},
        {"category runs to the end", "[A]\r\n[Last", "[A] [Last]"},
        {"plain text lines ignored", "[A]\r\nhello there\r\na=1\r\n\r\n", "[A]a=1;"},
        {"control and high bytes are spaces", std::string("[A]\r\na=x\x01y\xe9z\r\nb\0=1\r\n", 20),
         "[A]a=x y z;b=1;"},
        {"repeated categories kept apart", "[A]\r\na=1\r\n[a]\r\na=2\r\n", "[A]a=1; [a]a=2;"},
        {"plain CR", "[A]\ra=1\rb=2\r", "[A]a=1;b=2;"},
        {"CR alone after a category without its bracket", "[A\ra=1\r[B]\rb=2", "[A]a=1; [B]b=2;"},
        {"line ends mixed", "[A]\r\na=1\rb=2\nc=3\r\n\r\rd=4\n\n", "[A]a=1;b=2;c=3;d=4;"},
        {"line comment ends at a lone CR", "[A]\r// x=1\ra=2 // two\rb=3", "[A]a=2;b=3;"},
        {"CR alone ends a dropped line", "a=0\r[A]\ra=1", "[A]a=1;"},
        {"UTF-8 mark before the first category", "\xEF\xBB\xBF[A]\r\na=1\r\n", "[A]a=1;"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.text), c.expected) << c.what;
    EXPECT_TRUE(folder.ErrorLines().empty());
}

// One getter call on the value of key "k" in category "[C]" of file "t.ini".
struct GetterCase {
    const char* value;
    std::function<std::string(IniFile&)> read;
    std::string expected;
    Lines errors;
};

template <size_t N> void IniFileTest::RunGetterCases(const GetterCase (&cases)[N]) {
    for (const GetterCase& c : cases) {
        OpenIniErrorLog();
        {
            IniFile ini("t.ini", std::string("[C]\r\nk=") + c.value + "\r\n");
            ini.FindCategory("C");
            EXPECT_EQ(c.read(ini), c.expected) << c.value;
        }
        EXPECT_EQ(folder.ErrorLines(), c.errors) << c.value;
    }
}

std::string F(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Each getter on key "k", its outputs preset to a mark, written back as text.
std::string ReadInt(IniFile& ini) {
    int v = 77;
    ini.GetInt("k", v);
    return std::to_string(v);
}

std::string ReadFloat(IniFile& ini) {
    float v = 77;
    ini.GetFloat("k", v);
    return F(v);
}

std::string ReadBool(IniFile& ini) {
    bool v = true;
    ini.GetBool("k", v);
    return std::string(v ? "true" : "false");
}

std::string ReadVector(IniFile& ini) {
    platform::Vec3 v(7, 7, 7);
    ini.GetVector("k", v);
    return F(v.x) + "," + F(v.y) + "," + F(v.z);
}

std::string ReadPair(IniFile& ini) {
    FloatRange r{7, 7};
    ini.GetRange("k", r);
    return F(r.min) + "," + F(r.max);
}

std::string ReadMinMax(IniFile& ini) {
    float lo = 7, hi = 7;
    ini.GetMinMax("k", lo, hi);
    return F(lo) + "," + F(hi);
}

std::string ReadIntString(IniFile& ini) {
    int n = 7;
    const char* s = "old";
    ini.GetIntString("k", n, s);
    return std::to_string(n) + "|" + (s ? s : "null");
}

std::string ReadFloatString(IniFile& ini) {
    float n = 7;
    const char* s = "old";
    ini.GetFloatString("k", n, s);
    return F(n) + "|" + (s ? s : "null");
}

std::string ReadIntIntString(IniFile& ini) {
    int a = 7, b = 7;
    const char* s = "old";
    ini.GetIntIntString("k", a, b, s);
    return std::to_string(a) + "," + std::to_string(b) + "|" + (s ? s : "null");
}

std::string ReadCopy(IniFile& ini) {
    std::string s = "old";
    ini.GetStringCopy("k", s);
    return s;
}

TEST_F(IniFileTest, TypedGettersValuesAndErrorTexts) {
    const GetterCase cases[] = {
        {"12", ReadInt, "12", {}},
        {"-4", ReadInt, "-4", {}},
        {"+9", ReadInt, "9", {}},
        {"12abc", ReadInt, "0", {"k = 12abc, integer expected, see t.ini"}},
        {"abc", ReadInt, "0", {"k = abc, integer expected, see t.ini"}},
        {"", ReadInt, "0", {"k = , integer expected, see t.ini"}},
        {".5", ReadInt, "0", {"k = .5, integer expected, see t.ini"}},
        {".5", ReadFloat, "0.5", {}},
        {"-2.25", ReadFloat, "-2.25", {}},
        {"x1", ReadFloat, "0", {"k = x1, float expected, see t.ini"}},
        {"TRUE", ReadBool, "true", {}},
        {"False", ReadBool, "false", {}},
        {"yes", ReadBool, "false", {"k = yes, expected true/false, see t.ini"}},
        {"1 2 3", ReadVector, "1,2,3", {}},
        {"1, 2, 3", ReadVector, "1,2,3", {}},
        {"(1,2,3)", ReadVector, "1,2,3", {}},
        {"[1, 2, 3]", ReadVector, "1,2,3", {}},
        {"+1 -2 .5", ReadVector, "1,-2,0.5", {}},
        {"1e5, 2, 3", ReadVector, "100000,2,3", {}},
        {"1, 2", ReadVector, "1,2,0", {"failed to get Vector element, see entry k, in file t.ini"}},
        {"none", ReadVector, "0,0,0", {"failed to get Vector element, see entry k, in file t.ini"}},
        {"0.5, 1.5", ReadPair, "0.5,1.5", {}},
        {"5", ReadPair, "5,0", {"k = 5, expected [integer, integer], see t.ini"}},
        {"3, Bomb", ReadIntString, "3|Bomb", {}},
        {"3 ,  a, b", ReadIntString, "3|a, b", {}},
        {"3", ReadIntString, "3|null", {"k = 3, expected [integer, string], see t.ini"}},
        {"Bomb", ReadIntString, "0|null", {"k = Bomb, expected [integer, string], see t.ini"}},
        {"2.5 x", ReadFloatString, "2.5|x", {}},
        {"2.5,", ReadFloatString, "2.5|null", {"k = 2.5,, expected [float, string], see t.ini"}},
        {"1 2 three", ReadIntIntString, "1,2|three", {}},
        {"1 x", ReadIntIntString, "1,0|null", {"k = 1 x, expected [integer, integer, string], see t.ini"}},
        {"any text, here", ReadCopy, "any text, here", {}},
    };
    RunGetterCases(cases);
}

// A number is wholly one of its getter's type, finite and within range; anything else is the getter's
// data error and reads 0 (a list's parts before it keep what they read, the ones after it stay cleared).
TEST_F(IniFileTest, MalformedNumbersAreDataErrorsAndReadZero) {
    const std::string intError = "integer expected, see t.ini";
    const std::string floatError = "float expected, see t.ini";
    const std::string vectorError = "failed to get Vector element, see entry k, in file t.ini";
    const GetterCase cases[] = {
        {"24O", ReadInt, "0", {"k = 24O, " + intError}},
        {"2147483647", ReadInt, "2147483647", {}},
        {"-2147483648", ReadInt, "-2147483648", {}},
        {"2147483648", ReadInt, "0", {"k = 2147483648, " + intError}},
        {"-2147483649", ReadInt, "0", {"k = -2147483649, " + intError}},
        {"99999999999999999999", ReadInt, "0", {"k = 99999999999999999999, " + intError}},
        {"1.5", ReadInt, "0", {"k = 1.5, " + intError}},
        {"1e3", ReadInt, "0", {"k = 1e3, " + intError}},
        {"0x10", ReadInt, "0", {"k = 0x10, " + intError}},
        {"- 4", ReadInt, "0", {"k = - 4, " + intError}},
        {"+", ReadInt, "0", {"k = +, " + intError}},
        {"--1", ReadInt, "0", {"k = --1, " + intError}},
        {"1 2", ReadInt, "0", {"k = 1 2, " + intError}},
        {"5.", ReadFloat, "5", {}},
        {"-.25", ReadFloat, "-0.25", {}},
        {"+1e5", ReadFloat, "100000", {}},
        {"2.5E-1", ReadFloat, "0.25", {}},
        {"3.4e38", ReadFloat, "3.4e+38", {}},
        {"24O", ReadFloat, "0", {"k = 24O, " + floatError}},
        {"1.5f", ReadFloat, "0", {"k = 1.5f, " + floatError}},
        {"1e999", ReadFloat, "0", {"k = 1e999, " + floatError}},
        {"3.5e38", ReadFloat, "0", {"k = 3.5e38, " + floatError}},
        {"-1e39", ReadFloat, "0", {"k = -1e39, " + floatError}},
        {"-nan", ReadFloat, "0", {"k = -nan, " + floatError}},
        {"nan", ReadFloat, "0", {"k = nan, " + floatError}},
        {"inf", ReadFloat, "0", {"k = inf, " + floatError}},
        {"-infinity", ReadFloat, "0", {"k = -infinity, " + floatError}},
        {"0x1p3", ReadFloat, "0", {"k = 0x1p3, " + floatError}},
        {"1e", ReadFloat, "0", {"k = 1e, " + floatError}},
        {".", ReadFloat, "0", {"k = ., " + floatError}},
        {"1..2", ReadFloat, "0", {"k = 1..2, " + floatError}},
        {"1.2.3", ReadFloat, "0", {"k = 1.2.3, " + floatError}},
        {"1, 2x, 3", ReadVector, "1,0,0", {vectorError}},
        {"1, 2, 3x", ReadVector, "1,2,0", {vectorError}},
        {"1, 2, 3, 4", ReadVector, "1,2,3", {vectorError}},
        {"1, nan, 3", ReadVector, "1,0,0", {vectorError}},
        {"1e999 0 0", ReadVector, "0,0,0", {vectorError}},
        {"((1, 2, 3))", ReadVector, "1,2,3", {}},
        {"(1, 2, 3).", ReadVector, "1,2,3", {vectorError}},
        {"1-2, 3", ReadPair, "0,0", {"k = 1-2, 3, expected [integer, integer], see t.ini"}},
        {"0.5, -inf", ReadPair, "0.5,0", {"k = 0.5, -inf, expected [integer, integer], see t.ini"}},
        {"[2, 3] 4", ReadPair, "2,3", {"k = [2, 3] 4, expected [integer, integer], see t.ini"}},
        {"1e999, 2", ReadMinMax, "0,0", {"k = 1e999, 2, expected [integer, integer], see t.ini"}},
        {"4, 5O", ReadMinMax, "4,0", {"k = 4, 5O, expected [integer, integer], see t.ini"}},
        {"24O, Bomber", ReadIntString, "0|null", {"k = 24O, Bomber, expected [integer, string], see t.ini"}},
        {"3Bomb", ReadIntString, "0|null", {"k = 3Bomb, expected [integer, string], see t.ini"}},
        {"2.5, Bomb", ReadIntString, "0|null", {"k = 2.5, Bomb, expected [integer, string], see t.ini"}},
        {"4294967299, Bomb",
         ReadIntString,
         "0|null",
         {"k = 4294967299, Bomb, expected [integer, string], see t.ini"}},
        {"12, 24O", ReadIntString, "12|24O", {}},
        {"nan x", ReadFloatString, "0|null", {"k = nan x, expected [float, string], see t.ini"}},
        {"1e40 x", ReadFloatString, "0|null", {"k = 1e40 x, expected [float, string], see t.ini"}},
        {"100000, 0, Bomber", ReadIntIntString, "100000,0|Bomber", {}},
        {"1, 0.5, Bomber",
         ReadIntIntString,
         "1,0|null",
         {"k = 1, 0.5, Bomber, expected [integer, integer, string], see t.ini"}},
        {"24O, 0, Bomber",
         ReadIntIntString,
         "0,0|null",
         {"k = 24O, 0, Bomber, expected [integer, integer, string], see t.ini"}},
    };
    RunGetterCases(cases);
}

TEST_F(IniFileTest, MissingKeysLeaveOutputsAndListGettersClearThem) {
    {
        IniFile ini("t.ini", "[C]\r\nother=1\r\n");
        ini.FindCategory("C");
        int i = 5;
        float f = 6;
        bool b = true;
        const char* s = "keep";
        std::string copy = "keep";
        EXPECT_FALSE(ini.GetInt("a", i));
        EXPECT_FALSE(ini.GetFloat("b", f));
        EXPECT_FALSE(ini.GetBool("c", b));
        EXPECT_FALSE(ini.GetString("d", s));
        EXPECT_FALSE(ini.GetStringCopy("e", copy));
        EXPECT_EQ(i, 5);
        EXPECT_EQ(f, 6);
        EXPECT_TRUE(b);
        EXPECT_STREQ(s, "keep");
        EXPECT_EQ(copy, "keep");
        platform::Vec3 v(1, 1, 1);
        float lo = 1, hi = 1;
        EXPECT_FALSE(ini.GetVector("g", v));
        EXPECT_FALSE(ini.GetMinMax("h", lo, hi));
        EXPECT_EQ(v.x + v.y + v.z + lo + hi, 0);
        ini.GetInt("other", i);
    }
    EXPECT_EQ(folder.ErrorLines(), (Lines{
                                       "entry \"a\" not found, see C : t.ini",
                                       "entry \"b\" not found, see C : t.ini",
                                       "entry \"c\" not found, see C : t.ini",
                                       "entry \"d\" not found, see C : t.ini",
                                       "entry \"e\" not found, see C : t.ini",
                                       "entry \"g\" not found, see C : t.ini",
                                       "entry \"h\" not found, see C : t.ini",
                                   }));
}

TEST_F(IniFileTest, RepeatedKeysReadInFileOrder) {
    {
        IniFile ini("t.ini", "[C]\r\ngun=A\r\nGUN=B\r\nx=1\r\n");
        ini.FindCategory("c");
        EXPECT_EQ(ini.CountEntries("gun"), 2);
        EXPECT_TRUE(ini.IsListValue("x") == false);
        std::vector<std::string> guns;
        while (ini.HasEntry("gun")) {
            const char* s = nullptr;
            ini.GetString("gun", s);
            guns.push_back(s);
        }
        EXPECT_EQ(guns, (std::vector<std::string>{"A", "B"}));
        EXPECT_TRUE(ini.IsEntryUsed("gun"));
        EXPECT_FALSE(ini.IsEntryUsed("x"));
        const char* third = "none";
        EXPECT_FALSE(ini.GetString("gun", third));
        EXPECT_STREQ(third, "none");
        ini.ResetEntriesUsed();
        EXPECT_TRUE(ini.HasEntry("gun"));
        ini.GetString("gun", third);
        EXPECT_STREQ(third, "A");
        int x;
        ini.GetInt("x", x);
        ini.GetString("gun", third);
    }
    EXPECT_EQ(folder.ErrorLines(), Lines{"entry \"gun\" not found, see C : t.ini"});
}

TEST_F(IniFileTest, UnusedEntriesOfVisitedCategoriesOnly) {
    {
        IniFile ini("defs.ini", "[Seen]\r\na=1\r\nb=2\r\nc=3\r\n[Unseen]\r\nd=4\r\n[Marked]\r\ne=5\r\n"
                                "[Selected]\r\nf=6\r\n");
        ini.FindCategory("Seen");
        int v;
        ini.GetInt("b", v);
        ini.SelectCategory(2);
        ini.MarkCategoryVisited();
        ini.SelectCategory(3);
        ini.GetInt("f", v);
        ini.SelectCategory(3);
        EXPECT_TRUE(folder.ErrorLines().empty());
    }
    EXPECT_EQ(folder.ErrorLines(), (Lines{
                                       "entry a=1 is not used by Seen, see defs.ini",
                                       "entry c=3 is not used by Seen, see defs.ini",
                                       "entry e=5 is not used by Marked, see defs.ini",
                                   }));
}

TEST_F(IniFileTest, CategoryLookups) {
    {
        IniFile ini("t.ini", "[Mission]\r\n[Mission Wave]\r\n[mission wave]\r\n[Other]\r\n");
        EXPECT_EQ(ini.GetCategoryCount(), 4);
        EXPECT_STREQ(ini.GetCategoryName(), "Other");
        EXPECT_TRUE(ini.FindCategory("MISSION"));
        EXPECT_TRUE(ini.HasCategory("Mission Wave", true));
        EXPECT_FALSE(ini.HasCategory("Other", true));
        int waves = 0;
        while (ini.HasCategory("Mission Wave", true)) {
            ini.FindCategory("Mission Wave");
            ++waves;
        }
        EXPECT_EQ(waves, 2);
        EXPECT_STREQ(ini.GetCategoryName(), "mission wave");
        EXPECT_FALSE(ini.HasCategory("Mission Wave"));
        EXPECT_TRUE(ini.HasCategory("other"));
        EXPECT_FALSE(ini.FindCategory("Mission Wave"));
        EXPECT_EQ(ini.GetCategoryName(), nullptr);
        EXPECT_FALSE(ini.HasCategory("Other", true));
        ini.SelectCategory(9);
        ini.SelectCategory(-1);
        EXPECT_EQ(ini.GetCategoryName(), nullptr);
    }
    EXPECT_EQ(folder.ErrorLines(), (Lines{
                                       "could not find category Mission Wave, see file t.ini",
                                       "category not found, see t.ini",
                                       "category not found, see t.ini",
                                   }));
}

TEST_F(IniFileTest, Utf16TextIsADataErrorWithItsOwnText) {
    // "[A]\r\na=1" as Windows' editor saves it, little-endian and big-endian, read from a file.
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    for (char c : std::string("[A]\r\na=1\r\n")) {
        little += std::string{c, '\0'};
        big += std::string{'\0', c};
    }
    for (const std::string& text : {little, big}) {
        OpenIniErrorLog();
        WriteText("Viewer.ini", text);
        {
            IniFile ini("Viewer.ini");
            EXPECT_TRUE(ini.IsUtf16());
            EXPECT_EQ(ini.GetCategoryCount(), 0);
            EXPECT_FALSE(ini.HasCategory("A"));
            int v = 5;
            EXPECT_FALSE(ini.GetInt("a", v));
            EXPECT_EQ(v, 5);
        }
        EXPECT_EQ(folder.ErrorLines(), Lines{"Viewer.ini is UTF-16 text, save it as ANSI or UTF-8"});
    }
    OpenIniErrorLog();
    IniFile plain("t.ini", "\xFF[A]\r\na=1\r\n");
    EXPECT_FALSE(plain.IsUtf16()) << "a single high byte is only a space";
    EXPECT_EQ(plain.GetCategoryCount(), 1);
}

TEST_F(IniFileTest, MissingCategoryIsOneLineNotOnePerKey) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"file without categories", "a=1\r\nb=2\r\n"},
        {"other category only", "[Boat]\r\na=1\r\n"},
    };
    for (const Case& c : cases) {
        OpenIniErrorLog();
        {
            IniFile ini("t.ini", c.text);
            EXPECT_FALSE(ini.FindCategory("Gun"));
            int v = 3;
            const char* s = "keep";
            EXPECT_FALSE(ini.GetInt("a", v));
            EXPECT_FALSE(ini.GetString("b", s));
            EXPECT_FALSE(ini.HasEntry("a"));
            EXPECT_FALSE(ini.IsListValue("a"));
            EXPECT_EQ(v, 3);
            EXPECT_STREQ(s, "keep");
        }
        EXPECT_EQ(folder.ErrorLines(), Lines{"could not find category Gun, see file t.ini"}) << c.what;
    }
}

TEST_F(IniFileTest, PositionQueriesFollowTheLastReadEntry) {
    IniFile ini("t.ini",
                "[Long]\r\nrange=1\r\nsound=a\r\nsound=b\r\nrange=2\r\nsound=c\r\n[Short]\r\nx=1\r\n");
    ini.FindCategory("Long");
    // Before the first read, the next entry is the first one.
    EXPECT_TRUE(ini.HasEntry("range", true));
    EXPECT_FALSE(ini.HasEntry("sound", true));
    EXPECT_FALSE(ini.HasEntryBefore("sound", "range"));
    float r;
    ini.GetFloat("range", r);
    std::vector<std::string> firstRange;
    while (ini.HasEntryBefore("sound", "range")) {
        const char* s;
        ini.GetString("sound", s);
        firstRange.push_back(s);
    }
    EXPECT_EQ(firstRange, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ini.HasEntry("range", true));
    ini.GetFloat("range", r);
    EXPECT_EQ(r, 2);
    const char* s;
    ini.GetString("sound", s);
    EXPECT_FALSE(ini.HasEntry("sound", true));
    EXPECT_FALSE(ini.HasEntryBefore("sound", "range"));
    // The last read index (4) is past the end of the one-entry category now current.
    ini.FindCategory("Short");
    EXPECT_FALSE(ini.HasEntry("x", true));
    EXPECT_FALSE(ini.HasEntryBefore("x", "y"));
    int x;
    ini.GetInt("x", x);
    EXPECT_TRUE(folder.ErrorLines().empty());
}

TEST_F(IniFileTest, ReadsFilesAndBoundsTheirPath) {
    WriteText("Boats.ini", "[Boat]\nname=Frigate\n");
    {
        IniFile ini("boats.INI");
        ini.FindCategory("Boat");
        const char* name = nullptr;
        ini.GetString("name", name);
        EXPECT_STREQ(name, "Frigate");
    }
    try {
        IniFile missing("Missing.ini");
        FAIL() << "a missing file must be fatal";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "Can't open ini file 'Missing.ini'");
    }
    std::string longPath(400, 'p');
    {
        IniFile ini(longPath.c_str(), "[C]\r\n");
        EXPECT_EQ(std::string(ini.GetPath()), std::string(259, 'p'));
        ini.FindCategory("D");
    }
    EXPECT_EQ(folder.ErrorLines(), Lines{"could not find category D, see file " + std::string(259, 'p')});
}

TEST_F(IniFileTest, ErrorLinesAreCutAndTheLogIsEmptiedOnOpen) {
    IniCheck(true, "never %s", "written");
    EXPECT_FALSE(IniErrorsLogged());
    IniCheck(false, "%s", std::string(600, 'x').c_str());
    EXPECT_TRUE(IniErrorsLogged());
    EXPECT_EQ(folder.ErrorLines(), Lines{std::string(510, 'x')});
    OpenIniErrorLog();
    EXPECT_FALSE(IniErrorsLogged());
    EXPECT_EQ(ReadText("error.ini"), "");
}

TEST_F(IniFileTest, CheckIniErrorsShowsTheReportAndStops) {
    CheckIniErrors();
    EXPECT_TRUE(platform::GetRecordedShellOpens().empty());
    IniCheck(false, "bad %d", 1);
    try {
        CheckIniErrors();
        FAIL() << "data errors must stop the program";
    } catch (const FatalErrorThrown& e) {
        EXPECT_STREQ(e.what(), "INI File Errors, see error.ini");
    }
    EXPECT_EQ(platform::GetRecordedShellOpens(), std::vector<std::string>{"error.ini"});
    EXPECT_EQ(folder.ErrorLines(), Lines{"bad 1"});
}

} // namespace
