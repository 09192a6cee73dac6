// The path record an airplane, boat or tank definition builds: its kind, name, file, values and the link
// that lets the owner's Load and Unload reach it.
#include "battlefield/paths/PathType.h"
#include "engine/defs/TypeDatabase.h"
#include "tests/support/engine/TestKinds.h"

#include <gtest/gtest.h>

TEST(PathType, AnOwnerBuildsNamesAndLinksItsPathRecord) {
    TypeDatabase database;
    TestThing boat, tank;
    boat.SetIniPath("Boats\\PatrolBoat.ini");
    tank.SetIniPath("Tanks.ini");
    PathValues values;
    values.speed = 120;
    values.segmentTime = 1.5f;
    values.turnLimit = 0.2f;
    values.climbLimit = 0.1f;
    values.minRange = 2000;
    values.maxRange = 9000;
    values.minAltitude = 10;
    values.maxAltitude = 30;
    values.enforceMaxRange = 1;

    struct Case {
        TestThing* owner;
        const char* text;
        const char* name;
    } cases[] = {{&boat, kAirplaneBoatPathText, "Custum Path 0"}, {&tank, kTankPathText, "Custom Path 1"}};
    for (const Case& c : cases) {
        PathType* field = nullptr;
        PathType* made = AddOwnedPathType(*c.owner, field, database, c.text, values);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(field, made);
        EXPECT_EQ(made->GetName(), c.name);
        EXPECT_STREQ(made->GetCategory(), "Path");
        EXPECT_STREQ(made->GetIniPath(), c.owner->GetIniPath());
        EXPECT_EQ(made->values.speed, 120);
        EXPECT_EQ(made->values.segmentTime, 1.5f);
        EXPECT_EQ(made->values.maxRange, 9000);
        EXPECT_EQ(made->values.maxAltitude, 30);
        EXPECT_EQ(made->values.enforceMaxRange, 1);
        // Registered (the database owns it) and linked as already resolved.
        EXPECT_EQ(database.GetRecord(database.GetRecordCount() - 1), made);
        ASSERT_EQ(c.owner->GetLinks().size(), 1u);
        EXPECT_EQ(c.owner->GetLinks()[0].resolved, made);
        EXPECT_FALSE(c.owner->GetLinks()[0].pending);
        c.owner->Link(database);
        EXPECT_EQ(field, made);
        c.owner->Load();
        c.owner->Unload();
    }
    EXPECT_EQ(database.GetRecordCount(), 2);
}
