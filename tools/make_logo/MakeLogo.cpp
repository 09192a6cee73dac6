// make_logo draws the frames of the sample data set's logo video (a sun rising over the sea behind the
// name, fading in and out) as raw RGB, and writes its sound track as a 16-bit PCM WAV; ffmpeg joins the
// two into "Logo1.avi". Usage: make_logo <frames.rgb> <sound.wav>
#include "platform/ByteWriter.h"
#include "tools/common/TitleLetters.h"
#include "tools/common/WaveEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFramesPerSecond = 25;
constexpr double kSeconds = 3.0;
constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Pixel(int x, int y, double t) {
    double horizon = kHeight * 0.62;
    Rgb colour;
    if (y < horizon) {
        colour = Mix({40, 70, 150}, {250, 170, 90}, y / horizon);
    } else {
        double wave = std::sin(x * 0.08 + t * 3.0 + y * 0.3) * 0.5 + 0.5;
        colour = Mix({20, 60, 120}, {40, 110, 170}, 0.6 * wave * (y - horizon) / (kHeight - horizon) + 0.2);
    }
    double sunY = horizon + 30 - 70 * std::min(1.0, t / 2.0);
    double dx = x - kWidth * 0.5, dy = y - sunY;
    if (y < horizon && dx * dx + dy * dy < 28 * 28)
        colour = {255, 220, 120};
    double reveal = std::clamp((t - 0.8) / 0.8, 0.0, 1.0);
    const std::string name = "KORVANE";
    int cell = 5, letterWidth = 6 * cell,
        left = (kWidth - letterWidth * static_cast<int>(name.size()) + cell) / 2;
    int top = 40;
    int column = (x - left) / letterWidth, inX = (x - left) % letterWidth / cell, inY = (y - top) / cell;
    if (x >= left && column < static_cast<int>(name.size()) && inX < 5 && y >= top && inY < 7 &&
        tools::TitleLetterPixel(name[column], inX, inY))
        colour = Mix(colour, {250, 250, 245}, reveal);
    double fade = std::clamp(std::min(t / 0.4, (kSeconds - t) / 0.4), 0.0, 1.0);
    return {colour.r * fade, colour.g * fade, colour.b * fade};
}

bool WriteSound(const char* path) {
    std::vector<int16_t> samples(static_cast<size_t>(kSeconds * kSampleRate));
    const double notes[] = {220.0, 277.18, 329.63, 440.0};
    for (size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        for (int n = 0; n < 4; ++n) {
            double start = 0.3 + 0.35 * n;
            if (t >= start)
                v += 0.18 * std::exp(-(t - start) * 1.5) * std::sin(2 * kPi * notes[n] * t);
        }
        v *= std::clamp((kSeconds - t) / 0.4, 0.0, 1.0);
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    }
    ByteWriter data;
    for (int16_t s : samples)
        data.WriteU16(static_cast<uint16_t>(s));
    return tools::WriteWave(path, kSampleRate, 1, 16, data.Bytes());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_logo <frames.rgb> <sound.wav>\n");
        return 2;
    }
    FILE* frames = std::fopen(argv[1], "wb");
    if (!frames) {
        std::fprintf(stderr, "make_logo: cannot write %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> row(kWidth * 3);
    int count = static_cast<int>(kSeconds * kFramesPerSecond);
    for (int f = 0; f < count; ++f) {
        double t = static_cast<double>(f) / kFramesPerSecond;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                Rgb c = Pixel(x, y, t);
                row[3 * x] = static_cast<uint8_t>(std::clamp(c.r, 0.0, 255.0));
                row[3 * x + 1] = static_cast<uint8_t>(std::clamp(c.g, 0.0, 255.0));
                row[3 * x + 2] = static_cast<uint8_t>(std::clamp(c.b, 0.0, 255.0));
            }
            std::fwrite(row.data(), 1, row.size(), frames);
        }
    }
    if (std::fclose(frames) != 0 || !WriteSound(argv[2])) {
        std::fprintf(stderr, "make_logo: cannot write the output\n");
        return 1;
    }
    return 0;
}
