// Sound on the clocked null device: static and streamed playback compared sample by sample through the
// capture, the attenuation law, refused files, streams that end, loop, lose their file or hold nothing.
#include "engine/sound/Sound.h"
#include "engine/core/Log.h"
#include "engine/sound/SoundSystem.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundDevice.h"
#include "platform/audio/WaveFile.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/TestClock.h"
#include "tests/support/engine/LogCapture.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/WaveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using wavefixtures::Signal;
using wavefixtures::WriteWave;

std::vector<int16_t> ReadCaptureLeft(const std::string& path) {
    platform::WaveFile file;
    EXPECT_EQ(file.Open(path), platform::WaveOpenResult::Ok);
    std::vector<int16_t> all(static_cast<size_t>(file.Info().frames * 2));
    file.ReadShorts(all.data(), static_cast<int64_t>(all.size()));
    std::vector<int16_t> left(all.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = all[2 * i];
    return left;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories("Sounds");
        platform::headless::InstallTestClock(5000);
    }
    void TearDown() override {
        CleanupSound();
        platform::headless::RemoveTestClock();
    }
    void StartSound(int rate, bool capture) {
        platform::headless::UseNullSound({rate, capture ? folder / "capture.wav" : "", false});
        ASSERT_TRUE(InitSound());
    }
    std::vector<int16_t> FinishCapture() {
        platform::headless::CurrentNullSoundDevice()->CatchUp();
        platform::headless::CurrentNullSoundDevice()->FinishCapture();
        return ReadCaptureLeft(folder / "capture.wav");
    }
    // The samples are in out whole and unchanged from its first sound on, which is at first.
    static void ExpectPlayedUnchanged(const std::vector<int16_t>& out, const std::vector<int>& samples,
                                      size_t& first) {
        first = 0;
        while (first < out.size() && out[first] == 0)
            ++first;
        ASSERT_LE(first + samples.size(), out.size());
        size_t mismatches = 0;
        for (size_t i = 0; i < samples.size(); ++i)
            if (out[first + i] != samples[i] && mismatches++ < 5)
                ADD_FAILURE() << "sample " << i << ": " << out[first + i] << " != " << samples[i];
        EXPECT_EQ(mismatches, 0u);
    }
    // Services the sound every step ms for total ms; returns how many times it reported finished.
    static int Run(Sound& sound, int totalMs, int stepMs) {
        int finished = 0;
        for (int t = 0; t < totalMs; t += stepMs) {
            platform::headless::AdvanceTestTime(static_cast<uint32_t>(stepMs));
            if (sound.Service(stepMs / 1000.0f))
                ++finished;
        }
        return finished;
    }
    WorkFolder folder;
    LogCapture logCapture;
};

