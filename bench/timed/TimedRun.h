// What the timed programs share: the dialog runner that accepts every dialog at once, the fatal-error end
// of a measuring child, the shell's run in that child, a presented picture kept in a file and compared with
// another, the end of a child that recorded a frame, the child that replays one, the median of a run's rounds
// and the machine's load average for the report.
#pragma once

#include "engine/core/FatalError.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "platform/display/ModalDialog.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/graphics/GraphicsFactory.h"
#include "platform/graphics/RecordedFrame.h"
#include "platform/sdl/GlFrameReplay.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/sdl/SdlVideoPlayer.h"
#include "platform/system/ShellOpen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace timed {

// Accepts every dialog (the video-mode dialog among them) as soon as it opens.
class AcceptingDialogRunner : public platform::DialogRunner {
public:
    int Run(platform::DialogState& state, platform::DialogHandler& handler) override {
        handler.OnInit(state);
        if (!state.ended)
            handler.OnCommand(state, platform::kDialogOk);
        return state.ended ? state.result : platform::kDialogOk;
    }
};

// A measuring child ends at once on a fatal error: its parent reads the missing figure as a failed round.
inline void EndAtFatalError(const char* message) {
    std::fprintf(stderr, "korvane fatal error: %s", message);
    std::_Exit(1);
}

// The real backends as korvane's main installs them, every dialog accepted and a fatal error ending the
// child: graphics, when given, stands in for the SDL graphics system (a timing or recording one); video
// installs the logo's player.
inline void InstallChildBackends(platform::GraphicsSystemFactory graphics = nullptr, bool video = false) {
    platform::SetShellOpener(platform::XdgOpen);
    platform::sdl::InstallSdlErrorBox();
    platform::sdl::InstallSdlWindow();
    if (graphics)
        platform::SetGraphicsSystemFactory(std::move(graphics));
    else
        platform::sdl::InstallSdlGraphics();
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    platform::sdl::InstallSdlInput();
    platform::sdl::UseSdlSound();
    if (video)
        platform::sdl::InstallSdlVideoPlayer();
    platform::SetDialogRunner(std::make_unique<AcceptingDialogRunner>());
    SetFatalHook(EndAtFatalError);
}

// Runs korvane's shell with the game factory and the arguments after the program's name; the shell
// returns only when its frame loop ended before the child's figures were written: 1, after saying what
// the child waited for.
inline int RunChildShell(const GameFactory& factory, const std::vector<std::string>& gameArgs,
                         const char* waitedFor) {
    OpenIniErrorLog();
    std::vector<std::string> args{"korvane"};
    args.insert(args.end(), gameArgs.begin(), gameArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ShellMain(static_cast<int>(args.size()), argv.data(), factory);
    std::fprintf(stderr, "the frame loop ended before %s\n", waitedFor);
    return 1;
}

// A presented picture in a file: its width and height, then its rows of BGRA pixels.
inline bool SavePicture(const platform::FrameImage& picture, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    uint32_t size[2] = {static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height)};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < picture.height; ++y)
        out.write(reinterpret_cast<const char*>(picture.bytes.data()) +
                      static_cast<size_t>(y) * picture.pitch,
                  static_cast<std::streamsize>(picture.width) * 4);
    return static_cast<bool>(out);
}

inline bool LoadPicture(const std::string& path, platform::FrameImage& picture) {
    std::ifstream in(path, std::ios::binary);
    uint32_t size[2] = {};
    if (!in.read(reinterpret_cast<char*>(size), sizeof size) || size[0] == 0 || size[1] == 0 ||
        size[0] > 16384 || size[1] > 16384)
        return false;
    picture.width = static_cast<int>(size[0]);
    picture.height = static_cast<int>(size[1]);
    picture.pitch = picture.width * 4;
    picture.bytes.resize(static_cast<size_t>(picture.pitch) * picture.height);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(picture.bytes.data()),
                                     static_cast<std::streamsize>(picture.bytes.size())));
}

// The share of pixels in which a colour channel differs by more than 8; -1 when the sizes differ.
inline double DifferingShare(const platform::FrameImage& a, const platform::FrameImage& b) {
    if (a.width != b.width || a.height != b.height || a.width <= 0 || a.height <= 0)
        return -1;
    long differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            platform::Argb p = a.Pixel(x, y), q = b.Pixel(x, y);
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) >
                    8) {
                    ++differing;
                    break;
                }
        }
    return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

// Ends a child that recorded a frame: the frame written to path and its presented picture beside it (path
// with ".picture"), and a line for the parent with the frame's draws and textures. Exits with 0 when both
// files were written, else 1.
[[noreturn]] inline void EndWithRecordedFrame(const platform::RecordedFrame& frame,
                                              const platform::FrameImage& picture, const std::string& path) {
    const bool saved = frame.Save(path) && SavePicture(picture, path + ".picture");
    std::printf("recorded %d draws, %d textures\n", static_cast<int>(frame.draws.size()),
                static_cast<int>(frame.textures.size()));
    std::fflush(stdout);
    std::_Exit(saved ? 0 : 1);
}

// The child that replays a recorded frame in a minimal OpenGL program (or, with no path, the bare
// clear-and-swap frame of the size given). Prints for the parent its frames a second, draw calls a frame,
// processor milliseconds a frame and cores over the timed frames, and, with the game's picture beside the
// recording, the share of pixels apart from it.
inline int RunReplayChild(const std::string& path, int width, int height, int warmUpFrames, int timedFrames) {
    platform::RecordedFrame frame;
    if (path.empty()) {
        frame.width = width;
        frame.height = height;
        frame.cleared = true;
        frame.clearColour = 0xFF000000;
    } else if (std::string error; !frame.Load(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    platform::FrameImage game, replayed;
    const bool compare = !path.empty() && LoadPicture(path + ".picture", game);
    platform::sdl::FrameReplayResult result =
        platform::sdl::RunFrameReplay(frame, warmUpFrames, timedFrames, compare ? &replayed : nullptr);
    if (!result.ok) {
        std::fprintf(stderr, "replay failed: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("fps %.3f\ncalls %d\n", result.framesPerSecond, result.drawCalls);
    std::printf("cpu %.3f\n", 1000 * result.processorSeconds / timedFrames);
    std::printf("cores %.3f\n", result.processorSeconds * result.framesPerSecond / timedFrames);
    if (const double differing = compare ? DifferingShare(game, replayed) : -1; differing >= 0)
        std::printf("differing %.4f\n", differing);
    std::fflush(stdout);
    return 0;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

} // namespace timed
