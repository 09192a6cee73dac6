// Pictures a user may drop into the data, through the real viewer under Xvfb: headers that declare pictures
// of gigabytes over a few hundred bytes are refused at once, with their reason, at the memory a plain run
// takes; a real picture too large for a small machine is refused under a limited address space instead of
// ending the program; grey-with-alpha TGA and CMYK JPEG show in the colours an independent decoder reads.
#include "tests/support/program/GameRun.h"
#include "tests/support/writers/JpegBytes.h"
#include "tests/support/writers/ModelFixtures.h"
#include "tests/support/writers/TgaBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The ink mixes of the two CMYK files and what they are as colours ((255 - ink) (255 - k) / 255 per channel).
const std::vector<uint8_t> kAdobeInk = {0, 128, 255, 51};
const std::vector<uint8_t> kPlainInk = {255, 0, 128, 0};
const int kPlainRgb[3] = {0, 255, 127};

struct Quad {
    const char* texture;
};
// The pictures a plain run shows, and the hostile ones.
const std::vector<Quad> kGood = {{"greyalpha.tga"}, {"cmyk-adobe.jpg"}, {"cmyk-plain.jpg"}};
const std::vector<Quad> kHostile = {{"huge.jpg"}, {"huge16k.jpg"}, {"huge.tga"}, {"huge.png"}};

// A model of one upright square per picture, lit by itself, the good ones in a row across the view and the
// others below them.
std::string ModelDescription(const std::vector<Quad>& quads) {
    std::ostringstream out;
    out << "version 5\ntime 0 1\n";
    for (size_t i = 0; i < quads.size(); ++i)
        out << "material " << i + 1 << " diffuse 1 1 1 emissive twosided texture " << quads[i].texture
            << "\n";
    out << "node root\nkey 0 0 0 0 0 0 0 1 1\n";
    for (size_t i = 0; i < quads.size(); ++i) {
        float x0 =
            i < 3 ? -750.0f + 500.0f * static_cast<float>(i) : -750.0f + 400.0f * static_cast<float>(i - 3);
        float width = i < 3 ? 500.0f : 300.0f;
        float z0 = i < 3 ? -250.0f : -700.0f, height = i < 3 ? 500.0f : 300.0f;
        out << "node q" << i << " parent root mesh " << i + 1 << "\n";
        out << "vertex " << x0 << " 0 " << z0 << " 0 -1 0 0xFFFFFFFF 0 1\n";
        out << "vertex " << x0 + width << " 0 " << z0 << " 0 -1 0 0xFFFFFFFF 1 1\n";
        out << "vertex " << x0 + width << " 0 " << z0 + height << " 0 -1 0 0xFFFFFFFF 1 0\n";
        out << "vertex " << x0 << " 0 " << z0 + height << " 0 -1 0 0xFFFFFFFF 0 0\n";
        out << "face 0 1 2\nface 0 2 3\n";
    }
    return out.str();
}

// 58 bytes of run-length TGA that declare 16384 x 16384.
std::string HugeTga() {
    std::string s(18, '\0');
    s[2] = 10;
    s[13] = s[15] = 0x40;
    s[16] = 24;
    for (int i = 0; i < 10; ++i)
        s += std::string("\xFF\x10\x20\x30", 4);
    return s;
}

