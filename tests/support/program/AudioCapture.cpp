// The disk-audio capture of a whole-program run.
#include "tests/support/program/AudioCapture.h"

#include "platform/audio/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace e2e {

namespace {

// The normalised correlation of pattern at every place of signal where it fits whole.
std::vector<double> Correlation(const std::vector<float>& signal, const std::vector<float>& pattern) {
    std::vector<double> result;
    const size_t m = pattern.size();
    if (m == 0 || signal.size() < m)
        return result;
    double patternEnergy = 0;
    for (float v : pattern)
        patternEnergy += static_cast<double>(v) * v;
    if (patternEnergy <= 0)
        return result;
    double windowEnergy = 0;
    for (size_t i = 0; i < m; ++i)
        windowEnergy += static_cast<double>(signal[i]) * signal[i];
    result.resize(signal.size() - m + 1);
    for (size_t k = 0; k + m <= signal.size(); ++k) {
        if (k > 0) {
            windowEnergy += static_cast<double>(signal[k + m - 1]) * signal[k + m - 1] -
                            static_cast<double>(signal[k - 1]) * signal[k - 1];
            windowEnergy = std::max(windowEnergy, 0.0);
        }
        double dot = 0;
        for (size_t i = 0; i < m; ++i)
            dot += static_cast<double>(signal[k + i]) * pattern[i];
        result[k] = windowEnergy > 0 ? dot / std::sqrt(windowEnergy * patternEnergy) : 0.0;
    }
    return result;
}

} // namespace

std::vector<float> CaptureMono(const std::string& capture, size_t begin, size_t end, int block) {
    std::vector<float> mono;
    end = std::min(end, capture.size()) / 4 * 4;
    begin = std::min(begin, end) / 4 * 4;
    const size_t frames = (end - begin) / 4;
    if (block <= 0)
        return mono;
    mono.reserve(frames / static_cast<size_t>(block));
    for (size_t f = 0; f + static_cast<size_t>(block) <= frames; f += static_cast<size_t>(block)) {
        double sum = 0;
        for (int i = 0; i < block; ++i) {
            int16_t lr[2];
            std::memcpy(lr, capture.data() + begin + (f + static_cast<size_t>(i)) * 4, 4);
            sum += lr[0] + lr[1];
        }
        mono.push_back(static_cast<float>(sum / (2.0 * block)));
    }
    return mono;
}

std::vector<float> WaveMono(const std::string& path, int block) {
    platform::WaveFile file;
    if (file.Open(path) != platform::WaveOpenResult::Ok || block <= 0)
        return {};
    const platform::WaveInfo info = file.Info();
    std::vector<int16_t> samples(static_cast<size_t>(info.frames * info.channels));
    samples.resize(
        static_cast<size_t>(file.ReadShorts(samples.data(), static_cast<int64_t>(samples.size()))));
    const size_t channels = static_cast<size_t>(info.channels);
    const size_t frames = samples.size() / channels;
    // The mixer steps through the file at its rate over the output rate.
    const double step = static_cast<double>(info.sampleRate) / kCaptureRate;
    std::vector<float> played;
    for (double at = 0; static_cast<size_t>(at) < frames; at += step) {
        double sum = 0;
        for (size_t c = 0; c < channels; ++c)
            sum += samples[static_cast<size_t>(at) * channels + c];
        played.push_back(static_cast<float>(sum / static_cast<double>(channels)));
    }
    std::vector<float> mono;
    for (size_t f = 0; f + static_cast<size_t>(block) <= played.size(); f += static_cast<size_t>(block)) {
        double sum = 0;
        for (int i = 0; i < block; ++i)
            sum += played[f + static_cast<size_t>(i)];
        mono.push_back(static_cast<float>(sum / block));
    }
    return mono;
}

double Rms(const std::vector<float>& signal) {
    if (signal.empty())
        return 0;
    double sum = 0;
    for (float v : signal)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(signal.size()));
}

std::vector<size_t> FindSound(const std::vector<float>& signal, const std::vector<float>& pattern,
                              double threshold) {
    const std::vector<double> correlation = Correlation(signal, pattern);
    std::vector<size_t> places;
    const size_t m = pattern.size();
    for (size_t k = 0; k < correlation.size();) {
        if (correlation[k] < threshold) {
            ++k;
            continue;
        }
        size_t best = k;
        const size_t stretchEnd = std::min(correlation.size(), k + m);
        for (size_t j = k; j < stretchEnd; ++j)
            if (correlation[j] > correlation[best])
                best = j;
        places.push_back(best);
        k = best + m;
    }
    return places;
}

double BestMatch(const std::vector<float>& signal, const std::vector<float>& pattern) {
    const std::vector<double> correlation = Correlation(signal, pattern);
    return correlation.empty() ? 0.0 : *std::max_element(correlation.begin(), correlation.end());
}

} // namespace e2e
