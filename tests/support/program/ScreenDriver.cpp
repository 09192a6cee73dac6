// The X display in whole-program tests.
#include "tests/support/program/ScreenDriver.h"

#include "platform/image/TgaDecoder.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/process/ChildProcess.h"
#include "tests/support/process/WaitUntil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

// Reads a binary PPM (P6, maxval 255).
bool ReadPpm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    if (!in || magic != "P6" || maxValue != 255 || picture.width <= 0 || picture.height <= 0)
        return false;
    in.get();
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    return static_cast<size_t>(in.gcount()) == picture.rgb.size();
}

} // namespace

bool IsClearColour(const uint8_t* rgb) {
    const int fog[3] = {0xBA, 0xD6, 0xE3};
    for (int i = 0; i < 3; ++i)
        if (std::abs(rgb[i] - fog[i]) > 10)
            return false;
    return true;
}

double MeanDifference(const Picture& a, int ax, int ay, const Picture& b, int bx, int by, int w, int h) {
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = a.At(ax + x, ay + y);
            const uint8_t* q = b.At(bx + x, by + y);
            for (int i = 0; i < 3; ++i)
                sum += std::abs(p[i] - q[i]);
        }
    return w > 0 && h > 0 ? sum / (3.0 * w * h) : 0.0;
}

bool CaptureScreen(Picture& picture) {
    TempFolder folder;
    std::string file = folder / "screen.ppm";
    if (RunCommand("import -window root -depth 8 '" + file + "' 2>/dev/null") != 0)
        return false;
    return ReadPpm(file, picture);
}

bool CaptureWindow(const std::string& window, Picture& picture) {
    TempFolder folder;
    std::string file = folder / "window.ppm";
    if (RunCommand("import -window " + window + " -depth 8 '" + file + "' 2>/dev/null") != 0)
        return false;
    return ReadPpm(file, picture);
}

void KeepFrame(const Picture& picture, const std::string& name) {
    const char* folder = std::getenv("KORVANE_E2E_FRAMES");
    if (!folder || !*folder || picture.width <= 0)
        return;
    TempFolder temp;
    std::string file = temp / "frame.ppm";
    {
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(picture.rgb.data()),
                  static_cast<std::streamsize>(picture.rgb.size()));
    }
    RunCommand("mkdir -p '" + std::string(folder) + "' && convert '" + file + "' '" + folder + "/" + name +
               ".png' 2>/dev/null");
}

bool ReadPicture(const std::string& path, Picture& picture) {
    TempFolder folder;
    std::string file = folder / "picture.ppm";
    if (RunCommand("convert '" + path + "' -depth 8 '" + file + "' 2>/dev/null") != 0)
        return false;
    return ReadPpm(file, picture);
}

std::string FindWindow(const std::string& name, int timeoutMs) {
    std::string id;
    WaitUntil(timeoutMs, [&] {
        std::string out;
        RunCommand("xdotool search --onlyvisible --name '" + name + "' 2>/dev/null", &out);
        size_t end = out.find('\n');
        id = out.substr(0, end);
        return !id.empty();
    });
    return id;
}

std::vector<std::string> PressEnterInWindows(const std::string& title) {
    std::string tree;
    RunCommand("xwininfo -root -children 2>/dev/null", &tree);
    std::istringstream lines(tree);
    std::string line;
    std::vector<std::string> found;
    std::string quoted = "\"" + title + "\"";
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, 2, "0x") != 0)
            continue;
        size_t end = line.find(' ', start);
        if (line.find(quoted, end) != end + 1)
            continue;
        std::string id = line.substr(start, end - start);
        RunCommand("xdotool windowfocus " + id + " key Return 2>/dev/null");
        found.push_back(id);
    }
    return found;
}

std::string FindWindowByTitle(const std::string& title, int timeoutMs) {
    std::string id;
    WaitUntil(timeoutMs, [&] {
        std::string ids;
        RunCommand("xdotool search --name . 2>/dev/null", &ids);
        std::istringstream lines(ids);
        for (std::string candidate; std::getline(lines, candidate);) {
            std::string name;
            RunCommand("xdotool getwindowname " + candidate + " 2>/dev/null", &name);
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            if (name == title) {
                id = candidate;
                return true;
            }
        }
        return false;
    });
    return id;
}

bool WaitUntilViewable(const std::string& id, int timeoutMs) {
    return WaitUntil(timeoutMs, [&] {
        std::string info;
        RunCommand("xwininfo -id " + id + " 2>/dev/null", &info);
        return info.find("Map State: IsViewable") != std::string::npos;
    });
}

bool AnswerVideoModeDialog(int timeoutMs, const std::string& key) {
    std::string id = FindWindowByTitle("Выбор видеорежима", timeoutMs);
    if (id.empty()) {
        if (timeoutMs > 0) {
            // What the display held instead, for the test's failure report.
            std::string tree;
            RunCommand("xwininfo -root -children 2>&1 | head -40", &tree);
            std::fprintf(stderr, "no video-mode dialog on %s; the display holds:\n%s",
                         std::getenv("DISPLAY") ?: "?", tree.c_str());
        }
        return false;
    }
    // Once the server shows it, give the dialog a moment to draw its first frame, then answer it.
    WaitUntilViewable(id, std::max(timeoutMs, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunCommand("xdotool windowfocus " + id + " key " + key + " 2>/dev/null");
    return true;
}

bool ReadTgaPicture(const std::string& path, Picture& picture) {
    const std::string bytes = ReadText(path);
    platform::DecodedImage image;
    std::string error;
    if (bytes.empty() ||
        !platform::DecodeTga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error))
        return false;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const platform::Argb colour = image.At(x, y);
            uint8_t* out = &picture.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            out[0] = static_cast<uint8_t>(colour >> 16);
            out[1] = static_cast<uint8_t>(colour >> 8);
            out[2] = static_cast<uint8_t>(colour);
        }
    return true;
}

bool ReadBitmap(const std::string& path, Picture& picture) {
    std::string b = ReadText(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24)
        return false;
    int width = static_cast<int>(U32At(b, 18));
    int height = static_cast<int>(U32At(b, 22));
    size_t offset = U32At(b, 10);
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    if (width <= 0 || height <= 0 || b.size() < offset + stride * height)
        return false;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        const char* p = &b[offset + stride * row];
        uint8_t* out = &picture.rgb[static_cast<size_t>(height - 1 - row) * width * 3];
        for (int x = 0; x < width; ++x) {
            out[x * 3] = static_cast<uint8_t>(p[x * 3 + 2]);
            out[x * 3 + 1] = static_cast<uint8_t>(p[x * 3 + 1]);
            out[x * 3 + 2] = static_cast<uint8_t>(p[x * 3]);
        }
    }
    return true;
}

} // namespace e2e
