// The mixer's laws on the clocked null device: decibel gain, pan, cursors moving with the clock,
// resampling, duplicates sharing samples, lost buffers.
#include "platform/audio/SoundDevice.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/TestClock.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using platform::SoundBuffer;
using platform::SoundFormat;
using platform::SoundLock;
using platform::headless::NullSoundDevice;
using platform::headless::NullSoundOptions;

class SoundMixerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::headless::InstallTestClock(1000); }
    void TearDown() override { platform::headless::RemoveTestClock(); }

    static void Fill16(SoundBuffer& buffer, const std::vector<int16_t>& samples) {
        SoundLock lock;
        ASSERT_TRUE(buffer.Lock(0, 0, lock));
        ASSERT_EQ(lock.bytes.size(), samples.size() * 2);
        std::memcpy(lock.bytes.data(), samples.data(), lock.bytes.size());
        ASSERT_TRUE(buffer.Unlock(lock));
    }
};

TEST(SoundMixerGain, DecibelLaw) {
    struct Case {
        int32_t hundredths;
        double gain;
    } cases[] = {{0, 1.0},      {-2000, 0.1},  {-600, std::pow(10.0, -0.3)},
                 {-4000, 0.01}, {-10000, 0.0}, {-12000, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(platform::SoundMixer::GainOf(c.hundredths), c.gain, 1e-6) << c.hundredths;
}

TEST_F(SoundMixerTest, VolumeAndPanScaleEachSide) {
    struct Case {
        int32_t volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {0, 1000, std::pow(10.0, -0.5), 1.0},
        {0, -2000, 1.0, 0.1},
        {-2000, 2000, 0.01, 0.1},
        {0, 10000, 0.0, 1.0},
        {-10000, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        NullSoundDevice device(NullSoundOptions{22050, "", false});
        ASSERT_TRUE(device.StartOutput());
        auto buffer = device.CreateBuffer(SoundFormat{1, 22050, 16}, 22050 * 2, false);
        ASSERT_TRUE(buffer);
        Fill16(*buffer, std::vector<int16_t>(22050, 20000));
        ASSERT_TRUE(buffer->SetVolume(c.volume));
        ASSERT_TRUE(buffer->SetPan(c.pan));
        ASSERT_TRUE(buffer->Play(true));
        std::vector<int16_t> out(200);
        device.Mixer().Mix(out.data(), 100);
        EXPECT_NEAR(out[0], 20000 * c.left, 0.6) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], 20000 * c.right, 0.6) << c.volume << " " << c.pan;
    }
}

TEST_F(SoundMixerTest, OutOfRangeSettingsAreRefused) {
    NullSoundDevice device(NullSoundOptions{});
    auto buffer = device.CreateBuffer(SoundFormat{1, 22050, 16}, 1000, false);
    ASSERT_TRUE(buffer);
    EXPECT_FALSE(buffer->SetVolume(1));
    EXPECT_FALSE(buffer->SetVolume(-10001));
    EXPECT_FALSE(buffer->SetPan(10001));
    EXPECT_FALSE(buffer->SetFrequency(99));
    EXPECT_FALSE(buffer->SetFrequency(200001));
    EXPECT_EQ(buffer->GetVolume(), 0);
    EXPECT_TRUE(buffer->SetFrequency(0));
    EXPECT_EQ(buffer->GetFrequency(), 22050u);
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{1, 22050, 24}, 1000, false));
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{3, 22050, 16}, 1000, false));
    EXPECT_FALSE(device.CreateBuffer(SoundFormat{2, 22050, 16}, 3, false));
}

TEST_F(SoundMixerTest, CursorFollowsTheClock) {
    struct Case {
        bool looping;
        uint32_t frequency;
        uint32_t advanceMs;
        uint32_t expectedFrame;
        bool playing;
    } cases[] = {
        {false, 22050, 100, 2205, true},  {false, 44100, 100, 4410, true}, {false, 22050, 1500, 0, false},
        {true, 22050, 1500, 11025, true}, {true, 11025, 500, 5512, true},
    };
    for (const Case& c : cases) {
        NullSoundDevice device(NullSoundOptions{22050, "", false});
        ASSERT_TRUE(device.StartOutput());
        auto buffer = device.CreateBuffer(SoundFormat{1, 22050, 16}, 22050 * 2, false);
        ASSERT_TRUE(buffer->SetFrequency(c.frequency));
        ASSERT_TRUE(buffer->Play(c.looping));
        platform::headless::AdvanceTestTime(c.advanceMs);
        EXPECT_EQ(buffer->GetPosition(), c.expectedFrame * 2) << c.frequency << " " << c.advanceMs;
        EXPECT_EQ(buffer->IsPlaying(), c.playing);
    }
}

TEST_F(SoundMixerTest, StoppedBufferKeepsItsPosition) {
    NullSoundDevice device(NullSoundOptions{22050, "", false});
    ASSERT_TRUE(device.StartOutput());
    auto buffer = device.CreateBuffer(SoundFormat{2, 22050, 16}, 22050 * 4, false);
    ASSERT_TRUE(buffer->Play(false));
    platform::headless::AdvanceTestTime(200);
    buffer->Stop();
    platform::headless::AdvanceTestTime(200);
    EXPECT_EQ(buffer->GetPosition(), 4410u * 4);
    EXPECT_TRUE(buffer->SetPosition(103));
    EXPECT_EQ(buffer->GetPosition(), 100u);
    EXPECT_FALSE(buffer->SetPosition(22050 * 4));
}

