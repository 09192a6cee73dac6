// The real sound device through SDL's disk audio driver: what our mixer hands SDL's audio thread is
// written to a file, which must hold the played sound at the level the decibel law gives.
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "platform/audio/WaveFile.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/system/Clock.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace {

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        platform::sdl::UseSdlSound();
    }
    void TearDown() override { CleanupSound(); }
    TempFolder folder;
    const std::string& root = folder.Path();
};

TEST_F(SdlSoundTest, PlayedSoundReachesTheOutputAtItsLevel) {
    struct Case {
        float volume;
        double gain;
    } cases[] = {{1.0f, 1.0}, {0.8f, 0.1}};
    std::vector<int16_t> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(12000.0 * std::cos(i * 2.0 * M_PI * 441.0 / 44100.0)));
    std::string wave = root + "/Tone.wav";
    {
        platform::WaveWriter writer;
        ASSERT_TRUE(writer.Open(wave, 44100, 1));
        ASSERT_TRUE(writer.Write(tone.data(), static_cast<int64_t>(tone.size())));
    }
    int index = 0;
    for (const Case& c : cases) {
        std::string raw = root + "/out" + std::to_string(index++) + ".raw";
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        ASSERT_TRUE(InitSound());
        Sound sound;
        sound.SetFileName(wave.c_str());
        ASSERT_TRUE(sound.Load());
        sound.SetVolume(c.volume);
        sound.Play();
        for (int i = 0; i < 200 && sound.IsPlaying(); ++i)
            platform::SleepMs(10);
        EXPECT_FALSE(sound.IsPlaying());
        platform::SleepMs(100);
        sound.Unload();
        CleanupSound();

        std::ifstream in(raw, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        size_t first = 0;
        while (first < out.size() && out[first] == 0)
            ++first;
        ASSERT_LE(first + 2 * tone.size(), out.size()) << c.volume;
        int worst = 0;
        for (size_t i = 0; i < tone.size(); ++i) {
            double expected = tone[i] * c.gain;
            worst = std::max(worst, static_cast<int>(std::abs(out[first + 2 * i] - expected)));
            worst = std::max(worst, static_cast<int>(std::abs(out[first + 2 * i + 1] - expected)));
        }
        EXPECT_LE(worst, 1) << c.volume;
    }
}

TEST_F(SdlSoundTest, BuffersChangeWhileTheAudioThreadMixes) {
    // The disk driver without delay calls the mixer back to back, so every operation below meets it.
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::string wave = root + "/Noise.wav";
    std::string loop = root + "/Loop.wav";
    {
        std::vector<int16_t> samples(22050);
        std::mt19937 random(3);
        for (int16_t& v : samples)
            v = static_cast<int16_t>(random() % 20000 - 10000);
        platform::WaveWriter writer;
        ASSERT_TRUE(writer.Open(wave, 22050, 1));
        writer.Write(samples.data(), static_cast<int64_t>(samples.size()));
        writer.Close();
        ASSERT_TRUE(writer.Open(loop, 22050, 2));
        writer.Write(samples.data(), static_cast<int64_t>(samples.size() / 2));
    }
    ASSERT_TRUE(InitSound());
    Sound stream;
    stream.SetFileName(loop.c_str());
    stream.SetStreaming(true);
    stream.SetLooping(true);
    ASSERT_TRUE(stream.Load());
    stream.Play();
    std::vector<std::unique_ptr<Sound>> sounds;
    auto first = std::make_unique<Sound>();
    first->SetFileName(wave.c_str());
    ASSERT_TRUE(first->Load());
    sounds.push_back(std::move(first));
    std::mt19937 random(9);
    uint32_t end = platform::TimeGetTime() + 1500;
    int operations = 0;
    while (platform::TimeGetTime() < end) {
        Sound& sound = *sounds[random() % sounds.size()];
        switch (random() % 8) {
        case 0:
            sound.Play();
            break;
        case 1:
            sound.Stop();
            break;
        case 2:
            sound.SetVolume(static_cast<float>(random() % 100) / 100.0f);
            sound.SetPan(static_cast<float>(random() % 200) / 100.0f - 1.0f);
            break;
        case 3:
            sound.SetFrequencyFactor(0.5f + static_cast<float>(random() % 100) / 50.0f);
            break;
        case 4:
            if (sounds.size() < 64) {
                auto copy = std::make_unique<Sound>();
                copy->DuplicateFrom(*sounds[0]);
                copy->Play();
                sounds.push_back(std::move(copy));
            }
            break;
        case 5:
            if (sounds.size() > 1)
                sounds.erase(sounds.begin() + 1 + static_cast<long>(random() % (sounds.size() - 1)));
            break;
        case 6:
            sound.Rewind();
            break;
        default:
            stream.Service(0.001f);
            break;
        }
        ++operations;
    }
    EXPECT_GT(operations, 1000);
    EXPECT_TRUE(stream.IsPlaying());
    sounds.clear();
    stream.Unload();
    CleanupSound();
}

} // namespace
