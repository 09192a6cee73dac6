// Frames per second of a full wave on the real backends (SDL2, OpenGL; Mesa under Xvfb) at 800 x 600, as a
// ratio against the bare frame, a plain SDL2 and OpenGL program that only clears and swaps the same window
// size, measured in the same run:
//   - the full wave: Recruit mission 1 with 40 airplanes (fighters and bombers), 20 patrol boats, 100
//     soldiers ashore, 10 tanks and 500 enemy rounds in flight (topped up every frame), all made through
//     the managers' own spawn calls, the seat in god mode, a fixed seed; WaitForVSync 0;
//   - the main menu with WaitForVSync 1 and 0: frames per second and the cores it keeps busy.
// "--paced [frames]" runs every screen once with WaitForVSync 1 (the main menu, a mission's briefing, the
// war map's province view, Recruit mission 1 running with nothing added, the full wave) and prints each
// one's frames a second and cores: none may present faster than the display's refresh.
// Beside the bare frame, a second reference: a minimal OpenGL program drawing one recorded frame of the full
// wave over and over (textures uploaded once, consecutive draws of the same states merged, no engine): what
// the same picture costs this renderer without the game's update or its device layer.
// For each run it prints the frame rate, the processor time a frame (every thread of the process, the
// renderer's included), the main thread's time a frame and its parts (update: from the end of a present to
// the start of the next scene; draw submission: the scene; present), and the frame time against the bare
// frame. The kinds of run alternate over five rounds; minimum, median and maximum are given. Each run is a
// child process of this program with its own copy of the game folder and settings store (windowed, the
// logo skipped). Run it pinned and under a display, e.g.
//   taskset -c 2,3 xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" build/bin/timed_WaveFrameRate
// "--only <kind> [frames]" runs one kind once (wave, wave-minimal, tanks, landing, menu-vsync, menu, bare,
// and the paced screens briefing-vsync, warmap-vsync, mission-vsync, wave-vsync), for a look at one screen:
// tanks and landing are the tanks' and the landing party's waves alone, shelling the seat.
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/paths/SplinePath.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "bench/timed/TimedRun.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/hud/Hud.h"
#include "game/missions/MissionManager.h"
#include "game/player/PlayerManager.h"
#include "platform/display/ModalDialog.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/graphics/FrameRecorder.h"
#include "platform/graphics/GraphicsFactory.h"
#include "platform/math/VectorMath.h"
#include "platform/sdl/GlFrameReplay.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/system/Process.h"
#include "platform/system/Random.h"
#include "platform/system/ShellOpen.h"
#include "tests/support/files/TempFolder.h"
#include "tests/support/program/GameRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Vec3;
using timed::AcceptingDialogRunner;
using timed::EndAtFatalError;
using timed::LoadAverage;
using timed::Median;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kWarmUpFrames = 60;
constexpr int kRounds = 5;
constexpr unsigned kSeed = 4321;
constexpr int kAirplanes = 40;
constexpr int kBoats = 20;
constexpr int kGunGuys = 60;
constexpr int kMortarGuys = 40;
constexpr int kTanks = 10;
constexpr int kBullets = 500;

enum class Kind {
    Bare,
    Wave,
    WaveMinimal,
    MenuVsync,
    Menu,
    Tanks,
    Landing,
    BriefingVsync,
    WarMapVsync,
    MissionVsync,
    WaveVsync,
    Count
};
constexpr int kKindCount = static_cast<int>(Kind::Count);
const char* const kKindArgs[kKindCount] = {"bare",         "wave",          "wave-minimal", "menu-vsync",
                                           "menu",         "tanks",         "landing",      "briefing-vsync",
                                           "warmap-vsync", "mission-vsync", "wave-vsync"};