TEST(SoundLaw, AttenuationAndPanUnits) {
    struct Case {
        float volume;
        int32_t attenuation;
    } volumes[] = {{1.0f, 0}, {0.6f, -4000}, {0.5f, -5000}, {0.0f, -10000}, {1.5f, 0}, {-0.2f, -10000}};
    for (const Case& c : volumes)
        EXPECT_EQ(Sound::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
    struct PanCase {
        float pan;
        int32_t units;
    } pans[] = {{0.0f, 0}, {0.25f, 2500}, {-0.11f, -1100}, {2.0f, 10000}, {-3.0f, -10000}};
    for (const PanCase& c : pans)
        EXPECT_EQ(Sound::PanToDeviceUnits(c.pan), c.units) << c.pan;
}

TEST_F(SoundTest, StartUpLogsAndRefusesASecondDevice) {
    platform::headless::UseNullSound({22050, "", true});
    EXPECT_FALSE(InitSound());
    EXPECT_TRUE(LogContains("SOUND: failed creating primary sound buffer"));
    EXPECT_EQ(GetSoundDevice(), nullptr);
    StartSound(22050, false);
    EXPECT_TRUE(LogContains("SOUND: created primary sound buffer"));
    EXPECT_TRUE(InitSound());
    EXPECT_TRUE(LogContains("InitSound: DirectSound was already init'd"));
}

TEST_F(SoundTest, WithoutAnAudioOutputSoundRunsSilentAndSaysSoOnce) {
    platform::headless::UseNullSound({22050, "", false, "no audio device found"});
    ASSERT_TRUE(InitSound());
    ASSERT_NE(GetSoundDevice(), nullptr);
    EXPECT_EQ(LinesContaining("SOUND: sound is off"), 1);
    EXPECT_TRUE(LogContains("(no audio device found)"));
    EXPECT_FALSE(LogContains("SOUND: created primary sound buffer"));
    // Streams still run to their end on the clock, as the owners of sounds expect.
    WriteWave("Sounds/Short.wav", 22050, 1, 16, Signal(22050 * 3, 3));
    Sound sound;
    sound.SetFileName("Sounds\\Short.wav");
    sound.SetStreaming(true);
    ASSERT_TRUE(sound.Load());
    sound.Play();
    EXPECT_EQ(Run(sound, 5000, 50), 1);
}

TEST_F(SoundTest, TenSecondStreamComesOutSampleExact) {
    StartSound(22050, true);
    std::vector<int> samples = Signal(22050 * 10, 7);
    WriteWave("Sounds/Long.wav", 22050, 1, 16, samples);
    Sound sound;
    sound.SetFileName("sounds\\long.WAV");
    sound.SetStreaming(true);
    ASSERT_TRUE(sound.Load());
    EXPECT_FLOAT_EQ(sound.GetDuration(), 10.0f);
    ASSERT_EQ(sound.GetBuffer()->Size(), 22050u * 2 * 2);
    sound.Play();
    EXPECT_EQ(Run(sound, 12000, 90), 1);
    EXPECT_FALSE(sound.PlayingFlag());
    std::vector<int16_t> out = FinishCapture();
    size_t first = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectPlayedUnchanged(out, samples, first));
    for (size_t i = first + samples.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "after the end, at " << i;
}

TEST_F(SoundTest, VolumeAndPanFollowTheDecibelLaw) {
    struct Case {
        float volume, pan;
        double left, right;
    } cases[] = {
        {1.0f, 0.0f, 1.0, 1.0},
        {0.8f, 0.0f, 0.1, 0.1},
        {0.9f, 0.1f, std::pow(10.0, -0.5) * std::pow(10.0, -0.5), std::pow(10.0, -0.5)},
        {1.0f, 2.0f, 0.0, 1.0},
        {1.0f, -0.2f, 1.0, 0.1},
        {0.0f, 0.0f, 0.0, 0.0},
    };
    StartSound(22050, false);
    WriteWave("Sounds/Level.wav", 22050, 1, 16, std::vector<int>(22050, 20000));
    for (const Case& c : cases) {
        Sound sound;
        sound.SetFileName("Sounds\\Level.wav");
        ASSERT_TRUE(sound.Load());
        sound.SetVolume(c.volume);
        ASSERT_TRUE(sound.SetPan(c.pan));
        sound.Play();
        std::vector<int16_t> out(20);
        GetSoundDevice()->Mixer().Mix(out.data(), 10);
        EXPECT_NEAR(out[0], 20000 * c.left, 0.6) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], 20000 * c.right, 0.6) << c.volume << " " << c.pan;
    }
}

TEST_F(SoundTest, NonLoopingStreamFinishesOnceAndStandsRewound) {
    StartSound(22050, false);
    std::vector<int> samples = Signal(22050 * 7 / 2, 3);
    WriteWave("Sounds/Mid.wav", 22050, 1, 16, samples);
    Sound sound;
    sound.SetFileName("Sounds\\Mid.wav");
    sound.SetStreaming(true);
    ASSERT_TRUE(sound.Load());
    sound.Play();
    EXPECT_EQ(Run(sound, 3400, 100), 0);
    EXPECT_EQ(Run(sound, 300, 100), 1);
    EXPECT_EQ(Run(sound, 3000, 100), 0);
    ASSERT_NE(sound.GetBuffer(), nullptr);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.GetBuffer()->GetPosition(), 0u);
    platform::SoundLock lock;
    ASSERT_TRUE(sound.GetBuffer()->Lock(0, 4, lock));
    EXPECT_EQ(static_cast<int16_t>(lock.bytes[0] | lock.bytes[1] << 8), samples[0]);
    EXPECT_EQ(static_cast<int16_t>(lock.bytes[2] | lock.bytes[3] << 8), samples[1]);
}

