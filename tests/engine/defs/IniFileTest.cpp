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

class IniFileTest : public ::testing::Test {
protected:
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

std::string F(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

TEST_F(IniFileTest, TypedGettersValuesAndErrorTexts) {
    auto getInt = [](IniFile& ini) {
        int v = 77;
        ini.GetInt("k", v);
        return std::to_string(v);
    };
    auto getFloat = [](IniFile& ini) {
        float v = 77;
        ini.GetFloat("k", v);
        return F(v);
    };
    auto getBool = [](IniFile& ini) {
        bool v = true;
        ini.GetBool("k", v);
        return std::string(v ? "true" : "false");
    };
    auto getVector = [](IniFile& ini) {
        platform::Vec3 v(7, 7, 7);
        ini.GetVector("k", v);
        return F(v.x) + "," + F(v.y) + "," + F(v.z);
    };
    auto getPair = [](IniFile& ini) {
        FloatRange r{7, 7};
        ini.GetRange("k", r);
        return F(r.min) + "," + F(r.max);
    };
    auto getIntString = [](IniFile& ini) {
        int n = 7;
        const char* s = "old";
        ini.GetIntString("k", n, s);
        return std::to_string(n) + "|" + (s ? s : "null");
    };
    auto getFloatString = [](IniFile& ini) {
        float n = 7;
        const char* s = "old";
        ini.GetFloatString("k", n, s);
        return F(n) + "|" + (s ? s : "null");
    };
    auto getIntIntString = [](IniFile& ini) {
        int a = 7, b = 7;
        const char* s = "old";
        ini.GetIntIntString("k", a, b, s);
        return std::to_string(a) + "," + std::to_string(b) + "|" + (s ? s : "null");
    };
    auto getCopy = [](IniFile& ini) {
        std::string s = "old";
        ini.GetStringCopy("k", s);
        return s;
    };
    const GetterCase cases[] = {
        {"12", getInt, "12", {}},
        {"-4", getInt, "-4", {}},
        {"+9", getInt, "9", {}},
        {"12abc", getInt, "12", {}},
        {"abc", getInt, "0", {"k = abc, integer expected, see t.ini"}},
        {"", getInt, "0", {"k = , integer expected, see t.ini"}},
        {".5", getInt, "0", {"k = .5, integer expected, see t.ini"}},
        {".5", getFloat, "0.5", {}},
        {"-2.25", getFloat, "-2.25", {}},
        {"x1", getFloat, "0", {"k = x1, float expected, see t.ini"}},
        {"TRUE", getBool, "true", {}},
        {"False", getBool, "false", {}},
        {"yes", getBool, "false", {"k = yes, expected true/false, see t.ini"}},
        {"1 2 3", getVector, "1,2,3", {}},
        {"1, 2, 3", getVector, "1,2,3", {}},
        {"(1,2,3)", getVector, "1,2,3", {}},
        {"[1, 2, 3]", getVector, "1,2,3", {}},
        {"+1 -2 .5", getVector, "1,-2,0.5", {}},
        {"1e5, 2, 3", getVector, "100000,5,2", {}},
        {"1, 2", getVector, "1,2,0", {"failed to get Vector element, see entry k, in file t.ini"}},
        {"none", getVector, "0,0,0", {"failed to get Vector element, see entry k, in file t.ini"}},
        {"0.5, 1.5", getPair, "0.5,1.5", {}},
        {"5", getPair, "5,0", {"k = 5, expected [integer, integer], see t.ini"}},
        {"3, Bomb", getIntString, "3|Bomb", {}},
        {"3 ,  a, b", getIntString, "3|a, b", {}},
        {"3", getIntString, "3|null", {"k = 3, expected [integer, string], see t.ini"}},
        {"Bomb", getIntString, "0|null", {"k = Bomb, expected [integer, string], see t.ini"}},
        {"2.5 x", getFloatString, "2.5|x", {}},
        {"2.5,", getFloatString, "2.5|null", {"k = 2.5,, expected [float, string], see t.ini"}},
        {"1 2 three", getIntIntString, "1,2|three", {}},
        {"1 x", getIntIntString, "1,0|null", {"k = 1 x, expected [integer, integer, string], see t.ini"}},
        {"any text, here", getCopy, "any text, here", {}},
    };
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