const char* const kKindNames[kKindCount] = {"bare SDL2 + OpenGL clear loop",
                                            "full wave, WaitForVSync 0",
                                            "minimal GL drawing the full wave's frame",
                                            "main menu, WaitForVSync 1",
                                            "main menu, WaitForVSync 0",
                                            "tanks' wave alone",
                                            "landing party alone",
                                            "briefing, WaitForVSync 1",
                                            "war map province view, WaitForVSync 1",
                                            "mission running, nothing added, WaitForVSync 1",
                                            "full wave, WaitForVSync 1"};
// The kinds the full run measures, in the order each round runs them.
constexpr Kind kMeasured[] = {Kind::Bare, Kind::Wave, Kind::WaveMinimal, Kind::MenuVsync, Kind::Menu};
// The screens the paced run measures, each with WaitForVSync 1.
constexpr Kind kPaced[] = {Kind::MenuVsync, Kind::BriefingVsync, Kind::WarMapVsync, Kind::MissionVsync,
                           Kind::WaveVsync};

bool WaitsForVSync(Kind kind) {
    for (Kind paced : kPaced)
        if (kind == paced)
            return true;
    return false;
}
bool FullWave(Kind kind) {
    return kind == Kind::Wave || kind == Kind::WaveVsync;
}

Kind g_kind = Kind::Wave;
int g_timedFrames = 300;
// Recording (the child "record <frames> <path>"): the full wave's frame half-way through where the timed
// frames would be is written to the path, and the child ends.
bool g_record = false;
std::string g_recordPath;
platform::FrameRecorder* g_recorder = nullptr;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The main thread's processor time in each part of the frame, summed over the timed frames.
struct FrameParts {
    bool timing = false;
    double update = 0, submit = 0, present = 0;
    double mark = 0; // where the current part started
};
FrameParts g_parts;

// The real device, with the main thread's time of each part of the frame taken at its scene and present.
class TimingDevice : public platform::GraphicsDevice {
public:
    explicit TimingDevice(std::unique_ptr<platform::GraphicsDevice> device) : m_device(std::move(device)) {}

    platform::DeviceResult BeginScene() override {
        Lap(g_parts.update);
        return m_device->BeginScene();
    }
    platform::DeviceResult EndScene() override { return m_device->EndScene(); }
    platform::DeviceResult Present() override {
        Lap(g_parts.submit);
        platform::DeviceResult result = m_device->Present();
        Lap(g_parts.present);
        return result;
    }

    platform::DeviceResult TestCooperativeLevel() override { return m_device->TestCooperativeLevel(); }
    platform::DeviceResult Reset(const platform::PresentParams& params) override {
        return m_device->Reset(params);
    }
    const platform::PresentParams& GetPresentParams() const override { return m_device->GetPresentParams(); }
    const platform::DeviceCaps& GetCaps() const override { return m_device->GetCaps(); }
    void Clear(uint32_t flags, platform::Argb color, float z, uint32_t stencil) override {
        m_device->Clear(flags, color, z, stencil);
    }
    void SetDrawExclusion(const platform::Rect& excluded) override { m_device->SetDrawExclusion(excluded); }
    void SetRenderState(platform::RenderState state, uint32_t value) override {
        m_device->SetRenderState(state, value);
    }
    void SetRenderStateFloat(platform::RenderState state, float value) override {
        m_device->SetRenderStateFloat(state, value);
    }
    void SetTextureStageState(int stage, platform::TextureStageState state, uint32_t value) override {
        m_device->SetTextureStageState(stage, state, value);
    }
    void SetTexture(int stage, platform::DeviceTexture* texture) override {
        m_device->SetTexture(stage, texture);
    }
    void SetTransform(platform::TransformKind kind, const platform::Matrix& matrix) override {
        m_device->SetTransform(kind, matrix);
    }
    void SetMaterial(const platform::Material& material) override { m_device->SetMaterial(material); }
    void SetLight(int index, const platform::Light& light) override { m_device->SetLight(index, light); }
    void LightEnable(int index, bool enable) override { m_device->LightEnable(index, enable); }
    void SetVertexFormat(const platform::VertexFormat& format) override { m_device->SetVertexFormat(format); }
    platform::DeviceResult SetStreamSource(platform::VertexBuffer* buffer, uint32_t stride) override {
        return m_device->SetStreamSource(buffer, stride);
    }
    platform::DeviceResult SetIndices(platform::IndexBuffer* buffer, uint32_t baseVertex) override {
        return m_device->SetIndices(buffer, baseVertex);
    }
    platform::DeviceResult DrawPrimitive(platform::PrimitiveType type, uint32_t start,
                                         uint32_t count) override {
        return m_device->DrawPrimitive(type, start, count);
    }
    platform::DeviceResult DrawIndexedPrimitive(platform::PrimitiveType type, uint32_t minIndex,
                                                uint32_t vertexCount, uint32_t startIndex,
                                                uint32_t count) override {
        return m_device->DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, count);
    }
    std::unique_ptr<platform::VertexBuffer> CreateVertexBuffer(uint32_t size, uint32_t usage,
                                                               const platform::VertexFormat& format,
                                                               platform::MemoryPool pool) override {
        return m_device->CreateVertexBuffer(size, usage, format, pool);
    }
    std::unique_ptr<platform::IndexBuffer> CreateIndexBuffer(uint32_t size, uint32_t usage,
                                                             platform::MemoryPool pool) override {
        return m_device->CreateIndexBuffer(size, usage, pool);
    }
    std::unique_ptr<platform::DeviceTexture> CreateTexture(int width, int height, int levels,
                                                           platform::PixelFormat format,
                                                           platform::MemoryPool pool) override {
        return m_device->CreateTexture(width, height, levels, format, pool);
    }
    bool GetFrontBufferData(platform::FrameImage& out) override { return m_device->GetFrontBufferData(out); }

