// The application shell: start-up in a fixed order, the main loop (each idle pass is one frame), the
// handling of the window's events, the frame statistics and the teardown. Everything runs on the main
// thread.
#pragma once

#include "platform/display/Window.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <cstdint>

class Engine;
class TextObject;

// How the shell makes the game object without knowing its class (it lives in a layer above).
struct GameFactory {
    // Constructs the game object (and sets the game's own global); the shell stores it in g_engine.
    Engine* (*create)() = nullptr;
    // First-frame set-up of the game object; false stops start-up with "Game PreInit Failed".
    bool (*preInit)() = nullptr;
    // Called right after the shell deleted the game object, to clear the game's own global.
    void (*destroyed)() = nullptr;
};

// Shell state, process-wide. Reset by ResetShellState (tests).
extern bool g_appActive;     // window active and not minimised
extern bool g_quitRequested; // set by the main menu's exit button; while set the loop does no frame work
extern bool g_hideCursor;    // "ShowCursor" is 0: cursor hidden and held at the window centre
extern bool g_windowed;      // the display runs in a window ("FullScreen" is 0)
extern platform::Rect g_windowRect;
extern platform::Rect g_clientRect;
extern char g_workingDirectory[261];
extern int g_argc;    // the command line as main() received it
extern char** g_argv; // argument 0 is the program
constexpr int kFrameTimeRing = 10;
extern int g_frameTimes[kFrameTimeRing]; // milliseconds of frame work of the last ten frames
extern int g_frameTimeIndex;
extern int g_frameNumber;             // idle passes so far; 1 renders only, 2 runs the game's Init
extern platform::Argb g_fogColor;     // fog and clear colour; written by the sky and the war map
extern platform::Argb g_ambientColor; // ambient light colour
extern float g_fogStart, g_fogEnd;    // linear fog range in world units
// The frame-rate line of the last frame ("%.1f fps %d polys   (%.1f peak, %.1f kpolys/s avg)\n").
extern char g_frameRateLine[128];
// The frame-rate line (font 1 at the top-left corner, depth 997, hidden until F5) and the mission manager's
// debug line: made by Init once the game object exists, gone with its children at Cleanup.
extern TextObject* g_fpsText;
extern TextObject* g_missionDebugText;

// The program: start-up, main loop, teardown. Returns the exit code of an orderly exit (0; 1 when the
// "Logs" folder cannot be made); fatal errors end the process inside FatalError with code 1.
int ShellMain(int argc, char** argv, const GameFactory& factory);
// Application set-up after the display: creates the game object and runs its PreInit. Returns 0.
int Init();
// Application teardown; copes with whatever was never made.
void Cleanup();
// Takes window events and runs idle frames until the event stream ends.
void RunMainLoop();
// One idle pass of the loop (one frame).
void RunFrame();
// What the window procedure does with one event.
void HandleWindowEvent(const platform::WindowEvent& event);
// The key and mouse-button callbacks of the input layer; both return 0.
int OnKeyInput(void* userData, int key, bool down);
int OnMouseButtonInput(void* userData, int button, bool down);
// False when this frame must not be rendered: the device is lost, or it could not be reset.
bool CheckDevice();
// Renders and presents one frame (without a device, the window is cleared to the fog colour).
void RenderFrame();
// The device's default material and directional light 0.
void SetupLightAndMaterial();
// Writes the last presented frame to the next free "screens\shot%03d.tga" (BMP content, 24-bit, bottom-up
// rows padded to 4 bytes). False, with a log line, when it could not.
bool Screenshot(platform::GraphicsDevice* device);
// 0 idle, 1 requested (F9), 2 the shot is taken this frame.
extern int g_screenshotState;
// Sets one of the game's message lines (text, seconds until it fades; 0 = no fade). The game installs it
// once its message lines exist; until then screenshots report nothing on screen.
using MessageLineSetter = void (*)(int line, const char* text, float fadeSeconds);
extern MessageLineSetter g_setMessageLine;
// The average of the ten frame times in milliseconds.
float AverageFrameTime();
// Formats the frame-rate line from the frame-time ring and the polygon counter.
void FormatFrameRateLine(char* buffer, int size);
// Puts the shell's state back to how the program starts (tests).
void ResetShellState();