TEST_F(SoundTest, ShortLoopingStreamFillsTheRingByReopening) {
    StartSound(22050, false);
    std::vector<int> samples = Signal(22050 * 3 / 5, 5);
    WriteWave("Sounds/Short.wav", 22050, 1, 16, samples);
    Sound sound;
    sound.SetFileName("Sounds\\Short.wav");
    sound.SetStreaming(true);
    sound.SetLooping(true);
    ASSERT_TRUE(sound.Load());
    platform::SoundLock lock;
    ASSERT_TRUE(sound.GetBuffer()->Lock(0, 0, lock));
    ASSERT_EQ(lock.bytes.size(), 22050u * 4);
    for (size_t i = 0; i < lock.bytes.size() / 2; i += 997) {
        int16_t v = static_cast<int16_t>(lock.bytes[2 * i] | lock.bytes[2 * i + 1] << 8);
        ASSERT_EQ(v, samples[i % samples.size()]) << i;
    }
    sound.Play();
    EXPECT_EQ(Run(sound, 5000, 100), 0);
    EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(SoundTest, LoopingStreamThatLosesItsFileEnds) {
    StartSound(22050, false);
    WriteWave("Sounds/Gone.wav", 22050, 1, 16, Signal(22050 * 3, 9));
    Sound sound;
    sound.SetFileName("Sounds\\Gone.wav");
    sound.SetStreaming(true);
    sound.SetLooping(true);
    ASSERT_TRUE(sound.Load());
    std::filesystem::remove("Sounds/Gone.wav");
    sound.Play();
    EXPECT_EQ(Run(sound, 6000, 100), 1);
    EXPECT_TRUE(LogContains("Can't reset streaming sound 'Sounds\\Gone.wav'"));
    EXPECT_FALSE(sound.PlayingFlag());
}

TEST_F(SoundTest, EmptyStreamIsRefused) {
    StartSound(22050, false);
    WriteWave("Sounds/Empty.wav", 22050, 1, 16, {});
    for (bool looping : {true, false}) {
        Sound sound;
        sound.SetFileName("Sounds\\Empty.wav");
        sound.SetStreaming(true);
        sound.SetLooping(looping);
        EXPECT_FALSE(sound.Load());
        EXPECT_TRUE(LogContains("holds no samples"));
        sound.Play();
        EXPECT_FALSE(sound.PlayingFlag());
        EXPECT_FALSE(sound.Service(0.1f));
    }
}

TEST_F(SoundTest, FilesOfOtherWidthsAreRefusedWithAReason) {
    StartSound(22050, false);
    WriteWave("Sounds/Wide.wav", 22050, 1, 24, Signal(100, 1));
    for (bool streaming : {false, true}) {
        LogLines().clear();
        Sound sound;
        sound.SetFileName("Sounds\\Wide.wav");
        sound.SetStreaming(streaming);
        EXPECT_FALSE(sound.Load());
        EXPECT_EQ(sound.GetBuffer(), nullptr);
        EXPECT_TRUE(LogContains("only 8-bit and 16-bit PCM")) << streaming;
    }
}

// A sound loaded whole and a streamed one name the file and the reason when they cannot be opened.
TEST_F(SoundTest, LoadFailuresAreLogged) {
    struct Case {
        const char* name;
        bool streaming;
        bool loadOnPlay; // a stream that makes its buffer when it plays still checks its file at the load
        const char* line;
    } cases[] = {
        {"", false, false, "SOUND: can't load sound, name not init'd"},
        {"Sounds\\Missing.wav", false, false,
         "SOUND: can't load sound 'Sounds\\Missing.wav', file not readable"},
        {"Sounds\\Text.wav", false, false, "SOUND: can't load sound 'Sounds\\Text.wav', sf_open_read failed"},
        {"Sounds\\UI Music.wav", false, false,
         "SOUND: can't load sound 'Sounds\\UI Music.wav', sf_open_read failed"},
        {"Sounds\\Missing.wav", true, false,
         "SOUND: can't stream sound 'Sounds\\Missing.wav', file not readable"},
        {"Sounds\\Text.wav", true, false,
         "SOUND: can't stream sound 'Sounds\\Text.wav', not a readable sound file"},
        {"Sounds\\UI Music.wav", true, false,
         "SOUND: can't stream sound 'Sounds\\UI Music.wav', not a readable sound file"},
        {"Sounds\\Missing.wav", true, true,
         "SOUND: can't stream sound 'Sounds\\Missing.wav', file not readable"},
        {"Sounds\\UI Music.wav", true, true,
         "SOUND: can't stream sound 'Sounds\\UI Music.wav', not a readable sound file"},
        {"Sounds\\Wide.wav", true, true,
         "SOUND: can't stream sound 'Sounds\\Wide.wav', only 8-bit and 16-bit PCM"},
        {"Sounds\\Empty.wav", true, true, "SOUND: streaming sound 'Sounds\\Empty.wav' holds no samples"},
    };
    WriteWave("Sounds/Wide.wav", 22050, 1, 24, Signal(100, 1));
    WriteWave("Sounds/Empty.wav", 22050, 1, 16, {});
    std::ofstream("Sounds/Text.wav") << "not a sound";
    // A picture saved under a sound's name: a PNG's signature and header chunk.
    const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x02\x08\0\0\0\0\x57\xdd\x52\xf8";
    std::ofstream("Sounds/UI Music.wav", std::ios::binary).write(png, sizeof png - 1);
    Sound early;
    early.SetFileName("Sounds\\Text.wav");
    EXPECT_FALSE(early.Load());
    EXPECT_TRUE(LogContains("SOUND: can't load 'Sounds\\Text.wav', because dsound isn't created yet"));
    StartSound(22050, false);
    for (const Case& c : cases) {
        LogLines().clear();
        Sound sound;
        sound.SetFileName(c.name);
        sound.SetStreaming(c.streaming);
        if (c.loadOnPlay)
            sound.SetLoadOnPlay(true);
        EXPECT_FALSE(sound.Load());
        EXPECT_EQ(sound.GetBuffer(), nullptr);
        EXPECT_TRUE(LogContains(c.line)) << c.line;
    }
}

// A stream loaded on play (a dialogue line) holds only its format and duration until it plays, plays its
// samples through a buffer of its own, and lets the buffer go when it has finished or is rewound.
TEST_F(SoundTest, LoadOnPlayStreamHoldsABufferOnlyWhilePlaying) {
    StartSound(22050, true);
    std::vector<int> samples = Signal(22050 * 7 / 2, 11);
    WriteWave("Sounds/Line.wav", 22050, 1, 16, samples);
    Sound sound;
    sound.SetFileName("Sounds\\Line.wav");
    sound.SetStreaming(true);
    sound.SetLoadOnPlay(true);
    ASSERT_TRUE(sound.Load());
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    EXPECT_FLOAT_EQ(sound.GetDuration(), 3.5f);
    EXPECT_EQ(sound.GetFormat().sampleRate, 22050);
    EXPECT_FALSE(sound.Service(0.1f));
    sound.Play();
    ASSERT_NE(sound.GetBuffer(), nullptr);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_EQ(Run(sound, 3400, 100), 0);
    EXPECT_EQ(Run(sound, 300, 100), 1);
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    EXPECT_FALSE(sound.PlayingFlag());
    EXPECT_EQ(Run(sound, 1000, 100), 0);
    std::vector<int16_t> out = FinishCapture();
    size_t first = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectPlayedUnchanged(out, samples, first));
    // Played again, it starts over; stopped and rewound, it lets its buffer go.
    sound.Play();
    ASSERT_NE(sound.GetBuffer(), nullptr);
    EXPECT_TRUE(sound.IsPlaying());
    sound.Stop();
    sound.Rewind();
    EXPECT_EQ(sound.GetBuffer(), nullptr);
}