private:
    static void Lap(double& part) {
        if (!g_parts.timing)
            return;
        const double now = ThreadSeconds();
        part += now - g_parts.mark;
        g_parts.mark = now;
    }
    std::unique_ptr<platform::GraphicsDevice> m_device;
};

class TimingSystem : public platform::sdl::GlGraphicsSystem {
public:
    platform::DeviceResult CreateDevice(int adapter, platform::DeviceType type,
                                        const platform::PresentParams& params,
                                        std::unique_ptr<platform::GraphicsDevice>& out) override {
        std::unique_ptr<platform::GraphicsDevice> device;
        platform::DeviceResult result = GlGraphicsSystem::CreateDevice(adapter, type, params, device);
        if (device)
            out = std::make_unique<TimingDevice>(std::move(device));
        return result;
    }
};

// The clock of the timed frames: wall time, the process's and the main thread's processor time.
struct FrameClock {
    int frames = 0;
    std::chrono::steady_clock::time_point wallStart;
    double processStart = 0, threadStart = 0;
};
FrameClock g_clock;

void FrameRecorded(const platform::RecordedFrame& frame, const platform::FrameImage& picture) {
    timed::EndWithRecordedFrame(frame, picture, g_recordPath);
}

void CountFrame() {
    ++g_clock.frames;
    if (g_record) {
        if (g_clock.frames == kWarmUpFrames + g_timedFrames / 2 && g_recorder)
            g_recorder->RecordNextFrame(FrameRecorded);
        return;
    }
    if (g_clock.frames == kWarmUpFrames) {
        g_clock.wallStart = std::chrono::steady_clock::now();
        g_clock.processStart = platform::ProcessorSeconds();
        g_clock.threadStart = ThreadSeconds();
        g_parts = FrameParts{};
        g_parts.timing = true;
        g_parts.mark = g_clock.threadStart;
    }
    if (g_clock.frames == kWarmUpFrames + g_timedFrames) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - g_clock.wallStart).count();
        const double n = g_timedFrames;
        std::printf("fps %.3f\n", n / wall);
        std::printf("cpu %.3f\n", 1000 * (platform::ProcessorSeconds() - g_clock.processStart) / n);
        std::printf("main %.3f\n", 1000 * (ThreadSeconds() - g_clock.threadStart) / n);
        std::printf("cores %.3f\n", (platform::ProcessorSeconds() - g_clock.processStart) / wall);
        std::printf("parts %.3f %.3f %.3f\n", 1000 * g_parts.update / n, 1000 * g_parts.submit / n,
                    1000 * g_parts.present / n);
        std::fflush(stdout);
        std::_Exit(0);
    }
}