// A PNG of a few bytes whose header (checksum made right) declares 16384 x 16384 RGBA.
std::string HugePng() {
    const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                                 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00,
                                 0x08, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x18, 0x05, 0x00,
                                 0x00, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    std::string s(reinterpret_cast<const char*>(png), sizeof png);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 12 + 17; ++i) {
        crc ^= static_cast<uint8_t>(s[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        s[29 + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    return s;
}

// The game folder with a "Pictures" folder of the pictures and three models: Good.zk3 (the good pictures),
// All.zk3 (good and hostile) and AllAndBig.zk3 (those and a real 8192 x 8192 picture).
struct PictureRun : e2e::GameRun {
    PictureRun() {
        SetWindowed640();
        std::string folder = work / "Pictures";
        fs::create_directory(folder);
        // Plain (type 3): the independent decoder's run-length reading of this form overruns.
        tga_bytes::Spec grey;
        grey.type = 3;
        grey.depth = 16;
        grey.width = grey.height = 16;
        WriteText(folder + "/greyalpha.tga", tga_bytes::Build(grey, std::vector<uint32_t>(256, 0xFF0000B4)));
        jpeg_bytes::Spec cmyk;
        cmyk.width = cmyk.height = 16;
        cmyk.components = 4;
        std::vector<uint8_t> inverted;
        for (uint8_t ink : kAdobeInk)
            inverted.push_back(static_cast<uint8_t>(255 - ink));
        WriteBytes(folder + "/cmyk-adobe.jpg", jpeg_bytes::Solid(cmyk, inverted));
        cmyk.adobe = false;
        WriteBytes(folder + "/cmyk-plain.jpg", jpeg_bytes::Solid(cmyk, kPlainInk));
        jpeg_bytes::Spec small;
        small.width = small.height = 8;
        small.components = 1;
        std::vector<uint8_t> huge = jpeg_bytes::Solid(small, {100});
        jpeg_bytes::SetDeclaredSize(huge, 65500, 65500);
        WriteBytes(folder + "/huge.jpg", huge);
        jpeg_bytes::SetDeclaredSize(huge, 16384, 16384);
        WriteBytes(folder + "/huge16k.jpg", huge);
        WriteText(folder + "/huge.tga", HugeTga());
        WriteText(folder + "/huge.png", HugePng());
        WriteText(folder + "/big.tga", tga_bytes::Solid(8192, 8192, 32, 0xFF102030));

        std::vector<Quad> all = kGood;
        all.insert(all.end(), kHostile.begin(), kHostile.end());
        std::vector<Quad> allAndBig = all;
        allAndBig.push_back({"big.tga"});
        for (const auto& [name, quads] : {std::pair{"Good", kGood}, {"All", all}, {"AllAndBig", allAndBig}})
            modeltest::WriteDescription(folder + "/" + name + ".zk3", ModelDescription(quads));
    }
};

// A number from a "/proc/PID/status" line ("VmHWM:   123 kB"), in kilobytes; -1 when it is not there.
long StatusKilobytes(pid_t pid, const char* key) {
    std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find(key);
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + std::strlen(key) + 1);
}

double LoadSeconds(const std::string& log) {
    size_t at = log.find("|Load time = ");
    return at == std::string::npos ? -1 : std::atof(log.c_str() + at + 13);
}

// The viewer on one of the models, started (through "ulimit -v" when a limit is given) and loaded.
struct Viewer {
    PictureRun& run;
    e2e::ChildProcess game;
    bool loaded = false;

    Viewer(PictureRun& r, const std::string& model, long limitKilobytes = 0)
        : run(r),
          game("/bin/sh",
               {"-c", (limitKilobytes > 0 ? "ulimit -v " + std::to_string(limitKilobytes) + "; " : "") +
                          "exec ./korvane -viewer Pictures/" + model},
               r.work.Path(), r.environment, r.Output()) {
        loaded = game.Started() && e2e::AnswerVideoModeDialog(20000) &&
                 e2e::WaitUntil(60000, [&] { return LoadSeconds(run.Log()) >= 0; });
    }
    ~Viewer() {
        if (game.Started())
            ::kill(game.Pid(), SIGTERM);
        int code = 0;
        game.WaitForExit(15000, code);
    }
    bool Running() {
        int code = 0;
        return game.Started() && !game.WaitForExit(0, code);
    }
};

int CountLines(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

// Each picture's first pixel as an independent decoder (Python's imaging library) reads it, as RGBA; what the
// decoder said goes to out.
std::vector<std::vector<int>> IndependentColours(const std::string& folder,
                                                 const std::vector<std::string>& files, std::string& out) {
    std::string script = "import sys\nfrom PIL import Image\nfor f in sys.argv[1:]:\n"
                         "    print(*Image.open(f).convert('RGBA').getpixel((0, 0)))\n";
    std::string command = "/usr/bin/python3 -c \"" + script + "\"";
    for (const auto& f : files)
        command += " '" + folder + "/" + f + "'";
    e2e::RunCommand(command + " 2>&1", &out);
    std::vector<std::vector<int>> colours;
    std::istringstream in(out);
    int r, g, b, a;
    while (in >> r >> g >> b >> a)
        colours.push_back({r, g, b, a});
    return colours;
}

int PixelsNear(const e2e::Picture& picture, const int rgb[3], int tolerance) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            n += std::abs(p[0] - rgb[0]) <= tolerance && std::abs(p[1] - rgb[1]) <= tolerance &&
                 std::abs(p[2] - rgb[2]) <= tolerance;
        }
    return n;
}

TEST(HostilePictures, RefusedAtOnceWithTheirReasonAtAPlainRunsMemory) {
    PictureRun plainRun;
    long plainPeak = 0, plainSize = 0;
    {
        Viewer viewer(plainRun, "Good.zk3");
        ASSERT_TRUE(viewer.loaded) << plainRun.Log();
        plainPeak = StatusKilobytes(viewer.game.Pid(), "VmHWM:");
        plainSize = StatusKilobytes(viewer.game.Pid(), "VmPeak:");
    }
    PictureRun run;
    Viewer viewer(run, "All.zk3");
    ASSERT_TRUE(viewer.loaded) << run.Log();
    std::string log = run.Log();
    for (const char* line : {
             "|-Can't createtexture for 'Pictures/huge.jpg': declared size 65500x65500 is outside 1 to "
             "16384 on a "
             "side\n",
             "|-Can't createtexture for 'Pictures/huge16k.jpg': declared size 16384x16384 needs at least "
             "524288 "
             "bytes of data, the file has ",
             "|-Can't createtexture for 'Pictures/huge.tga': truncated run: 16384x16384 needs at least "
             "8388608 "
             "bytes of pixel data, 40 follow the header\n",
             "|-Can't createtexture for 'Pictures/huge.png': declared size 16384x16384 needs at least "
             "1040463 "
             "bytes of compressed data, the file has ",
         })
        EXPECT_EQ(CountLines(log, line), 1) << line << "\n" << log;
    for (const Quad& q : kGood)
        EXPECT_EQ(CountLines(log, std::string("|-Successfully loaded texture 'Pictures/") + q.texture + "'"),
                  1)
            << q.texture << "\n"
            << log;
    EXPECT_LT(LoadSeconds(log), 1.0) << log;
    long peak = StatusKilobytes(viewer.game.Pid(), "VmHWM:");
    EXPECT_LT(peak, plainPeak + 64 * 1024)
        << "peak resident kB with the hostile pictures, and without: " << peak << " " << plainPeak;
    std::printf(
        "peak resident memory: %ld kB with the hostile pictures, %ld kB without; address space %ld kB\n",
        peak, plainPeak, plainSize);
}

TEST(HostilePictures, ARealPictureTooLargeForTheAddressSpaceIsRefusedNotACrash) {
    PictureRun run;
    long plainSize = 0;
    {
        Viewer plain(run, "All.zk3");
        ASSERT_TRUE(plain.loaded) << run.Log();
        plainSize = StatusKilobytes(plain.game.Pid(), "VmPeak:");
    }
    fs::remove_all(run.work / "Logs");
    // Room for a plain run and a little more; the 8192 x 8192 picture alone needs 512 MB to decode.
    long limit = plainSize + 200 * 1024;
    Viewer viewer(run, "AllAndBig.zk3", limit);
    ASSERT_TRUE(viewer.loaded) << run.Log() << ReadText(run.Output());
    // The big picture is checked at load and decoded at its first draw: its refusal comes with the first
    // frames.
    const char* refused = "|-Can't createtexture for 'Pictures/big.tga': out of memory";
    e2e::WaitUntil(20000, [&] { return CountLines(run.Log(), refused) > 0; });
    std::string log = run.Log();
    EXPECT_EQ(CountLines(log, refused), 1) << log;
    EXPECT_EQ(CountLines(log, "|-Can't createtexture for 'Pictures/huge"), 4) << log;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(viewer.Running()) << "the viewer goes on under a limit of " << limit << " kB\n"
                                  << log << ReadText(run.Output());
}

TEST(HostilePictures, GreyWithAlphaAndCmykShowInTheColoursAnIndependentDecoderReads) {
    PictureRun run;
    std::string said;
    std::vector<std::vector<int>> independent =
        IndependentColours(run.work / "Pictures", {"greyalpha.tga", "cmyk-adobe.jpg"}, said);
    ASSERT_EQ(independent.size(), 2u)
        << "Python's imaging library (python3-pil) reads the pictures: " << said;
    EXPECT_EQ(independent[0], (std::vector<int>{180, 180, 180, 255}));
    Viewer viewer(run, "Good.zk3");
    ASSERT_TRUE(viewer.loaded) << run.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    e2e::Picture screen;
    ASSERT_TRUE(e2e::CaptureScreen(screen));
    struct Expected {
        const char* what;
        int rgb[3];
    } expected[] = {
        {"grey with alpha", {independent[0][0], independent[0][1], independent[0][2]}},
        {"CMYK in Adobe's inverted form", {independent[1][0], independent[1][1], independent[1][2]}},
        // The independent decoder takes every CMYK file for Adobe's form; a file without Adobe's marker
        // stores ink amounts, whose colour is worked out here.
        {"CMYK as ink amounts", {kPlainRgb[0], kPlainRgb[1], kPlainRgb[2]}},
    };
    for (const Expected& e : expected) {
        int near = PixelsNear(screen, e.rgb, 6);
        std::printf("%s: %d pixels of %d %d %d\n", e.what, near, e.rgb[0], e.rgb[1], e.rgb[2]);
        EXPECT_GT(near, 2000) << e.what;
    }
}

} // namespace
