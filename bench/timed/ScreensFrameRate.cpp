// Frames per second of the HUD and the score screen on the real backends (SDL2, OpenGL; Mesa under Xvfb) at
// 800 x 600, as ratios measured in the same run:
//   - the battlefield's frame with every HUD element live (four panels, ten objective lines, fourteen
//     message lines, three reloading special-attack widgets with their radar, eight hit arrows, the
//     crosshair, ammunition, grenades and the reload bar) against the same frame with the HUD not shown;
//   - the score screen with its twelve row controls up against the same frame without a dialog.
// Each measurement runs korvane's shell in a child process of this program with its own copy of the game
// folder and settings store (windowed, WaitForVSync 0, the logo skipped); the kinds of run alternate, five
// rounds, and the medians are compared. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" build/bin/timed_ScreensFrameRate [frames]
#include "bench/timed/TimedRun.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/FrontEndPlayers.h"
#include "game/hud/Hud.h"
#include "game/hud/HudPlayers.h"
#include "platform/display/ModalDialog.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/system/ShellOpen.h"
#include "tests/support/program/GameRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using timed::AcceptingDialogRunner;
using timed::EndAtFatalError;
using timed::Median;

constexpr int kWarmUpFrames = 30;
constexpr int kRounds = 5;
int g_timedFrames = 300;
int g_frameCount = 0;
std::chrono::steady_clock::time_point g_start;

enum class Mode { HudLive, HudHidden, Scoring, NoDialog, Count };
constexpr int kModeCount = static_cast<int>(Mode::Count);
const char* const kModeArgs[kModeCount] = {"hud-live", "hud-hidden", "scoring", "no-dialog"};
const char* const kModeNames[kModeCount] = {"battlefield, every HUD element live",
                                            "battlefield, HUD not shown", "score screen, twelve row controls",
                                            "battlefield, no dialog"};
Mode g_mode = Mode::HudLive;

// A gunner with a slow gun, ammunition, grenades and three special attacks reloading.
struct BusyPlayers : HudPlayers {
    int CurrentAmmoKind() const override { return 4; }
    int AmmoCount(int kind) const override { return kind == 9 ? 3 : 40; }
    float GetFirePeriod() const override { return 3.0f; }
    float GetReloadFraction() const override { return 0.5f; }
    HudSpecialAttackState GetSpecialAttackState(int slot) const override {
        HudSpecialAttackState state;
        state.reloadLeft = 60.0f + 10.0f * static_cast<float>(slot);
        return state;
    }
    std::string LocalPlayerName() const override { return "Gunner"; }
};
BusyPlayers s_busyPlayers;

// Four scoring groups with kills: all twelve row controls show.
struct ScoredPlayers : FrontEndPlayers {
    std::vector<FrontEndScoringGroup> ScoringGroups() const override {
        return {{"Fighters", "HealthBonus", 12, 200},
                {"Bombers", "HealthBonus", 4, 400},
                {"Boats", "HealthBonus", 3, 300},
                {"Tanks", "HealthBonus", 2, 250}};
    }
    bool HasLocalPlayer() const override { return true; }
    float LocalHealth() const override { return 64.0f; }
};
ScoredPlayers s_scoredPlayers;

void CountFrame() {
    ++g_frameCount;
    if (g_frameCount == kWarmUpFrames)
        g_start = std::chrono::steady_clock::now();
    if (g_frameCount == kWarmUpFrames + g_timedFrames) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
        std::printf("fps %.3f\n", g_timedFrames / seconds);
        std::fflush(stdout);
        std::_Exit(0);
    }
}