template <class T> T* FindType(Game& game, const char* name, const char* category) {
    T* type = dynamic_cast<T*>(game.GetTypeDatabase()->Find(name, category, false));
    if (!type) {
        std::fprintf(stderr, "timed_WaveFrameRate: no %s \"%s\" in the game folder\n", category, name);
        std::_Exit(1);
    }
    return type;
}

// The game; in the wave's kinds it starts Recruit mission 1, and once it runs fills the battlefield.
class TimedGame : public Game {
public:
    void Update(float dt) override {
        Game::Update(dt);
        if (g_kind == Kind::Menu || g_kind == Kind::MenuVsync) {
            CountFrame();
            return;
        }
        if (IsInitPending())
            return;
        if (g_kind == Kind::BriefingVsync || g_kind == Kind::WarMapVsync) {
            if (!m_started) {
                m_started = true;
                if (g_kind == Kind::BriefingVsync) {
                    if (UIManager* ui = GetUIManager())
                        ui->ActivateDialog("Objectives", true);
                } else {
                    if (UIManager* ui = GetUIManager())
                        ui->Hide();
                    SetWarMapMode(true, 0);
                }
                return;
            }
            CountFrame();
            return;
        }
        MissionManager& missions = *GetMissionManager();
        if (!m_started) {
            m_started = true;
            missions.SetDifficulty(0);
            missions.StartSinglePlayerMission(0, 0, 0);
            return;
        }
        if (!m_filled) {
            if (missions.GetState() != MissionState::Running)
                return;
            Fill();
        }
        if (FullWave(g_kind))
            TopUpRounds();
        // A mission opens on its title over black, which hides the battlefield (and, drawn opaque, keeps it
        // from being drawn at all): the frames are counted once the fade into the battlefield is over.
        if (const Hud* hud = GetHud(); hud && !hud->IsFadeDone())
            return;
        CountFrame();
    }

private:
    void Fill() {
        m_filled = true;
        if (UIManager* ui = GetUIManager())
            ui->Hide();
        GetPlayerManager()->SetGodMode(true);
        m_round = FindType<BulletType>(*this, "30cal Round", "Bullet");
        if (FullWave(g_kind)) {
            auto* fighter = FindType<AirplaneType>(*this, "Fighter", "Airplane");
            auto* bomber = FindType<AirplaneType>(*this, "Bomber", "Airplane");
            auto* patrolBoat = FindType<BoatType>(*this, "Patrol Boat", "Boat");
            GetAirplaneManager()->SpawnGroup(kAirplanes / 2, fighter);
            GetAirplaneManager()->SpawnGroup(kAirplanes / 2, bomber);
            GetBoatManager()->AddBoats(kBoats, patrolBoat);
        }
        if (FullWave(g_kind) || g_kind == Kind::Landing) {
            InfantryManager& infantry = *GetInfantryManager();
            const Vec3 beach{1700, -420, 0};
            infantry.DeployGroup(infantry.SpawnGroup(kGunGuys, kMortarGuys, beach,
                                                     platform::Normalized(-beach),
                                                     InfantryManager::kLandingForwardSpread, 400.0f));
        }
        if (FullWave(g_kind) || g_kind == Kind::Tanks) {
            auto* tank = FindType<TankType>(*this, "Medium Tank", "Tank");
            tank->Load();
            // Put ashore as a landing craft puts them: a path from the shallows up the beach, spread along
            // the island's shore either side of the landing party's beach.
            for (int i = 0; i < kTanks; ++i) {
                Tank* spawned = GetTankManager()->SpawnTank(tank, -1);
                const float bearing = -0.25f + 0.14f * static_cast<float>(i - kTanks / 2);
                const Vec3 out{std::cos(bearing), std::sin(bearing), 0};
                const Vec3 from = out * 2000.0f, to = out * 1500.0f;
                if (SplinePath* path = spawned->GetPath()) {
                    path->Truncate(0);
                    for (int p = 0; p < 5; ++p)
                        path->AddControlPoint(from, false);
                    for (int p = 1; p <= 7; ++p)
                        path->AddControlPoint(from + (to - from) * (static_cast<float>(p) / 5.0f), false);
                    path->SetDirection(-out);
                }
                spawned->Disembark(3);
            }
        }
    }

