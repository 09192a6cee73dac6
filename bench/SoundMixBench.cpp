// Mixing 128 playing sound buffers into 44.1 kHz stereo: our mixer with resampling, gain and pan, and with
// every buffer at the output rate at full gain; the floor is plain summing of the same 128 streams with no
// resampling, gain or pan. Each iteration makes one second of sound; "rt_factor" is how many times faster
// than real time that is, and the ratios compare the mixer with the floor.
#include "RatioReporter.h"

#include "platform/audio/SoundDevice.h"
#include "platform/headless/NullSoundDevice.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kStreams = 128;
constexpr int kOutputRate = 44100;
constexpr int kBlock = 1024;

std::vector<int16_t> Stream(std::mt19937& random, size_t frames) {
    std::uniform_int_distribution<int> sample(-8000, 8000);
    std::vector<int16_t> samples(frames);
    for (int16_t& s : samples)
        s = static_cast<int16_t>(sample(random));
    return samples;
}

void MixOneSecond(benchmark::State& state, bool resample) {
    platform::headless::NullSoundDevice device({kOutputRate, "", false});
    std::mt19937 random(7);
    std::uniform_int_distribution<int> rate(11025, 44100), volume(-3000, 0), pan(-1100, 1100);
    std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
    for (int i = 0; i < kStreams; ++i) {
        int sourceRate = resample ? 22050 : kOutputRate;
        auto buffer =
            device.CreateBuffer({1, sourceRate, 16}, static_cast<uint32_t>(sourceRate * 2 * 2), false);
        std::vector<int16_t> samples = Stream(random, static_cast<size_t>(sourceRate) * 2);
        platform::SoundLock lock;
        buffer->Lock(0, 0, lock);
        std::memcpy(lock.bytes.data(), samples.data(), lock.bytes.size());
        buffer->Unlock(lock);
        if (resample) {
            buffer->SetFrequency(static_cast<uint32_t>(rate(random)));
            buffer->SetVolume(volume(random));
            buffer->SetPan(pan(random));
        }
        buffer->Play(true);
        buffers.push_back(std::move(buffer));
    }
    std::vector<int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (int done = 0; done < kOutputRate; done += kBlock)
            device.Mixer().Mix(out.data(), std::min(kBlock, kOutputRate - done));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rt_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void MixResampled(benchmark::State& state) {
    MixOneSecond(state, true);
}
BENCHMARK(MixResampled)->Unit(benchmark::kMillisecond);

void MixAtOutputRate(benchmark::State& state) {
    MixOneSecond(state, false);
}
BENCHMARK(MixAtOutputRate)->Unit(benchmark::kMillisecond);

// The floor: the same number of 16-bit streams summed frame by frame, clamped, written to both sides.
void PlainSum(benchmark::State& state) {
    std::mt19937 random(7);
    std::vector<std::vector<int16_t>> streams;
    for (int i = 0; i < kStreams; ++i)
        streams.push_back(Stream(random, static_cast<size_t>(kOutputRate) * 2));
    std::vector<int16_t> out(kBlock * 2);
    std::vector<int32_t> sum(kBlock);
    for (auto _ : state) {
        for (int done = 0; done < kOutputRate; done += kBlock) {
            int frames = std::min(kBlock, kOutputRate - done);
            std::fill(sum.begin(), sum.begin() + frames, 0);
            for (const auto& stream : streams) {
                const int16_t* source = stream.data() + done;
                for (int i = 0; i < frames; ++i)
                    sum[static_cast<size_t>(i)] += source[i];
            }
            for (int i = 0; i < frames; ++i) {
                int16_t v = static_cast<int16_t>(std::clamp(sum[static_cast<size_t>(i)], -32768, 32767));
                out[2 * static_cast<size_t>(i)] = v;
                out[2 * static_cast<size_t>(i) + 1] = v;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["rt_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainSum)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"MixResampled", "PlainSum"}, {"MixAtOutputRate", "PlainSum"}});
}
