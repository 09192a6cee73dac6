// The application shell: start-up, main loop, window events, frame statistics, fatal-error presentation
// and teardown.
#include "engine/core/Shell.h"

#include "engine/diag/CrashFilter.h"

#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/ProfileCounter.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/input/InputLayer.h"
#include "engine/render/DebugSphere.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/SoundSystem.h"
#include "engine/text/TextObject.h"
#include "platform/Platform.h"
#include "platform/display/MessageBox.h"
#include "platform/graphics/GraphicsFactory.h"
#include "platform/input/KeyCodes.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"
#include "platform/system/Termination.h"

#include <cstdio>
#include <cstring>

bool g_appActive = false;
bool g_quitRequested = false;
bool g_hideCursor = true;
bool g_windowed = false;
platform::Rect g_windowRect;
platform::Rect g_clientRect;
char g_workingDirectory[261] = "";
int g_argc = 0;
char** g_argv = nullptr;
int g_frameTimes[kFrameTimeRing] = {};
int g_frameTimeIndex = 0;
int g_frameNumber = 0;
platform::Argb g_fogColor = 0xFF000000;
platform::Argb g_ambientColor = 0xFF404040;
float g_fogStart = 8000.0f;
float g_fogEnd = 36000.0f;
char g_frameRateLine[128] = "";
TextObject* g_fpsText = nullptr;
TextObject* g_missionDebugText = nullptr;

namespace {

GameFactory g_factory;
// Set while the cursor is hidden by the frames' centring, so it is shown again once when that stops.
bool g_cursorHiddenByShell = false;

void ReadWindowRects() {
    if (platform::Window* window = platform::GetWindow()) {
        g_windowRect = window->GetWindowRect();
        g_clientRect = window->GetClientRect();
    }
}

// What the fatal exit shows: a full-screen window is made a small window so the box can be seen, the box
// is shown, and the window is closed.
void PresentFatalError(const char* message) {
    platform::Window* window = platform::GetWindow();
    bool windowExists = window && window->Exists();
    if (windowExists && !g_windowed) {
        int screenWidth = 0, screenHeight = 0;
        window->GetScreenSize(screenWidth, screenHeight);
        window->SetBounds((screenWidth - 100) / 2, (screenHeight - 100) / 2, 100, 100, false);
    }
    if (window)
        window->ShowCursor(true);
    platform::ShowErrorBox("Korvane Fatal Error", message);
    if (windowExists)
        window->Destroy();
}

// Gives the window the size and mode of the display settings, until the graphics device set-up does it.
bool SetUpDisplay() {
    platform::Window* window = platform::GetWindow();
    g_windowed = GetSettingInt("", "FullScreen", SettingDefault("FullScreen")) == 0;
    int width = GetSettingInt("", "ScreenWidth", SettingDefault("ScreenWidth"));
    int height = GetSettingInt("", "ScreenHeight", SettingDefault("ScreenHeight"));
    if (width < 64 || width > 16384 || height < 64 || height > 16384) {
        width = SettingDefault("ScreenWidth");
        height = SettingDefault("ScreenHeight");
    }
    int screenWidth = 0, screenHeight = 0;
    window->GetScreenSize(screenWidth, screenHeight);
    int x = screenWidth > width ? (screenWidth - width) / 2 : 0;
    int y = screenHeight > height ? (screenHeight - height) / 2 : 0;
    window->SetBounds(x, y, width, height, !g_windowed);
    ReadWindowRects();
    return true;
}

} // namespace

void ResetShellState() {
    g_fpsText = nullptr;
    g_missionDebugText = nullptr;
    g_appActive = false;
    g_quitRequested = false;
    g_hideCursor = true;
    g_windowed = false;
    g_windowRect = {};
    g_clientRect = {};
    g_workingDirectory[0] = 0;
    std::memset(g_frameTimes, 0, sizeof g_frameTimes);
    g_frameTimeIndex = 0;
    g_frameNumber = 0;
    g_fogColor = 0xFF000000;
    g_ambientColor = 0xFF404040;
    g_fogStart = 8000.0f;
    g_fogEnd = 36000.0f;
    g_frameRateLine[0] = 0;
    g_screenshotState = 0;
    g_factory = {};
    g_cursorHiddenByShell = false;
}