    // Enemy rounds fired from above the sea in random directions, until 500 are in flight.
    void TopUpRounds() {
        BulletManager& bullets = *GetBulletManager();
        for (int active = bullets.CountActive(); active < kBullets; ++active) {
            const Vec3 from{Uniform(-8000.0f, 8000.0f), Uniform(4000.0f, 20000.0f),
                            Uniform(1500.0f, 4000.0f)};
            const Vec3 velocity{Uniform(-3000.0f, 3000.0f), Uniform(-3000.0f, 3000.0f),
                                Uniform(0.0f, 500.0f)};
            if (!bullets.FireNoSpin(m_round, from, velocity, false, false))
                break;
        }
    }

    bool m_started = false;
    bool m_filled = false;
    BulletType* m_round = nullptr;
};

Engine* CreateTimed() {
    TimedGame* game = new TimedGame;
    g_game = game;
    return game;
}
bool PreInitTimed() {
    if (!g_game || !g_game->PreInit())
        return false;
    platform::GameSeed(kSeed);
    return true;
}
void DestroyedTimed() {
    g_game = nullptr;
}

int RunGameChild() {
    timed::InstallChildBackends([]() -> std::unique_ptr<platform::GraphicsSystem> {
        auto system = std::make_unique<TimingSystem>();
        if (!system->Valid())
            return nullptr;
        if (g_record)
            return std::make_unique<platform::FrameRecordingSystem>(
                std::move(system), [](platform::FrameRecorder* recorder) { g_recorder = recorder; });
        return system;
    });
    static const GameFactory factory{CreateTimed, PreInitTimed, DestroyedTimed};
    return timed::RunChildShell(factory, {},
                                std::to_string(kWarmUpFrames + g_timedFrames).append(" frames").c_str());
}

struct Figures {
    double fps = 0, cpu = 0, main = -1, cores = 0, update = -1, submit = -1, present = -1;
    int recordedDraws = 0;
    double differing = -1; // per cent of the minimal program's pixels apart from the game's picture
};

// Where the parent keeps the full wave's recorded frame for the minimal program's runs.
std::string g_framePath;

// Runs one child: mode and frames, then the recorded frame's path where the mode takes one.
Figures RunChild(const std::string& self, const std::string& mode, bool vsync, int frames,
                 const std::string& framePath) {
    e2e::GameRun run;
    run.Set("FullScreen", 0);
    run.Set("SkipLogo", 1);
    run.Set("WaitForVSync", vsync ? 1 : 0);
    run.Set("ScreenWidth", kWidth);
    run.Set("ScreenHeight", kHeight);
    // The cursor stays free, so that no run pays for holding it at the window's centre.
    run.Set("ShowCursor", 1);
    std::string command = "cd '" + run.work.Path() + "' && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy '" +
                          self + "' --child " + mode + " " + std::to_string(frames) +
                          (framePath.empty() ? "" : " '" + framePath + "'") + " 2>/dev/null";
    std::string text;
    e2e::RunCommand(command, &text);
    Figures f;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::sscanf(line.c_str(), "fps %lf", &f.fps);
        std::sscanf(line.c_str(), "cpu %lf", &f.cpu);
        std::sscanf(line.c_str(), "main %lf", &f.main);
        std::sscanf(line.c_str(), "cores %lf", &f.cores);
        std::sscanf(line.c_str(), "parts %lf %lf %lf", &f.update, &f.submit, &f.present);
        std::sscanf(line.c_str(), "recorded %d", &f.recordedDraws);
        if (std::sscanf(line.c_str(), "differing %lf", &f.differing) == 1)
            f.differing *= 100;
    }
    return f;
}

