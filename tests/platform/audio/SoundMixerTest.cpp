// The mixer's laws on the clocked null device: decibel gain, pan, cursors moving with the clock,
// resampling, duplicates sharing samples, lost buffers; and its output against the mixing law written as a
// plain loop, one frame at a time.
#include "platform/audio/SoundDevice.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/TestClock.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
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

TEST_F(SoundMixerTest, HalfwaySumsRoundToEven) {
    NullSoundDevice device(NullSoundOptions{22050, "", false});
    auto buffer = device.CreateBuffer(SoundFormat{1, 11025, 16}, 12, false);
    Fill16(*buffer, {0, 1, 2, 3, -1, -2});
    ASSERT_TRUE(buffer->Play(false));
    std::vector<int16_t> out(24);
    device.Mixer().Mix(out.data(), 12);
    // Every other frame lies halfway: 0.5, 1.5, 2.5, 1, -1.5, then the last frame held.
    const int16_t expected[] = {0, 0, 1, 2, 2, 2, 3, 1, -1, -2, -2, -2};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[2 * i], expected[i]) << i;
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

// One voice of the plain mixing loop: the samples and the playback state the mixer keeps.
struct PlainVoice {
    SoundFormat format;
    std::vector<uint8_t> bytes;
    uint32_t frequency = 0;
    int32_t volume = 0, pan = 0;
    bool looping = false;
    bool playing = true;
    uint64_t position = 0; // frames, 32.32
};

float PlainSample(const PlainVoice& voice, uint64_t index) {
    if (voice.format.bitsPerSample == 8)
        return static_cast<float>((static_cast<int>(voice.bytes[index]) - 0x80) * 256);
    return static_cast<float>(
        static_cast<int16_t>(voice.bytes[2 * index] | (voice.bytes[2 * index + 1] << 8)));
}

// The mixing law frame by frame: linear interpolation towards the next frame (the first again when looping,
// the same at the end otherwise), the sides scaled by their gains, the sum rounded and clipped.
std::vector<int16_t> PlainMix(std::vector<PlainVoice>& voices, int outputRate, int frames) {
    std::vector<float> sum(static_cast<size_t>(frames) * 2, 0.0f);
    for (PlainVoice& voice : voices) {
        float left, right;
        platform::SoundMixer::ChannelGains(voice.volume, voice.pan, left, right);
        const int channels = voice.format.channels;
        const uint64_t frameCount = voice.bytes.size() / static_cast<size_t>(voice.format.BlockSize());
        const uint64_t end = frameCount << 32;
        const uint64_t step =
            (static_cast<uint64_t>(voice.frequency) << 32) / static_cast<uint64_t>(outputRate);
        for (int i = 0; i < frames && voice.playing; ++i) {
            uint64_t index = voice.position >> 32;
            float l, r;
            if (step == uint64_t(1) << 32) {
                l = PlainSample(voice, index * channels);
                r = channels == 2 ? PlainSample(voice, index * channels + 1) : l;
            } else {
                uint64_t next = index + 1 >= frameCount ? (voice.looping ? 0 : index) : index + 1;
                float f = static_cast<float>(static_cast<int64_t>(voice.position & 0xffffffffu)) *
                          (1.0f / 4294967296.0f);
                float l0 = PlainSample(voice, index * channels);
                l = l0 + (PlainSample(voice, next * channels) - l0) * f;
                r = l;
                if (channels == 2) {
                    float r0 = PlainSample(voice, index * channels + 1);
                    r = r0 + (PlainSample(voice, next * channels + 1) - r0) * f;
                }
            }
            sum[2 * static_cast<size_t>(i)] += l * left;
            sum[2 * static_cast<size_t>(i) + 1] += r * right;
            voice.position += step;
            if (voice.position >= end) {
                if (!voice.looping) {
                    voice.position = 0;
                    voice.playing = false;
                } else {
                    voice.position %= end;
                }
            }
        }
    }
    std::vector<int16_t> out(sum.size());
    for (size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::nearbyint(sum[i]), -32768.0f, 32767.0f));
    return out;
}