int ShellMain(int argc, char** argv, const GameFactory& factory) {
    platform::KeepFreedHeapMemory();
    g_argc = argc;
    g_argv = argv;
    g_factory = factory;

    SetSettingsStore(true, "Software\\Orvanta\\Korvane");
    ReadLoadEverythingSetting();
    if (GetSettingInt("", "RelLog", SettingDefault("RelLog"))) {
        if (!EnsureDirectory("Logs")) {
            std::fprintf(stderr, "korvane: the log folder \"Logs\" could not be created in %s\n",
                         platform::GetCurrentDirectory().c_str());
            return 1;
        }
        char name[64];
        for (int number = 1;; ++number) {
            std::snprintf(name, sizeof name, "Logs\\Korvane Log %04d.log", number);
            if (!FileExists(name))
                break;
        }
        SetLogFile(name);
    }

    SetFatalPresenter(PresentFatalError);
    platform::SetDisplayLostHandler([] { Log("Lost the connection to the display"); });
    std::snprintf(g_workingDirectory, sizeof g_workingDirectory, "%s",
                  platform::GetCurrentDirectory().c_str());
    Log("Working Directory: '%s'", g_workingDirectory);

    InstallCrashFilter();

    if (MemInit() != 0)
        FatalError("Couldn't initialize memory manager");
    Log("MemInit worked");

    g_hideCursor = ReadDisplayAndGameplaySettings() == 0;

    platform::Window* window = platform::GetWindow();
    if (!window || !window->Create("Korvane", -10, -10, 5, 5))
        FatalError("Can't create window");
    Log("CreateWindow worked");
    ReadWindowRects();

    // Without a graphics backend (the shell's own tests) the window itself shows the frames.
    bool displayReady = platform::HasGraphicsSystemFactory() ? InitD3D() : SetUpDisplay();
    bool setUp = displayReady && Init() >= 0;
    Log("Initd3d and Init() both returned fine");
    if (setUp) {
        window->Show();
        SetupLightAndMaterial();
        RunMainLoop();
    }

    Cleanup();
    if (window->Exists())
        window->Destroy();
    SetFatalPresenter(nullptr);
    _MemShutdown();
    Log("_MemShutdown worked");
    return 0;
}

int Init() {
    Log("About to InitSound");
    InitSound();
    Log("InitSound worked");
    // A missing device simply delivers no input, so the result is not needed.
    g_inputLayer = new InputLayer;
    g_inputLayer->Init(false);
    g_inputLayer->AddKeyHandler(OnKeyInput, nullptr);
    g_inputLayer->AddMouseButtonHandler(OnMouseButtonInput, nullptr);
    Log("InputLayer worked");
    SphereInit();
    Log("SphereInit worked");
    SpriteInit();
    Log("SpriteInit worked");
    Log("ProfileInit worked");
    if (g_factory.create)
        g_engine = g_factory.create();
    FatalCondition(g_engine && g_factory.preInit && g_factory.preInit(), "Game PreInit Failed");
    Log("g_game->PreInit() worked");
    g_fpsText = g_engine->CreateText(1, 1024);
    if (g_fpsText) {
        g_fpsText->depth = 997;
        g_fpsText->visible = false;
        g_fpsText->Refresh();
    }
    g_missionDebugText = g_engine->CreateText(1, 1024);
    if (g_missionDebugText) {
        g_missionDebugText->depth = 997;
        g_missionDebugText->Refresh();
    }
    if (g_device)
        g_device->SetRenderState(platform::RenderState::ShadeMode,
                                 static_cast<uint32_t>(platform::ShadeMode::Gouraud));
    return 0;
}

void Cleanup() {
    Log("Cleanup()");
    if (g_engine) {
        g_engine->Shutdown();
        // The text manager deleted its texts with the game object's children.
        g_fpsText = nullptr;
        g_missionDebugText = nullptr;
        delete g_engine;
        g_engine = nullptr;
        if (g_factory.destroyed)
            g_factory.destroyed();
    }
    Log("g_game shutdown ok");
    SphereDestroy();
    Log("SphereDestroy worked");
    SpriteDestroy();
    Log("SpriteDestroy worked");
    delete g_inputLayer;
    g_inputLayer = nullptr;
    Log("delete inputlayer worked");
    CleanupSound();
    Log("CleanupSound worked");
    if (g_device) {
        ReleaseD3DDevice();
        Log("device release worked");
    }
    if (g_d3d) {
        ReleaseD3DObject();
        Log("d3d release worked");
    }
    ReleaseD3DDevice();
}

void HandleWindowEvent(const platform::WindowEvent& event) {
    platform::Window* window = platform::GetWindow();
    switch (event.type) {
    case platform::WindowEventType::Activated:
        g_appActive = true;
        break;
    case platform::WindowEventType::Deactivated:
        g_appActive = false;
        break;
    case platform::WindowEventType::Minimized:
        Log("-Getting minimized");
        g_appActive = false;
        break;
    case platform::WindowEventType::Restored:
        Log("-Getting restored");
        ReadWindowRects();
        g_appActive = true;
        break;
    case platform::WindowEventType::Character:
        if (g_appActive && g_engine)
            g_engine->OnChar(event.character);
        break;
    case platform::WindowEventType::CloseRequested:
        if (window)
            window->Destroy();
        break;
    case platform::WindowEventType::Quit:
        break;
    }
}