Figures RunChild(const std::string& self, Kind kind, int frames) {
    return RunChild(self, kKindArgs[static_cast<int>(kind)], WaitsForVSync(kind), frames,
                    kind == Kind::WaveMinimal ? g_framePath : "");
}

// Records one frame of the full wave into the folder for the minimal program's runs; false when it fails.
bool RecordWaveFrame(const std::string& self, const TempFolder& folder, int frames) {
    g_framePath = folder / "wave.frame";
    Figures f = RunChild(self, "record", false, frames, g_framePath);
    if (f.recordedDraws <= 0) {
        std::printf("  recording the full wave's frame failed\n");
        return false;
    }
    std::printf("  the full wave's frame recorded for the minimal program: %d draws\n", f.recordedDraws);
    return true;
}

// "median (min-max)" of one figure over the rounds.
std::string Spread(const std::vector<Figures>& rounds, double Figures::*figure, const char* format) {
    std::vector<double> values;
    for (const Figures& f : rounds)
        values.push_back(f.*figure);
    char text[96];
    char pattern[48];
    std::snprintf(pattern, sizeof pattern, "%s (%s-%s)", format, format, format);
    std::snprintf(text, sizeof text, pattern, Median(values), *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

void PrintFigures(Kind kind, const std::vector<Figures>& rounds, const std::vector<double>& ratios) {
    std::printf("  %s\n", kKindNames[static_cast<int>(kind)]);
    std::printf("    frames per second          %s\n", Spread(rounds, &Figures::fps, "%.1f").c_str());
    std::printf("    processor ms a frame       %s   (cores %s)\n",
                Spread(rounds, &Figures::cpu, "%.2f").c_str(),
                Spread(rounds, &Figures::cores, "%.2f").c_str());
    if (rounds.front().main >= 0) {
        std::printf("    main thread ms a frame     %s\n", Spread(rounds, &Figures::main, "%.2f").c_str());
        std::printf("      update                   %s\n", Spread(rounds, &Figures::update, "%.2f").c_str());
        std::printf("      draw submission          %s\n", Spread(rounds, &Figures::submit, "%.2f").c_str());
        std::printf("      present                  %s\n", Spread(rounds, &Figures::present, "%.2f").c_str());
    }
    if (rounds.front().differing >= 0)
        std::printf("    pixels apart from the game's picture of that frame   %s %%\n",
                    Spread(rounds, &Figures::differing, "%.2f").c_str());
    if (!ratios.empty())
        std::printf("    frame time / bare frame    %.2f (%.2f-%.2f)\n", Median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
}

int RunParent(const std::string& self) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("korvane at %d x %d against a bare SDL2 + OpenGL frame; %d frames per run (%d for the bare "
                "frame), %d rounds, median (min-max); load average %s\n",
                kWidth, kHeight, g_timedFrames, 4 * g_timedFrames, kRounds, LoadAverage().c_str());
    TempFolder folder;
    if (!RecordWaveFrame(self, folder, g_timedFrames))
        return 1;
    std::vector<Figures> figures[kKindCount];
    std::vector<double> ratios[kKindCount];
    std::vector<double> againstMinimal;
    for (int round = 0; round < kRounds; ++round) {
        double bare = 0;
        for (Kind kind : kMeasured) {
            const bool replay = kind == Kind::Bare || kind == Kind::WaveMinimal;
            Figures f = RunChild(self, kind, replay ? 4 * g_timedFrames : g_timedFrames);
            if (f.fps <= 0) {
                std::printf("  %s: measurement failed\n", kKindNames[static_cast<int>(kind)]);
                return 1;
            }
            if (kind == Kind::Bare)
                bare = f.fps;
            else
                ratios[static_cast<int>(kind)].push_back(bare / f.fps);
            if (kind == Kind::WaveMinimal)
                againstMinimal.push_back(f.fps / figures[static_cast<int>(Kind::Wave)].back().fps);
            figures[static_cast<int>(kind)].push_back(f);
        }
    }
    for (Kind kind : kMeasured) {
        PrintFigures(kind, figures[static_cast<int>(kind)], ratios[static_cast<int>(kind)]);
        if (kind == Kind::WaveMinimal)
            std::printf("    full wave's frame time / minimal GL drawing it   %.2f (%.2f-%.2f)\n",
                        Median(againstMinimal),
                        *std::min_element(againstMinimal.begin(), againstMinimal.end()),
                        *std::max_element(againstMinimal.begin(), againstMinimal.end()));
    }
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    return 0;
}

// Every screen once with WaitForVSync 1: frames a second and cores.
int RunPaced(const std::string& self, int frames) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("korvane's screens at %d x %d with WaitForVSync 1; %d frames per run; load average %s\n",
                kWidth, kHeight, frames, LoadAverage().c_str());
    for (Kind kind : kPaced) {
        Figures f = RunChild(self, kind, frames);
        if (f.fps <= 0) {
            std::printf("  %s: measurement failed\n", kKindNames[static_cast<int>(kind)]);
            return 1;
        }
        std::printf("  %-48s %6.1f fps  %5.2f cores  %6.2f ms processor a frame\n",
                    kKindNames[static_cast<int>(kind)], f.fps, f.cores, f.cpu);
    }
    std::printf("load average at the end %s\n", LoadAverage().c_str());
    return 0;
}

int RunOnly(const std::string& self, const std::string& name, int frames) {
    TempFolder folder;
    for (int k = 0; k < kKindCount; ++k)
        if (name == kKindArgs[k]) {
            if (static_cast<Kind>(k) == Kind::WaveMinimal && !RecordWaveFrame(self, folder, frames))
                return 1;
            Figures f = RunChild(self, static_cast<Kind>(k), frames);
            if (f.fps <= 0) {
                std::printf("  %s: measurement failed\n", kKindNames[k]);
                return 1;
            }
            PrintFigures(static_cast<Kind>(k), {f}, {});
            std::printf("load average %s\n", LoadAverage().c_str());
            return 0;
        }
    std::fprintf(stderr, "unknown kind %s\n", name.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        g_timedFrames = std::max(10, std::atoi(argv[3]));
        const std::string framePath = argc >= 5 ? argv[4] : "";
        if (std::strcmp(argv[2], "record") == 0) {
            if (framePath.empty())
                return 1;
            g_record = true;
            g_recordPath = framePath;
            g_kind = Kind::Wave;
            return RunGameChild();
        }
        for (int k = 0; k < kKindCount; ++k)
            if (std::strcmp(argv[2], kKindArgs[k]) == 0)
                g_kind = static_cast<Kind>(k);
        if (g_kind == Kind::Bare)
            return timed::RunReplayChild("", kWidth, kHeight, kWarmUpFrames, g_timedFrames);
        if (g_kind == Kind::WaveMinimal)
            return framePath.empty()
                       ? 1
                       : timed::RunReplayChild(framePath, kWidth, kHeight, kWarmUpFrames, g_timedFrames);
        return RunGameChild();
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "timed_WaveFrameRate needs a display (run it under xvfb-run)\n");
        return 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--paced") == 0)
        return RunPaced(self, argc >= 3 ? std::max(10, std::atoi(argv[2])) : g_timedFrames);
    if (argc >= 3 && std::strcmp(argv[1], "--only") == 0)
        return RunOnly(self, argv[2], argc >= 4 ? std::max(10, std::atoi(argv[3])) : g_timedFrames);
    if (argc >= 2)
        g_timedFrames = std::max(10, std::atoi(argv[1]));
    return RunParent(self);
}