TEST_F(SoundMixerTest, ResamplingInterpolatesBetweenFrames) {
    NullSoundDevice device(NullSoundOptions{22050, "", false});
    auto buffer = device.CreateBuffer(SoundFormat{1, 11025, 16}, 8, false);
    Fill16(*buffer, {0, 1000, 2000, 3000});
    ASSERT_TRUE(buffer->Play(false));
    std::vector<int16_t> out(20);
    device.Mixer().Mix(out.data(), 10);
    const int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST_F(SoundMixerTest, EightBitSamplesAreCentred) {
    NullSoundDevice device(NullSoundOptions{22050, "", false});
    auto buffer = device.CreateBuffer(SoundFormat{1, 22050, 8}, 4, false);
    SoundLock lock;
    ASSERT_TRUE(buffer->Lock(0, 0, lock));
    EXPECT_EQ(lock.bytes, std::vector<uint8_t>(4, 0x80));
    lock.bytes = {0x80, 0xff, 0x00, 0x90};
    ASSERT_TRUE(buffer->Unlock(lock));
    ASSERT_TRUE(buffer->Play(false));
    std::vector<int16_t> out(8);
    device.Mixer().Mix(out.data(), 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 127 * 256);
    EXPECT_EQ(out[4], -128 * 256);
    EXPECT_EQ(out[6], 16 * 256);
}

TEST_F(SoundMixerTest, LockWrapsAroundTheEnd) {
    NullSoundDevice device(NullSoundOptions{});
    auto buffer = device.CreateBuffer(SoundFormat{1, 22050, 8}, 8, false);
    SoundLock lock;
    ASSERT_TRUE(buffer->Lock(6, 4, lock));
    lock.bytes = {1, 2, 3, 4};
    ASSERT_TRUE(buffer->Unlock(lock));
    ASSERT_TRUE(buffer->Lock(0, 0, lock));
    EXPECT_EQ(lock.bytes, (std::vector<uint8_t>{3, 4, 0x80, 0x80, 0x80, 0x80, 1, 2}));
    EXPECT_FALSE(buffer->Lock(0, 9, lock));
    EXPECT_FALSE(buffer->Lock(8, 1, lock));
}

TEST_F(SoundMixerTest, DuplicateSharesSamplesButNotState) {
    NullSoundDevice device(NullSoundOptions{22050, "", false});
    ASSERT_TRUE(device.StartOutput());
    auto original = device.CreateBuffer(SoundFormat{1, 22050, 16}, 22050 * 2, false);
    original->SetVolume(-300);
    auto copy = device.DuplicateBuffer(*original);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetVolume(), -300);
    Fill16(*original, std::vector<int16_t>(22050, 1234));
    SoundLock lock;
    ASSERT_TRUE(copy->Lock(0, 4, lock));
    EXPECT_EQ(lock.bytes, (std::vector<uint8_t>{0xd2, 0x04, 0xd2, 0x04}));
    ASSERT_TRUE(copy->Play(false));
    platform::headless::AdvanceTestTime(100);
    EXPECT_FALSE(original->IsPlaying());
    EXPECT_EQ(original->GetPosition(), 0u);
    EXPECT_EQ(copy->GetPosition(), 2205u * 2);
    original.reset();
    platform::headless::AdvanceTestTime(100);
    EXPECT_EQ(copy->GetPosition(), 4410u * 2);
}

TEST_F(SoundMixerTest, LostBuffersRefuseUntilRestored) {
    NullSoundDevice device(NullSoundOptions{22050, "", false});
    ASSERT_TRUE(device.StartOutput());
    auto buffer = device.CreateBuffer(SoundFormat{1, 22050, 16}, 22050 * 2, false);
    Fill16(*buffer, std::vector<int16_t>(22050, 500));
    ASSERT_TRUE(buffer->Play(true));
    device.LoseAllBuffers();
    EXPECT_TRUE(buffer->GetStatus().lost);
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_FALSE(buffer->Play(true));
    SoundLock lock;
    EXPECT_FALSE(buffer->Lock(0, 0, lock));
    EXPECT_TRUE(buffer->Restore());
    ASSERT_TRUE(buffer->Lock(0, 2, lock));
    EXPECT_EQ(lock.bytes, (std::vector<uint8_t>{0, 0}));
    EXPECT_TRUE(buffer->Play(true));
}

TEST_F(SoundMixerTest, BuffersOutlivingTheDeviceFailSafely) {
    std::unique_ptr<SoundBuffer> buffer;
    {
        NullSoundDevice device(NullSoundOptions{});
        buffer = device.CreateBuffer(SoundFormat{1, 22050, 16}, 100, false);
    }
    EXPECT_FALSE(buffer->Play(false));
    SoundLock lock;
    EXPECT_FALSE(buffer->Lock(0, 0, lock));
}

TEST_F(SoundMixerTest, SumsClipAtTheSampleRange) {
    NullSoundDevice device(NullSoundOptions{22050, "", false});
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(device.CreateBuffer(SoundFormat{1, 22050, 16}, 200, false));
        Fill16(*buffers.back(), std::vector<int16_t>(100, i == 2 ? -30000 : 20000));
    }
    buffers[0]->Play(false);
    buffers[1]->Play(false);
    std::vector<int16_t> out(2);
    device.Mixer().Mix(out.data(), 1);
    EXPECT_EQ(out[0], 32767);
    buffers[2]->Play(false);
    device.Mixer().Mix(out.data(), 1);
    EXPECT_EQ(out[0], 10000);
}

} // namespace
