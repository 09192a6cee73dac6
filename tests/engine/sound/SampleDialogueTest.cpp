// The sample data set's Dialogue.ini, read in the built game folder: every group the game queues is
// there, every line loads on the null device, and the reader reports nothing.
#include "engine/sound/DialogueManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem.h"
#include "platform/headless/NullSoundDevice.h"
#include "tests/support/files/DataTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SampleDialogue, EveryGroupLoadsWithoutDataErrors) {
    DataTestFolder folder;
    platform::headless::UseNullSound({22050, "", false});
    ASSERT_TRUE(InitSound());
    std::filesystem::current_path(KORVANE_GAME_DIR);
    {
        SoundManager sounds;
        DialogueManager dialogue;
        struct Case {
            const char* group;
            int lines;
        } cases[] = {
            {"CommanderSpecialMission", 30}, {"CommanderProvinceName", 12}, {"CommanderProvinceNext", 12},
            {"CommanderTakebackStart", 3},   {"CommanderTakebackNext", 3},  {"AirStrikeFighter", 2},
            {"AirStrikeTorpedo", 2},         {"AirStrikeBomber", 2},        {"ChatterEnemyKill", 4},
        };
        for (const Case& c : cases) {
            DialogueGroup* group = dialogue.FindGroup(c.group);
            ASSERT_NE(group, nullptr) << c.group;
            EXPECT_EQ(group->lines.Count(), c.lines) << c.group;
            for (int i = 0; i < group->lines.Count(); ++i)
                EXPECT_GT(group->lines[i]->GetCopy(0)->GetDuration(), 0.3f) << c.group << " " << i;
        }
    }
    CleanupSound();
    std::filesystem::current_path(folder.Root());
    EXPECT_TRUE(folder.ErrorLines().empty());
}

} // namespace
