// Dialogue channels on the sound manager and the null device: queue order and delays, the timer landing
// exactly on 0, lines cut off by Stop or by the sound manager's StopAll, random lines, bad lines and groups.
#include "engine/sound/DialogueManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystem.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/TestClock.h"
#include "platform/system/Random.h"
#include "tests/support/files/DataTestFolder.h"
#include "tests/support/writers/WaveFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kDialogue = "[DialogueGroup]\r\n"
                              "Name = Briefing\r\n"
                              "Sound1 = Sounds\\Dialogue\\Commander\\Long.wav\r\n"
                              "\r\n"
                              "[DialogueGroup]\r\n"
                              "Name = Cue\r\n"
                              "Sound1 = Sounds\\Dialogue\\Commander\\Short.wav\r\n"
                              "\r\n"
                              "[DialogueGroup]\r\n"
                              "Name = Chatter Reload\r\n"
                              "Sound1 = Sounds\\Dialogue\\Gunner\\A.wav\r\n"
                              "Sound2 = Sounds\\Dialogue\\Gunner\\B.wav\r\n"
                              "Sound3 = Sounds\\Dialogue\\Gunner\\C.wav\r\n";

class DialogueManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("Sounds/Dialogue/Commander");
        std::filesystem::create_directories("Sounds/Dialogue/Gunner");
        wavefixtures::WriteWave("Sounds/Dialogue/Commander/Long.wav", 22050, 1, 16,
                                wavefixtures::Signal(22050, 1));
        wavefixtures::WriteWave("Sounds/Dialogue/Commander/Short.wav", 22050, 1, 16,
                                wavefixtures::Signal(11025, 2));
        for (const char* name : {"A", "B", "C"})
            wavefixtures::WriteWave(std::string("Sounds/Dialogue/Gunner/") + name + ".wav", 22050, 1, 16,
                                    wavefixtures::Signal(2205, name[0]));
        WriteText("Dialogue.ini", kDialogue);
        platform::headless::InstallTestClock(0);
        platform::headless::UseNullSound({22050, "", false});
        ASSERT_TRUE(InitSound());
        sounds = new SoundManager;
    }
    void TearDown() override {
        delete dialogue;
        delete sounds;
        CleanupSound();
        platform::headless::RemoveTestClock();
    }
    void Load() { dialogue = new DialogueManager; }
    // One frame: the clock moves, the sound manager is updated first, then the dialogue.
    void Frame(float dt) {
        platform::headless::AdvanceTestTime(static_cast<uint32_t>(dt * 1000 + 0.5f));
        sounds->Update(dt);
        dialogue->UpdateChannels(dt);
    }
    static std::string Speaking(DialogueChannel* channel) {
        SoundChannel* voice = channel->GetVoice();
        return voice && voice->GetResource() ? voice->GetResource()->GetName() : "";
    }

    DataTestFolder folder;
    SoundManager* sounds = nullptr;
    DialogueManager* dialogue = nullptr;
};

TEST_F(DialogueManagerTest, LinesPlayInOrderAfterTheirDelays) {
    Load();
    DialogueChannel* channel = dialogue->GetChannel("Commander");
    EXPECT_EQ(channel->Queue(2, "briefing", 0), 0u);
    EXPECT_EQ(channel->Queue(1, "CUE", -1), 1u);
    // Frame at which each line starts and ends (0.1 s frames).
    int firstStart = -1, firstEnd = -1, secondStart = -1;
    for (int frame = 1; frame <= 60; ++frame) {
        Frame(0.1f);
        std::string now = Speaking(channel);
        if (now.find("Long") != std::string::npos && firstStart < 0)
            firstStart = frame;
        if (firstStart > 0 && firstEnd < 0 && now.empty())
            firstEnd = frame;
        if (now.find("Short") != std::string::npos && secondStart < 0)
            secondStart = frame;
    }
    // Frame 1 arms the 2 s timer; it runs out on frame 21, the 1 s line ends about 10 frames later, and the
    // second request arms on the frame after that and runs out 10 frames on.
    EXPECT_EQ(firstStart, 21);
    EXPECT_GE(firstEnd, 31);
    EXPECT_LE(firstEnd, 33);
    EXPECT_EQ(secondStart, firstEnd + 11);
    EXPECT_EQ(channel->GetQueueLength(), 0);
}

