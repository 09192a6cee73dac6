// The video-mode dialog: the adapters, their display modes and depth formats as enumerated from the
// graphics system, and the dialog that lets the player choose a mode, the texture detail, the particle
// count and four switches. Every choice is written to the settings store the moment it is made.
#pragma once

#include "platform/display/ModalDialog.h"
#include "platform/graphics/GraphicsDevice.h"

#include <string>
#include <vector>

// Control ids of the dialog.
enum VideoModeControl {
    kVideoAdapterList = 1001,
    kVideoResolutionList = 1002,
    kVideoTextureDetailList = 1003,
    kVideoParticlesList = 1004,
    kVideoFullScreenCheck = 1005,
    kVideoVsyncCheck = 1006,
    kVideoZBufferCheck = 1007,
    kVideoOceanCheck = 1009,
    kVideoPreloadCheck = 1080,
};

// Vertex processing a mode would use.
enum class VertexProcessing { Software, Hardware, PureHardware };

struct AcceptedMode {
    int width = 0;
    int height = 0;
    platform::PixelFormat format = platform::PixelFormat::Unknown;
    VertexProcessing behaviour = VertexProcessing::Software;
    platform::PixelFormat depthStencilFormat = platform::PixelFormat::D16;
};

struct DeviceRecord {
    platform::DeviceType type = platform::DeviceType::Hardware;
    platform::DeviceCaps caps;
    std::vector<AcceptedMode> modes;
    int defaultMode = 0;
    bool canRenderWindowed = false;
    bool windowed = false;
};

struct AdapterRecord {
    int adapter = 0; // index in the graphics system
    platform::AdapterInfo info;
    std::vector<DeviceRecord> devices; // at most two: hardware, then reference
    int currentDevice = 0;
};

// Results of EnumerateDisplayDevices.
enum class EnumerateResult { Ok, NoCompatibleDevices, NoWindowableDevice };

// The kept adapters, filled by EnumerateDisplayDevices (once per dialog).
extern std::vector<AdapterRecord> g_adapterRecords;

// The windowed sizes offered when the display is windowed (or no 4:3 mode is listed).
struct WindowedSize {
    int width, height;
};
extern const WindowedSize kWindowedSizes[6];

// Walks every adapter of g_d3d: keeps modes of at least 512 x 384 that are exactly 4:3 (one per size and
// format), sorted by format descending, then width, then height; keeps the device types that accept a
// format with a depth-stencil format; logs "Mode %d: %d x %d, %d bits" for each kept mode.
EnumerateResult EnumerateDisplayDevices();
// The first of D16, D15S1, D24X8, D24S8, D24X4S4, D32 the adapter takes as depth-stencil surface for the
// display format and that matches it as a render target.
bool FindDepthStencilFormat(int adapter, platform::DeviceType type, platform::PixelFormat displayFormat,
                            platform::PixelFormat& out);
// Sort order of the enumerated modes: negative when a comes first.
int CompareDisplayModes(const platform::DisplayMode& a, const platform::DisplayMode& b);
// Accepts every device.
bool ConfirmDevice(const platform::DeviceCaps& caps, VertexProcessing behaviour,
                   platform::PixelFormat format);

// The dialog's state and procedure.
class VideoModeDialog : public platform::DialogHandler {
public:
    explicit VideoModeDialog(bool acceptAtOnce) : m_acceptAtOnce(acceptAtOnce) {}
    // Builds the dialog's controls with their texts (caption "Выбор видеорежима").
    static platform::DialogState MakeTemplate();

    void OnInit(platform::DialogState& state) override;
    void OnCommand(platform::DialogState& state, int controlId) override;
    // Refills the resolution list from the selected adapter (full screen) or the windowed sizes.
    void FillResolutionList(platform::DialogState& state);

    // True when the list shows the windowed sizes (windowed, or no full-screen mode to offer).
    bool ListShowsWindowedSizes() const { return m_listIsWindowed; }

private:
    const AdapterRecord* SelectedAdapter(platform::DialogState& state) const;
    void Accept(platform::DialogState& state);

    bool m_acceptAtOnce;
    int m_width = 640, m_height = 480, m_depth = 16;
    bool m_fullScreen = true;
    bool m_preload = false;
    bool m_vsync = true;
    bool m_listIsWindowed = false;
};

// Runs the dialog modally (accepting the stored choice at once when asked); true when it ended with OK.
bool PickVideoMode(bool acceptAtOnce);

// The fatal message box of the enumeration ("Fatal Error"); the program then ends in order.
enum class Direct3DError {
    NoHardwareDevice,
    HardwareNotUsable,
    NoWindowedRendering,
    NoDesktopWindowedRendering,
    NotUsableInThisMode
};
void ShowDirect3DError(Direct3DError error);
// Set once ShowDirect3DError was shown: InitD3D then ends the program.
extern bool g_direct3DErrorShown;
