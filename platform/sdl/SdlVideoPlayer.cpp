// The SDL media player: loads the video module on the first Play and hands it the platform layer's
// display start, the termination flag and the stop flag. A module that cannot be loaded fails the Play
// with the loader's reason, as an unplayable file would.
#include "platform/sdl/SdlVideoPlayer.h"

#include "platform/sdl/DisplayWatch.h"
#include "platform/sdl/video/VideoModule.h"
#include "platform/system/Termination.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace platform::sdl {

namespace {

// The module's entry point, or null with the reason; the module stays loaded for the rest of the run.
PlayVideoEntry LoadVideoModule(std::string& reason) {
    static std::mutex lock;
    static PlayVideoEntry entry = nullptr;
    static std::string failure;
    std::lock_guard guard(lock);
    if (entry || !failure.empty()) {
        reason = failure;
        return entry;
    }
    // Beside the program first (its game folder), else where the build put it.
    std::vector<std::string> candidates;
    std::error_code error;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (!error)
        candidates.push_back((program.parent_path() / kVideoModuleFileName).string());
#ifdef KORVANE_VIDEO_MODULE
    candidates.push_back(KORVANE_VIDEO_MODULE);
#endif
    for (const std::string& path : candidates) {
        if (!std::filesystem::exists(path, error))
            continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* text = dlerror();
            failure = std::string("the video module could not be loaded: ") + (text ? text : path);
            break;
        }
        entry = reinterpret_cast<PlayVideoEntry>(dlsym(module, kPlayVideoEntryName));
        if (!entry)
            failure = "the video module " + path + " has no entry point";
        break;
    }
    if (!entry && failure.empty())
        failure = std::string("the video module ") + kVideoModuleFileName + " is missing";
    reason = failure;
    return entry;
}

// A display too busy to take the connection at once is tried again for about two seconds, as the game's
// window tries it.
bool StartVideo() {
    return StartVideoOnDisplay(10);
}

bool Terminating() {
    return TerminationRequested();
}

} // namespace

VideoOutcome SdlVideoPlayer::Play(const std::string& path, const std::string& title) {
    m_stopRequested = false;
    std::string reason;
    PlayVideoEntry play = LoadVideoModule(reason);
    if (!play)
        return {VideoEnd::Failed, 0, reason};
    VideoModuleHost host{StartVideo, Terminating, &m_stopRequested};
    return play(host, path, title);
}

void InstallSdlVideoPlayer() {
    InstallVideoPlayer(std::make_unique<SdlVideoPlayer>());
}

} // namespace platform::sdl
