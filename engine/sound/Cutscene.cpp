// Playing a cutscene through the platform's media player.
#include "engine/sound/Cutscene.h"

#include "engine/core/Log.h"
#include "platform/display/VideoPlayer.h"
#include "platform/system/FileSystem.h"

#include <string>

namespace {
// Set by a skip key during the current cutscene.
bool g_cutsceneSkipped = false;
} // namespace

int ShowCutscene(const char* file) {
    platform::VideoPlayer* player = platform::GetVideoPlayer();
    if (!player)
        return kCutsceneWindowFailed;
    g_cutsceneSkipped = false;
    std::string title = std::string("Cutscene Player Sample: ") + file;
    platform::VideoOutcome outcome = player->Play(platform::ResolvePath(file), title);
    switch (outcome.end) {
    case platform::VideoEnd::Failed:
        Log("Failed(0x%08lx) in RenderFile(%s)",
            static_cast<unsigned long>(static_cast<uint32_t>(outcome.code)), file);
        return outcome.code < 0 ? outcome.code : kCutsceneWindowFailed;
    case platform::VideoEnd::NoWindow:
        Log("Cutscene Player: can't make the window for %s (%s)", file, outcome.detail.c_str());
        return kCutsceneWindowFailed;
    case platform::VideoEnd::Skipped:
        g_cutsceneSkipped = true;
        break;
    case platform::VideoEnd::Finished:
    case platform::VideoEnd::Stopped:
        break;
    }
    if (!outcome.detail.empty())
        Log("Cutscene Player: %s ended early: %s", file, outcome.detail.c_str());
    return g_cutsceneSkipped ? 1 : 0;
}

void StopCutscene() {
    if (platform::VideoPlayer* player = platform::GetVideoPlayer())
        player->Stop();
}