class TimedGame : public Game {
public:
    void Update(float dt) override {
        if (!IsInitPending() && m_hud && m_uiManager)
            Stage();
        Game::Update(dt);
        CountFrame();
    }

private:
    // Sets the frame up once, and keeps the HUD's timed elements alive.
    void Stage() {
        if (!m_staged) {
            m_staged = true;
            m_uiManager->Hide();
            if (g_mode == Mode::Scoring) {
                FrontEndLinks links = GetFrontEndLinks();
                links.players = &s_scoredPlayers;
                SetFrontEndLinks(links);
                m_uiManager->ActivateDialog("Scoring", true);
            }
            if (g_mode == Mode::HudLive || g_mode == Mode::HudHidden) {
                m_hud->SetPlayers(&s_busyPlayers);
                for (int i = 0; i < Hud::kPanelCount; ++i)
                    m_hud->SetScorePanelScore(m_hud->AddScorePanelName("Gunner"), 0.6f, 1200 * i);
                for (int i = 0; i < Hud::kObjectiveLineCount; ++i)
                    if (TextObject* line = m_hud->TakeObjectiveLine())
                        line->SetText("Destroy the landing craft before they reach the beach");
                m_hud->SetShown(g_mode == Mode::HudLive);
            }
        }
        if (g_mode != Mode::HudLive && g_mode != Mode::HudHidden)
            return;
        while (m_hud->GetMessages().size() < 14)
            if (TextObject* line = m_hud->AddMessage())
                line->SetText("Gunner destroyed Landing Craft");
        for (int k = 0; k < Hud::kArrowCount; ++k)
            m_hud->ShowHitDirection(static_cast<float>(k) * 45.0f - (k > 4 ? 360.0f : 0.0f), 1.0f);
    }
    bool m_staged = false;
};

Engine* CreateTimed() {
    TimedGame* game = new TimedGame;
    g_game = game;
    return game;
}
bool PreInitTimed() {
    return g_game && g_game->PreInit();
}
void DestroyedTimed() {
    g_game = nullptr;
}

int RunGameChild() {
    timed::InstallChildBackends();
    static const GameFactory factory{CreateTimed, PreInitTimed, DestroyedTimed};
    return timed::RunChildShell(factory, {},
                                std::to_string(kWarmUpFrames + g_timedFrames).append(" frames").c_str());
}

double RunChild(const std::string& self, Mode mode) {
    e2e::GameRun run;
    run.Set("FullScreen", 0);
    run.Set("SkipLogo", 1);
    run.Set("WaitForVSync", 0);
    run.Set("ScreenWidth", 800);
    run.Set("ScreenHeight", 600);
    run.Set("ShowCursor", 1);
    std::string command = "cd '" + run.work.Path() + "' && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy '" +
                          self + "' --child " + kModeArgs[static_cast<int>(mode)] + " " +
                          std::to_string(g_timedFrames) + " 2>/dev/null";
    std::string text;
    e2e::RunCommand(command, &text);
    double fps = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        std::sscanf(line.c_str(), "fps %lf", &fps);
    return fps;
}

int RunParent(const std::string& self) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("korvane's HUD and score screen at 800 x 600; %d frames per run, medians of %d rounds\n",
                g_timedFrames, kRounds);
    std::vector<double> fps[kModeCount];
    for (int round = 0; round < kRounds; ++round)
        for (int m = 0; m < kModeCount; ++m) {
            double value = RunChild(self, static_cast<Mode>(m));
            if (value <= 0) {
                std::printf("  %s: measurement failed\n", kModeNames[m]);
                return 1;
            }
            fps[m].push_back(value);
        }
    double median[kModeCount];
    for (int m = 0; m < kModeCount; ++m) {
        median[m] = Median(fps[m]);
        std::printf("  %-40s %8.1f fps\n", kModeNames[m], median[m]);
    }
    std::printf("  frame time, HUD live / HUD not shown:      %5.2f\n",
                median[static_cast<int>(Mode::HudHidden)] / median[static_cast<int>(Mode::HudLive)]);
    std::printf("  frame time, score screen / no dialog:      %5.2f\n",
                median[static_cast<int>(Mode::NoDialog)] / median[static_cast<int>(Mode::Scoring)]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        for (int m = 0; m < kModeCount; ++m)
            if (std::strcmp(argv[2], kModeArgs[m]) == 0)
                g_mode = static_cast<Mode>(m);
        if (argc >= 4)
            g_timedFrames = std::max(10, std::atoi(argv[3]));
        return RunGameChild();
    }
    if (argc >= 2)
        g_timedFrames = std::max(10, std::atoi(argv[1]));
    return RunParent(self);
}