TEST_F(SoundMixerTest, OutputEqualsThePlainMixingLoop) {
    struct Voice {
        int channels, bits, frames;
        uint32_t frequency;
        int32_t volume, pan;
        bool looping;
        int startFrame;
        // Set after the first blocks: a frequency (0: unchanged), a volume and a pan (1: unchanged).
        uint32_t laterFrequency;
        int32_t laterVolume, laterPan;
    };
    struct Case {
        const char* name;
        int outputRate;
        std::vector<Voice> voices;
    } cases[] = {
        {"16-bit mono upsampled, wrapping soon", 44100, {{1, 16, 1000, 22050, 0, 0, true, 990, 0, 1, 1}}},
        {"16-bit stereo resampled, ending inside a block",
         44100,
         {{2, 16, 50, 31337, -300, 500, false, 0, 0, 1, 1}}},
        {"8-bit mono, a buffer of three frames", 44100, {{1, 8, 3, 11025, 0, -700, true, 1, 0, 1, 1}}},
        {"8-bit stereo downsampled", 22050, {{2, 8, 400, 48000, -1200, 0, true, 0, 0, 1, 1}}},
        {"16-bit mono at the output rate", 22050, {{1, 16, 777, 22050, -50, 0, true, 700, 0, 1, 1}}},
        {"16-bit stereo at the output rate, ending",
         44100,
         {{2, 16, 300, 44100, 0, 1100, false, 10, 0, 1, 1}}},
        {"slowest rate over one frame", 44100, {{1, 16, 1, 100, 0, 0, true, 0, 0, 1, 1}}},
        {"fastest rate, several wraps per output frame", 8000, {{1, 16, 7, 200000, 0, 0, true, 3, 0, 1, 1}}},
        {"silent and one-sided",
         44100,
         {{1, 16, 500, 30000, -10000, 0, true, 0, 0, 1, 1}, {2, 16, 500, 30000, 0, 10000, true, 0, 0, 1, 1}}},
        {"rate changed while playing: the fraction stays",
         44100,
         {{1, 16, 900, 17000, 0, 0, true, 0, 44100, 1, 1}, {2, 8, 900, 44100, 0, 0, true, 0, 12345, 1, 1}}},
        {"rates next to the output rate, one either side",
         44100,
         {{1, 16, 3000, 44099, 0, 0, true, 2990, 0, 1, 1},
          {2, 16, 3000, 44101, -100, 200, true, 5, 0, 1, 1}}},
        {"twice the output rate exactly and just past it",
         22050,
         {{1, 16, 2500, 44100, 0, 0, false, 17, 0, 1, 1}, {2, 8, 2500, 44101, 0, -300, true, 2400, 0, 1, 1}}},
        {"between once and twice the rate, ending and wrapping",
         44100,
         {{2, 16, 700, 61000, -400, 0, false, 3, 0, 1, 1},
          {1, 8, 640, 70000, 0, 800, true, 600, 0, 1, 1},
          {1, 16, 9, 52000, 0, 0, true, 0, 0, 1, 1}}},
        {"the pan's extremes, changed while playing",
         44100,
         {{1, 16, 1000, 30000, 0, -10000, true, 0, 0, 1, 10000},
          {2, 16, 1000, 50000, -200, 10000, true, 0, 0, -10000, -10000}}},
        {"volume changed while playing, the rate too",
         44100,
         {{2, 8, 1500, 20000, 0, 0, true, 0, 60000, -2500, 1},
          {1, 16, 1500, 60000, -800, 300, true, 0, 20000, 0, 1}}},
        {"many voices summed and clipped",
         44100,
         {{1, 16, 2000, 22050, 0, 0, true, 0, 0, 1, 1},
          {2, 16, 1500, 32000, -200, 300, true, 100, 0, 1, 1},
          {1, 8, 1200, 11025, 0, -1100, true, 50, 0, 1, 1},
          {2, 8, 999, 44100, 0, 0, false, 0, 0, 1, 1},
          {1, 16, 600, 48000, -100, 0, false, 300, 0, 1, 1},
          {2, 16, 2500, 44100, 0, 0, true, 2000, 0, 1, 1}}},
    };
    // Blocks of awkward lengths, so runs end and wrap at every place within a block.
    const int blocks[] = {1, 255, 1024, 37, 4096, 3};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullSoundDevice device(NullSoundOptions{c.outputRate, "", false});
        std::vector<std::unique_ptr<SoundBuffer>> buffers;
        std::vector<PlainVoice> plain;
        for (const Voice& v : c.voices) {
            SoundFormat format{v.channels, 22050, v.bits};
            auto buffer =
                device.CreateBuffer(format, static_cast<uint32_t>(v.frames * format.BlockSize()), false);
            ASSERT_TRUE(buffer);
            SoundLock lock;
            ASSERT_TRUE(buffer->Lock(0, 0, lock));
            for (uint8_t& byte : lock.bytes)
                byte = static_cast<uint8_t>(random());
            ASSERT_TRUE(buffer->Unlock(lock));
            ASSERT_TRUE(buffer->SetFrequency(v.frequency));
            ASSERT_TRUE(buffer->SetVolume(v.volume));
            ASSERT_TRUE(buffer->SetPan(v.pan));
            ASSERT_TRUE(buffer->SetPosition(static_cast<uint32_t>(v.startFrame * format.BlockSize())));
            ASSERT_TRUE(buffer->Play(v.looping));
            PlainVoice voice;
            voice.format = format;
            voice.bytes = lock.bytes;
            voice.frequency = v.frequency;
            voice.volume = v.volume;
            voice.pan = v.pan;
            voice.looping = v.looping;
            voice.position = static_cast<uint64_t>(v.startFrame) << 32;
            plain.push_back(voice);
            buffers.push_back(std::move(buffer));
        }
        int mixed = 0;
        for (size_t b = 0; b < std::size(blocks); ++b) {
            if (b == 3)
                for (size_t k = 0; k < c.voices.size(); ++k) {
                    const Voice& v = c.voices[k];
                    if (v.laterFrequency) {
                        ASSERT_TRUE(buffers[k]->SetFrequency(v.laterFrequency));
                        plain[k].frequency = v.laterFrequency;
                    }
                    if (v.laterVolume != 1) {
                        ASSERT_TRUE(buffers[k]->SetVolume(v.laterVolume));
                        plain[k].volume = v.laterVolume;
                    }
                    if (v.laterPan != 1) {
                        ASSERT_TRUE(buffers[k]->SetPan(v.laterPan));
                        plain[k].pan = v.laterPan;
                    }
                }
            std::vector<int16_t> out(static_cast<size_t>(blocks[b]) * 2);
            device.Mixer().Mix(out.data(), blocks[b]);
            std::vector<int16_t> expected = PlainMix(plain, c.outputRate, blocks[b]);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], expected[i])
                    << "frame " << mixed + static_cast<int>(i / 2) << " side " << i % 2;
            mixed += blocks[b];
        }
        for (size_t k = 0; k < plain.size(); ++k) {
            EXPECT_EQ(buffers[k]->IsPlaying(), plain[k].playing) << "voice " << k;
            EXPECT_EQ(buffers[k]->GetPosition(), static_cast<uint32_t>(plain[k].position >> 32) *
                                                     static_cast<uint32_t>(plain[k].format.BlockSize()))
                << "voice " << k;
        }
    }
}

} // namespace