TEST_F(DialogueManagerTest, ZeroDelayStartsAtTheSecondUpdate) {
    Load();
    DialogueChannel* channel = dialogue->GetChannel("Chatter");
    channel->Queue(0, "Cue", 0);
    Frame(0.1f);
    EXPECT_EQ(channel->GetVoice(), nullptr);
    Frame(0.1f);
    EXPECT_NE(channel->GetVoice(), nullptr);
}

TEST_F(DialogueManagerTest, TimerLandingExactlyOnZeroStartsTheLine) {
    Load();
    DialogueChannel* channel = dialogue->GetChannel("Chatter");
    channel->Queue(0.5f, "Cue", 0);
    Frame(0.25f);
    EXPECT_EQ(channel->GetTimer(), 0.5f);
    Frame(0.25f);
    EXPECT_EQ(channel->GetVoice(), nullptr);
    Frame(0.25f);
    EXPECT_EQ(channel->GetTimer(), 0.0f);
    ASSERT_NE(channel->GetVoice(), nullptr);
    EXPECT_NE(Speaking(channel).find("Short"), std::string::npos);
    Frame(0.25f);
    EXPECT_NE(channel->GetVoice(), nullptr);
}

TEST_F(DialogueManagerTest, StopAllDuringALineEndsIt) {
    struct Case {
        bool reuseChannel;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        Load();
        DialogueChannel* channel = dialogue->GetChannel("Commander");
        channel->Queue(0, "Briefing", 0);
        channel->Queue(0, "Cue", 0);
        Frame(0.1f);
        Frame(0.1f);
        SoundChannel* voice = channel->GetVoice();
        ASSERT_NE(voice, nullptr);
        // The mission is cancelled after the dialogue's update; the sound manager frees the channel in the
        // next frame before the dialogue sees it, and another sound may take it at once.
        sounds->StopAll();
        sounds->Update(0.1f);
        if (c.reuseChannel) {
            SoundResource* other = FindSoundResource("Sounds\\Dialogue\\Gunner\\A.wav");
            EXPECT_EQ(sounds->PlaySound(other, false, false), voice);
        }
        dialogue->UpdateChannels(0.1f);
        EXPECT_EQ(channel->GetVoice(), nullptr) << c.reuseChannel;
        EXPECT_EQ(channel->GetQueueLength(), 1);
        Frame(0.1f);
        Frame(0.1f);
        EXPECT_NE(Speaking(channel).find("Short"), std::string::npos) << c.reuseChannel;
        if (c.reuseChannel) {
            EXPECT_FALSE(voice->IsReleaseRequested());
        }
        delete dialogue;
        dialogue = nullptr;
        sounds->StopAll();
        sounds->Update(0);
    }
}

TEST_F(DialogueManagerTest, StopCutsTheLineAndEmptiesTheQueue) {
    Load();
    DialogueChannel* channel = dialogue->GetChannel("Commander");
    channel->Queue(0, "Briefing", 0);
    channel->Queue(0, "Cue", 0);
    Frame(0.1f);
    Frame(0.1f);
    SoundChannel* voice = channel->GetVoice();
    ASSERT_NE(voice, nullptr);
    channel->Stop();
    EXPECT_TRUE(voice->IsReleaseRequested());
    EXPECT_EQ(channel->GetVoice(), nullptr);
    EXPECT_EQ(channel->GetQueueLength(), 0);
    EXPECT_EQ(channel->Queue(0, "Cue", 0), 2u);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_NE(Speaking(channel).find("Short"), std::string::npos);
}

TEST_F(DialogueManagerTest, RandomLineCanBeAnyOfTheGroup) {
    Load();
    platform::GameSeed(11);
    DialogueChannel* channel = dialogue->GetChannel("Chatter");
    std::set<std::string> heard;
    for (int i = 0; i < 30; ++i) {
        channel->Queue(0, "Chatter Reload", -1);
        Frame(0.01f);
        Frame(0.01f);
        heard.insert(Speaking(channel));
        channel->Stop();
    }
    EXPECT_EQ(heard,
              (std::set<std::string>{"Sounds\\Dialogue\\Gunner\\A.wav", "Sounds\\Dialogue\\Gunner\\B.wav",
                                     "Sounds\\Dialogue\\Gunner\\C.wav"}));
}