void RunMainLoop() {
    platform::Window* window = platform::GetWindow();
    g_frameNumber = 0;
    for (;;) {
        platform::WindowEvent event;
        if (window->PollEvent(event)) {
            if (event.type == platform::WindowEventType::Quit)
                break;
            HandleWindowEvent(event);
            continue;
        }
        if (g_quitRequested)
            continue;
        RunFrame();
    }
}

void RunFrame() {
    platform::Window* window = platform::GetWindow();
    if (g_appActive && g_hideCursor && window) {
        window->WarpCursor((g_windowRect.left + g_windowRect.right) / 2,
                           (g_windowRect.top + g_windowRect.bottom) / 2);
        window->ShowCursor(false);
        g_cursorHiddenByShell = true;
    } else if (g_appActive && !g_hideCursor && g_cursorHiddenByShell && window) {
        // The flag was cleared after the first frames hid the cursor (the model viewer does): it stays
        // visible and free from now on.
        window->ShowCursor(true);
        g_cursorHiddenByShell = false;
    }
    ++g_frameNumber;
    uint32_t t0 = platform::TimeGetTime();
    if (g_screenshotState == 1) {
        // The message line is emptied a frame before the shot, so the shot does not show it.
        if (g_setMessageLine)
            g_setMessageLine(0, "", 0.0f);
        g_screenshotState = 2;
    } else if (g_screenshotState == 2) {
        Screenshot(g_device);
        g_screenshotState = 0;
    }
    if (g_frameNumber == 2)
        FatalCondition(g_engine && g_engine->Init(), "Game Failed to Init()");
    if (g_inputLayer)
        g_inputLayer->Poll();
    if (g_frameNumber > 1 && g_engine)
        g_engine->Frame();
    if (CheckDevice())
        RenderFrame();
    uint32_t t1 = platform::TimeGetTime();
    g_frameTimes[g_frameTimeIndex] = static_cast<int>(t1 - t0);
    g_frameTimeIndex = (g_frameTimeIndex + 1) % kFrameTimeRing;
    if (TextureManager* textures = g_engine ? g_engine->GetTextureManager() : nullptr) {
        int count, bytes, usedCount, usedBytes;
        textures->GetStats(count, bytes, usedCount, usedBytes);
        g_texturesLoadedCounter.Add(static_cast<float>(count));
        g_textureBytesCounter.Add(static_cast<float>(bytes));
        g_texturesUsedCounter.Add(static_cast<float>(usedCount));
        g_textureBytesUsedCounter.Add(static_cast<float>(usedBytes));
    }
    float dt = static_cast<float>(t1 - t0) * 0.001f;
    for (ProfileCounter* counter : g_profileCounters)
        counter->EndFrame(dt);
    FormatFrameRateLine(g_frameRateLine, sizeof g_frameRateLine);
    if (g_fpsText)
        g_fpsText->Printf("%s", g_frameRateLine);
}

int OnKeyInput(void*, int key, bool down) {
    if (g_engine)
        g_engine->OnKey(key, down);
    // F5: the frame-rate line on or off. F9: a screenshot of the frame after next.
    if (down && key == kKeyF5 && g_fpsText) {
        g_fpsText->visible = !g_fpsText->visible;
        g_fpsText->Refresh();
    }
    if (down && key == kKeyF9)
        g_screenshotState = 1;
    return 0;
}

int OnMouseButtonInput(void*, int button, bool down) {
    if (g_engine)
        g_engine->OnMouseButton(button, down);
    return 0;
}

float AverageFrameTime() {
    int sum = 0;
    for (int time : g_frameTimes)
        sum += time;
    return static_cast<float>(sum) * 0.1f;
}

void FormatFrameRateLine(char* buffer, int size) {
    int polys = g_polyCounter.Count() >= 2 ? static_cast<int>(g_polyCounter.GetSample(1).value) : 0;
    float average = AverageFrameTime();
    float fps = average != 0 ? 1000.0f / average : 0.0f;
    std::snprintf(buffer, static_cast<size_t>(size), "%.1f fps %d polys   (%.1f peak, %.1f kpolys/s avg)\n",
                  fps, polys, g_polyCounter.Peak(), g_polyCounter.Average());
}
