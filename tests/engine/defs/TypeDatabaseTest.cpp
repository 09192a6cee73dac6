// The type database over a temporary folder of ini files: listing, kinds, duplicates, links, generated
// records, sorting and numbering, and loading along links.
#include "engine/defs/TypeDatabase.h"

#include "engine/core/SettingsTable.h"
#include "tests/support/engine/TestKinds.h"
#include "tests/support/files/DataTestFolder.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// The report stays in the folder's root; the definitions lie in "data", the working folder of LoadAll,
// so that a definition file there may be called error.ini.
class TypeDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory("data");
        std::filesystem::current_path("data");
        database.RegisterKind("Test Thing", TestThing::Create);
        database.RegisterKind("Other Kind", TestThing::Create);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < database.GetRecordCount(); ++i)
            names.push_back(database.GetRecord(i)->GetName());
        return names;
    }
    TestThing* Thing(const char* name, const char* kind = "Test Thing") {
        return dynamic_cast<TestThing*>(database.Find(name, kind, false));
    }

    DataTestFolder folder;
    TypeDatabase database;
};

TEST_F(TypeDatabaseTest, ReadsEveryDefinitionFileSortsAndReports) {
    WriteText("error.ini", "[Test Thing]\r\nname=Hidden\r\n");
    WriteText("b.ini", "[test thing]\r\nname=apple\r\nlink=Zebra\r\n[Notes]\r\nwhatever=1\r\n"
                       "[TEST THING]\r\nname=Zebra\r\nlink=Shown\r\nlinkKind=Other Kind\r\nunread=1\r\n"
                       "[Test Thing]\r\nname=Lost\r\nlink=Nowhere\r\n");
    WriteText("a.ini", "[Other Kind]\r\nname=Dup\r\n[Test Thing]\r\nname=dup\r\n[Test Thing]\r\n");
    WriteText("Error.ini", "[Test Thing]\nname=Shown\n");
    WriteText("notes.txt", "[Test Thing]\r\nname=NotIni\r\n");

    EXPECT_TRUE(database.LoadAll());

    EXPECT_EQ(Names(), (std::vector<std::string>{"", "Dup", "Lost", "Shown", "Zebra", "apple", "dup"}));
    for (int i = 0; i < database.GetRecordCount(); ++i)
        EXPECT_EQ(database.GetRecord(i)->GetIndex(), i);
    EXPECT_EQ(database.GetRecord(-1), nullptr);
    EXPECT_EQ(database.GetRecord(database.GetRecordCount()), nullptr);

    EXPECT_EQ(database.Find("Hidden", "Test Thing", false), nullptr);
    ASSERT_NE(Thing("zebra"), nullptr);
    ASSERT_NE(Thing("APPLE"), nullptr);
    EXPECT_EQ(Thing("apple")->linked, Thing("Zebra"));
    EXPECT_EQ(Thing("Zebra")->linked, nullptr);
    EXPECT_EQ(Thing("Lost")->linked, nullptr);
    EXPECT_STREQ(Thing("Zebra")->GetCategory(), "Test Thing");
    EXPECT_STREQ(Thing("Zebra")->GetIniPath(), "b.ini");
    EXPECT_TRUE(TypeDatabase::IsCategory(Thing("Dup", "Other Kind"), "other kind"));
    EXPECT_FALSE(TypeDatabase::IsCategory(Thing("Dup", "Other Kind"), "Test Thing"));

    EXPECT_EQ(folder.ErrorLines(), (Lines{
                                       "duplicate type info Dup, see Test Thing : a.ini",
                                       "entry \"name\" not found, see Test Thing : a.ini",
                                       "entry unread=1 is not used by TEST THING, see b.ini",
                                       "Shown was linked as type Other Kind, but is type Test Thing",
                                       "could not find type info for Shown, see Zebra",
                                       "could not find type info for Nowhere, see Lost",
                                   }));
}

TEST_F(TypeDatabaseTest, FindReportsAWrongKindOnlyWhenAsked) {
    WriteText("a.ini", "[Other Kind]\r\nname=Default Impacts\r\n");
    database.LoadAll();
    EXPECT_EQ(database.Find("default impacts", "Test Thing", false), nullptr);
    EXPECT_TRUE(folder.ErrorLines().empty());
    EXPECT_EQ(database.Find("Default Impacts", "Test Thing", true), nullptr);
    EXPECT_NE(database.Find("DEFAULT IMPACTS", "OTHER KIND", true), nullptr);
    EXPECT_EQ(database.Find("Nothing", "Other Kind", true), nullptr);
    EXPECT_EQ(folder.ErrorLines(),
              Lines{"Default Impacts was linked as type Test Thing, but is type Other Kind"});
}