TEST_F(SoundTest, EightBitFileKeepsUnsignedSamples) {
    StartSound(22050, true);
    WriteWave("Sounds/Byte.wav", 22050, 1, 8, {0x80, 0xc0, 0x40, 0x81});
    Sound sound;
    sound.SetFileName("Sounds\\Byte.wav");
    ASSERT_TRUE(sound.Load());
    EXPECT_EQ(sound.GetFormat().bitsPerSample, 8);
    platform::SoundLock lock;
    ASSERT_TRUE(sound.GetBuffer()->Lock(0, 0, lock));
    EXPECT_EQ(lock.bytes, (std::vector<uint8_t>{0x80, 0xc0, 0x40, 0x81}));
    sound.Play();
    platform::headless::AdvanceTestTime(10);
    std::vector<int16_t> out = FinishCapture();
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0x40 * 256);
    EXPECT_EQ(out[2], -0x40 * 256);
    EXPECT_EQ(out[3], 256);
}

TEST_F(SoundTest, StaticSoundFinishesWhenTheBufferStops) {
    StartSound(22050, false);
    WriteWave("Sounds/Shot.wav", 22050, 2, 16, Signal(22050, 2));
    Sound sound;
    sound.SetFileName("Sounds\\Shot.wav");
    sound.SetLoadOnPlay(true);
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    EXPECT_FLOAT_EQ(sound.GetDuration(), 0.5f);
    sound.Play();
    ASSERT_NE(sound.GetBuffer(), nullptr);
    EXPECT_EQ(Run(sound, 400, 100), 0);
    EXPECT_EQ(Run(sound, 200, 100), 1);
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    EXPECT_EQ(Run(sound, 200, 100), 0);
}

