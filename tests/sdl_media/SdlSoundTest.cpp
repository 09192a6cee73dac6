// The real sound device through SDL's disk audio driver: what our mixer hands SDL's audio thread is
// written to a file, which must hold the played sound at the level the decibel law gives.
#include "engine/Sound.h"
#include "engine/SoundSystem.h"
#include "platform/Clock.h"
#include "platform/WaveFile.h"
#include "platform/sdl/SdlSoundDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-sdlsound-XXXXXX";
        root = mkdtemp(pattern);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        platform::sdl::UseSdlSound();
    }
    void TearDown() override {
        CleanupSound();
        std::filesystem::remove_all(root);
    }
    std::string root;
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

} // namespace