// "Cached Thing" records are built by another class than the TestThing field a link fills.
TEST(TypeDatabaseLinkTest, ALinkToARecordOfAnotherClassIsReported) {
    struct Case {
        const char* target;
        const char* kind;
        const char* linked; // the record the field holds afterwards, null for none
        Lines errors;
    } cases[] = {
        {"Wanted", "Test Thing", "Wanted", {}},
        {"other", "OTHER KIND", "Other", {}}, // another keyword of the same class
        {"Hull",
         "Cached Thing",
         nullptr,
         {"Hull was linked as type Cached Thing, but its record is of another class, see Owner : b.ini"}},
        {"Hull",
         "Test Thing",
         nullptr,
         {"Hull was linked as type Test Thing, but is type Cached Thing",
          "could not find type info for Hull, see Owner"}},
        {"Nobody", "Cached Thing", nullptr, {"could not find type info for Nobody, see Owner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " as " << c.kind);
        DataTestFolder local;
        std::filesystem::create_directory("data");
        std::filesystem::current_path("data");
        TypeDatabase db;
        db.RegisterKind("Test Thing", TestThing::Create);
        db.RegisterKind("Other Kind", TestThing::Create);
        db.RegisterKind("Cached Thing", CachedThing::Create);
        WriteText("hull.txt", "hull\n");
        WriteText("a.ini", "[Test Thing]\r\nname=Wanted\r\n[Other Kind]\r\nname=Other\r\n"
                           "[Cached Thing]\r\nname=Hull\r\nmodelFile=hull.txt\r\n");
        WriteText("b.ini", std::string("[Test Thing]\r\nname=Owner\r\nlink=") + c.target +
                               "\r\nlinkKind=" + c.kind + "\r\n");
        db.LoadAll();
        const auto* owner = dynamic_cast<const TestThing*>(db.Find("Owner", "Test Thing", false));
        ASSERT_NE(owner, nullptr);
        if (c.linked) {
            ASSERT_NE(owner->linked, nullptr);
            EXPECT_EQ(owner->linked->GetName(), c.linked);
        } else {
            EXPECT_EQ(owner->linked, nullptr);
        }
        // A link that filled no field reaches no record on Load either.
        const bool reaches = !owner->GetLinks().empty() && owner->GetLinks()[0].resolved != nullptr;
        EXPECT_EQ(reaches, c.linked != nullptr);
        EXPECT_EQ(local.ErrorLines(), c.errors);
    }
}

TEST_F(TypeDatabaseTest, GeneratedRecordsAreNamedInListingOrderAndNumberedByName) {
    // Written in the opposite order of the listing: the byte-wise listing decides the numbers.
    WriteText("b.ini", "[Test Thing]\r\nname=Boat\r\ngenerate=Custum Path\r\n");
    WriteText("A.ini", "[Test Thing]\r\nname=Tank\r\ngenerate=Custom Path\r\n"
                       "[Test Thing]\r\nname=Bullet\r\ngenerate=Custom Impacts\r\n");
    database.LoadAll();

    EXPECT_EQ(Names(), (std::vector<std::string>{"Boat", "Bullet", "Custom Impacts 1", "Custom Path 0",
                                                 "Custum Path 2", "Tank"}));
    struct Case {
        const char* owner;
        const char* generated;
        int index;
    } cases[] = {
        {"Tank", "Custom Path 0", 3}, {"Bullet", "Custom Impacts 1", 2}, {"Boat", "Custum Path 2", 4}};
    for (const Case& c : cases) {
        TestThing* owner = Thing(c.owner);
        ASSERT_NE(owner, nullptr) << c.owner;
        ASSERT_NE(owner->generated, nullptr) << c.owner;
        EXPECT_EQ(owner->generated->GetName(), c.generated);
        EXPECT_EQ(owner->generated->GetIndex(), c.index);
        EXPECT_EQ(database.GetRecord(c.index), owner->generated);
        EXPECT_EQ(database.Find(c.generated, "generated", false), owner->generated);
        owner->Load();
        EXPECT_TRUE(owner->generated->loaded) << c.owner;
        owner->Unload();
        EXPECT_FALSE(owner->generated->loaded) << c.owner;
    }
    EXPECT_TRUE(folder.ErrorLines().empty());
}

TEST_F(TypeDatabaseTest, LinkCyclesLoadAndUnloadEachRecordOnce) {
    WriteText("a.ini", "[Test Thing]\r\nname=Effect\r\nlink=Explosion\r\n"
                       "[Test Thing]\r\nname=Explosion\r\nlink=Piece\r\n"
                       "[Test Thing]\r\nname=Piece\r\nlink=Effect\r\n"
                       "[Test Thing]\r\nname=Self\r\nlink=Self\r\n");
    database.LoadAll();
    EXPECT_TRUE(folder.ErrorLines().empty());
    for (const char* start : {"Effect", "Piece", "Self"}) {
        Thing(start)->Load();
        Thing(start)->Load();
        Thing(start)->Unload();
    }
    for (const char* name : {"Effect", "Explosion", "Piece", "Self"}) {
        EXPECT_FALSE(Thing(name)->loaded) << name;
        EXPECT_EQ(Thing(name)->loads, name == std::string("Self") ? 1 : 2) << name;
        EXPECT_EQ(Thing(name)->unloads, Thing(name)->loads) << name;
    }
}

TEST_F(TypeDatabaseTest, LoadEverythingAtStartLoadsOnceAndUnloadsAtDestruction) {
    g_loadEverythingAtStart = true;
    WriteText("a.ini", "[Test Thing]\r\nname=A\r\nlink=B\r\n[Test Thing]\r\nname=B\r\n");
    {
        TypeDatabase local;
        local.RegisterKind("Test Thing", TestThing::Create);
        local.LoadAll();
        for (int i = 0; i < local.GetRecordCount(); ++i) {
            EXPECT_TRUE(static_cast<const TestThing*>(local.GetRecord(i))->loaded);
            EXPECT_EQ(static_cast<const TestThing*>(local.GetRecord(i))->loads, 1);
        }
        TestThing::s_unloadsTotal = 0;
    }
    EXPECT_EQ(TestThing::s_unloadsTotal, 2);
    g_loadEverythingAtStart = false;
}

} // namespace
