// Mutation fuzzing of WAV reading under the sanitizers: damaged 8-bit and 16-bit, mono and stereo files
// (with a fact chunk, odd sizes, several rates) are opened and read through the platform's wave reader and
// then loaded, played and serviced as static, streamed and looping sounds on the clocked null device,
// whose mixer runs as the test clock advances. Every file must be played or refused without any access
// outside the sample buffers.
// Usage: wave_fuzz [iterations]
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "platform/audio/WaveFile.h"
#include "platform/headless/NullSoundDevice.h"
#include "platform/headless/TestClock.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ByteMutator.h"
#include "tests/support/writers/WaveFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Valid files: a chunk the reader must skip between "fmt " and "data" in some of them.
std::vector<std::vector<uint8_t>> Fixtures() {
    struct Shape {
        int rate, channels, bits, frames;
    } shapes[] = {{22050, 1, 16, 1200}, {11025, 2, 16, 600}, {8000, 1, 8, 1601}, {44100, 2, 8, 307}};
    std::vector<std::vector<uint8_t>> fixtures;
    int seed = 1;
    for (const Shape& s : shapes) {
        wavefixtures::WriteWave("fixture.wav", s.rate, s.channels, s.bits,
                                wavefixtures::Signal(s.frames * s.channels, seed++));
        const std::string text = ReadText("fixture.wav");
        std::vector<uint8_t> bytes(text.begin(), text.end());
        fixtures.push_back(bytes);
        // The same with a "fact" chunk after the format chunk.
        const uint8_t fact[] = {'f', 'a', 'c', 't', 4, 0, 0, 0, 1, 2, 3, 4};
        bytes.insert(bytes.begin() + 36, std::begin(fact), std::end(fact));
        const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riff >> (8 * i));
        fixtures.push_back(bytes);
    }
    std::filesystem::remove("fixture.wav");
    return fixtures;
}

// Opens and reads the whole file in uneven pieces through the platform reader.
int64_t ReadThroughPlatform(const std::string& path) {
    platform::WaveFile file;
    if (file.Open(path) != platform::WaveOpenResult::Ok)
        return 0;
    std::vector<int16_t> samples(1021 * 2);
    int64_t total = 0;
    for (int64_t got;
         (got = file.ReadShorts(samples.data(), static_cast<int64_t>(samples.size()) - total % 3)) > 0;)
        total += got;
    return total;
}

// Loads, plays and services the file as the game's sounds do, the clock running between services.
void PlayAsSound(const char* name, bool streaming, bool looping, int frames) {
    Sound sound;
    sound.SetFileName(name);
    sound.SetStreaming(streaming);
    sound.SetLooping(looping);
    if (!sound.Load())
        return;
    sound.SetVolume(0.7f);
    sound.SetPan(-0.3f);
    sound.SetFrequencyFactor(1.5f);
    sound.Play();
    for (int f = 0; f < frames; ++f) {
        platform::headless::AdvanceTestTime(97);
        sound.Service(0.097f);
        if (f == frames / 2)
            sound.Rewind();
    }
    Sound copy;
    if (!streaming && copy.DuplicateFrom(sound)) {
        copy.Play();
        platform::headless::AdvanceTestTime(50);
        platform::headless::CurrentNullSoundDevice()->CatchUp();
    }
    sound.Stop();
}

} // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 400;
    WorkFolder folder;
    std::filesystem::create_directory("Sounds");
    platform::headless::InstallTestClock(1000);
    platform::headless::UseNullSound({22050, "", false});
    if (!InitSound()) {
        std::fprintf(stderr, "wave_fuzz: the null sound device did not start\n");
        return 1;
    }

    const std::vector<std::vector<uint8_t>> fixtures = Fixtures();
    for (const std::vector<uint8_t>& fixture : fixtures) {
        WriteBytes("Sounds/fuzz.wav", fixture);
        if (ReadThroughPlatform("Sounds/fuzz.wav") == 0) {
            std::fprintf(stderr, "wave_fuzz: a fixture does not read\n");
            return 1;
        }
    }

    std::mt19937 rng(20261216);
    int opened = 0;
    for (int i = 0; i < iterations; ++i) {
        WriteBytes("Sounds/fuzz.wav",
                   fuzzing::Mutate(fixtures[static_cast<size_t>(i) % fixtures.size()], rng));
        if (ReadThroughPlatform("Sounds/fuzz.wav") > 0)
            ++opened;
        PlayAsSound("Sounds\\fuzz.wav", (i & 1) != 0, i % 4 == 3, 12);
    }

    CleanupSound();
    platform::headless::RemoveTestClock();
    std::printf("wave_fuzz: %d mutated files, %d read, none crashed\n", iterations, opened);
    return 0;
}