TEST_F(SoundTest, DuplicateFollowsFrequencyFactors) {
    StartSound(22050, false);
    WriteWave("Sounds/Engine.wav", 11025, 1, 16, Signal(11025, 4));
    Sound original;
    original.SetFileName("Sounds\\Engine.wav");
    original.SetLooping(true);
    ASSERT_TRUE(original.Load());
    Sound copy;
    ASSERT_TRUE(copy.DuplicateFrom(original));
    EXPECT_TRUE(LogContains("SOUND: duplicated sound 'Sounds\\Engine.wav'"));
    EXPECT_TRUE(copy.IsLooping());
    struct Case {
        float factor;
        uint32_t hertz;
    } cases[] = {{2.0f, 22050}, {0.5f, 5512}, {1.1f, 12127}};
    for (const Case& c : cases) {
        original.SetFrequencyFactor(c.factor);
        copy.SetFrequencyFactor(c.factor);
        EXPECT_EQ(original.GetBuffer()->GetFrequency(), c.hertz);
        EXPECT_EQ(copy.GetBuffer()->GetFrequency(), c.hertz);
    }
    Sound none;
    EXPECT_FALSE(copy.DuplicateFrom(none));
    EXPECT_TRUE(LogContains("SOUND: couldn't duplicate sound ''"));
}

TEST_F(SoundTest, LostBufferIsRestoredAndReloaded) {
    StartSound(22050, false);
    std::vector<int> samples = Signal(22050, 6);
    WriteWave("Sounds/Music.wav", 22050, 1, 16, samples);
    Sound sound;
    sound.SetFileName("Sounds\\Music.wav");
    sound.SetLooping(true);
    ASSERT_TRUE(sound.Load());
    GetSoundDevice()->LoseAllBuffers();
    sound.Play();
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_TRUE(sound.PlayingFlag());
    platform::SoundLock lock;
    ASSERT_TRUE(sound.GetBuffer()->Lock(0, 2, lock));
    EXPECT_EQ(static_cast<int16_t>(lock.bytes[0] | lock.bytes[1] << 8), samples[0]);
}

} // namespace
