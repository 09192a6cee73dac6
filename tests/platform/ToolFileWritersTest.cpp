// The files the tools write for the data set (tools/common) read back through the platform's own readers:
// a TGA's pixels, alpha and orientation; a WAV's format and samples, 8-bit and 16-bit.
#include "platform/ByteWriter.h"
#include "platform/audio/WaveFile.h"
#include "platform/image/TgaDecoder.h"
#include "tools/common/TgaWriter.h"
#include "tools/common/TitleLetters.h"
#include "tools/common/WaveEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(ToolTgaWriter, TheDecoderReadsBackEveryPixelTopRowFirst) {
    const int width = 3, height = 2;
    const std::vector<uint32_t> pixels = {0xFF102030, 0x80405060, 0x00708090,
                                          0x01A0B0C0, 0xFFFFFFFF, 0x7F000000};
    std::vector<uint8_t> bytes = tools::EncodeTga(width, height, pixels);
    ASSERT_EQ(bytes.size(), 18u + 4u * pixels.size());
    platform::DecodedImage image;
    std::string error;
    ASSERT_TRUE(platform::DecodeTga(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_FALSE(image.paletted);
    EXPECT_EQ(image.fileFormat, platform::PixelFormat::A8R8G8B8);
    EXPECT_EQ(image.pixels, pixels);
}

TEST(ToolWaveEncoding, TheWaveReaderReadsBackTheFormatAndTheSamples) {
    // Files of this process in gtest's temporary folder, removed at the end.
    const std::string prefix = ::testing::TempDir() + "korvane-tool-wave-" + std::to_string(::getpid()) + "-";
    struct Case {
        int rate, channels, bits;
    };
    for (const Case& c : std::vector<Case>{{22050, 1, 16}, {11025, 2, 16}, {8000, 1, 8}}) {
        ByteWriter samples;
        std::vector<int16_t> expected;
        for (int i = 0; i < 8 * c.channels; ++i) {
            if (c.bits == 8) {
                samples.WriteU8(static_cast<uint8_t>(128 + i * 10));
                expected.push_back(static_cast<int16_t>(i * 10 * 256));
            } else {
                samples.WriteU16(static_cast<uint16_t>(i * 1000 - 3000));
                expected.push_back(static_cast<int16_t>(i * 1000 - 3000));
            }
        }
        const std::string path = prefix + std::to_string(c.bits) + "x" + std::to_string(c.channels) + ".wav";
        ASSERT_TRUE(tools::WriteWave(path, c.rate, c.channels, c.bits, samples.Bytes()));
        platform::WaveFile wave;
        ASSERT_EQ(wave.Open(path), platform::WaveOpenResult::Ok) << path;
        EXPECT_EQ(wave.Info().sampleRate, c.rate);
        EXPECT_EQ(wave.Info().channels, c.channels);
        EXPECT_EQ(wave.Info().bitsPerSample, c.bits);
        EXPECT_EQ(wave.Info().frames, 8);
        std::vector<int16_t> read(expected.size() + 4);
        ASSERT_EQ(wave.ReadShorts(read.data(), static_cast<int64_t>(read.size())),
                  static_cast<int64_t>(expected.size()));
        read.resize(expected.size());
        EXPECT_EQ(read, expected) << path;
        wave.Close();
        std::filesystem::remove(path);
    }
}

TEST(ToolTitleLetters, EveryLetterOfTheNameIsInkedInEveryRow) {
    for (char letter : std::string("KORVANE")) {
        for (int row = 0; row < tools::kTitleLetterRows; ++row) {
            bool rowInked = false;
            for (int column = 0; column < tools::kTitleLetterColumns; ++column)
                rowInked = rowInked || tools::TitleLetterPixel(letter, column, row);
            EXPECT_TRUE(rowInked) << letter << " row " << row;
        }
    }
    EXPECT_FALSE(tools::TitleLetterPixel('K', 5, 0));
    EXPECT_FALSE(tools::TitleLetterPixel('K', 0, 7));
    EXPECT_FALSE(tools::TitleLetterPixel('Z', 0, 0));
}

} // namespace