TEST_F(DialogueManagerTest, LineOutsideTheGroupPlaysARandomOne) {
    Load();
    DialogueChannel* channel = dialogue->GetChannel("Commander");
    for (int line : {1, 7, -2}) {
        channel->Queue(0, "Briefing", line);
        Frame(0.1f);
        Frame(0.1f);
        EXPECT_NE(Speaking(channel).find("Long"), std::string::npos) << line;
        channel->Stop();
    }
}

TEST_F(DialogueManagerTest, MissingGroupIsFatal) {
    Load();
    try {
        dialogue->GetChannel("Commander")->Queue(0, "Nobody", -1);
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "Dialogue group 'Nobody' not found");
    }
}

TEST_F(DialogueManagerTest, ChannelsAndGroupsAreFoundWithoutCase) {
    Load();
    DialogueChannel* a = dialogue->GetChannel("Special Attack");
    EXPECT_EQ(dialogue->GetChannel("SPECIAL attack"), a);
    EXPECT_NE(dialogue->GetChannel("Special"), a);
    std::string longName(80, 'x');
    DialogueChannel* cut = dialogue->GetChannel(longName.c_str());
    EXPECT_EQ(std::string(cut->GetName()), std::string(63, 'x'));
    EXPECT_EQ(dialogue->GetChannel(longName.c_str()), cut);
    EXPECT_EQ(dialogue->FindGroup("chatter RELOAD"), dialogue->GetGroups()[2]);
    EXPECT_EQ(dialogue->FindGroup("Chatter"), nullptr);
}

TEST_F(DialogueManagerTest, GapsAndEmptyGroupsAreDataErrors) {
    WriteText("Dialogue.ini", "[DialogueGroup]\r\nName = Gap\r\n"
                              "Sound1 = Sounds\\Dialogue\\Gunner\\A.wav\r\n"
                              "Sound3 = Sounds\\Dialogue\\Gunner\\C.wav\r\n"
                              "[DialogueGroup]\r\nName = Silent\r\n");
    Load();
    ASSERT_EQ(dialogue->GetGroups().Count(), 1);
    EXPECT_EQ(dialogue->GetGroups()[0]->lines.Count(), 1);
    EXPECT_EQ(dialogue->FindGroup("Silent"), nullptr);
    std::vector<std::string> errors = folder.ErrorLines();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Silent"), std::string::npos);
    EXPECT_NE(errors[1].find("Sound3"), std::string::npos);
}

TEST_F(DialogueManagerTest, UnloadableLineIsFatal) {
    WriteText("Dialogue.ini", "[DialogueGroup]\r\nName = Lost\r\nSound1 = Sounds\\Missing.wav\r\n");
    try {
        Load();
        FAIL() << "no fatal error";
    } catch (const FatalErrorThrown& error) {
        EXPECT_STREQ(error.what(), "Couldn't load dialogue sound 'Sounds\\Missing.wav' for group 'Lost'");
    }
}

TEST_F(DialogueManagerTest, GroupsHoldAndReleaseTheirLines) {
    WriteText("Dialogue.ini", std::string(kDialogue) + "[DialogueGroup]\r\nName = Again\r\n"
                                                       "Sound1 = sounds\\dialogue\\commander\\LONG.wav\r\n");
    SoundResource* shared =
        sounds->LoadSoundResource("Sounds\\Dialogue\\Gunner\\A.wav", 1, false, false, true, false);
    Load();
    SoundResource* briefing = dialogue->FindGroup("Briefing")->lines[0];
    EXPECT_EQ(dialogue->FindGroup("Again")->lines[0], briefing);
    EXPECT_EQ(briefing->GetReferenceCount(), 2);
    EXPECT_EQ(briefing->GetCopyCount(), 1);
    EXPECT_EQ(shared->GetReferenceCount(), 2);
    EXPECT_TRUE(briefing->GetCopy(0)->IsStreaming());
    EXPECT_TRUE(briefing->GetCopy(0)->IsLoadOnPlay());
    delete dialogue;
    dialogue = nullptr;
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(sounds->GetResources().Count(), 1);
    shared->Release();
}

} // namespace
