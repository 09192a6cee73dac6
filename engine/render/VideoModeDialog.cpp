// Display enumeration and the video-mode dialog procedure.
#include "engine/render/VideoModeDialog.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/core/Shell.h"
#include "engine/render/VideoSetup.h"
#include "platform/display/MessageBox.h"

#include <algorithm>
#include <cstdio>

using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogState;
using platform::PixelFormat;

std::vector<AdapterRecord> g_adapterRecords;
bool g_direct3DErrorShown = false;
const WindowedSize kWindowedSizes[6] = {{300, 200}, {512, 384},  {640, 480},
                                        {800, 600}, {1024, 768}, {1152, 864}};

namespace {

constexpr int kWindowedDefault = 2; // 640 x 480

const char* const kWarningText =
    "ВНИМАНИЕ: На некоторых видеокартах включение Z-буфера может вызывать ошибки графики (например, на "
    "некоторых платах 3dfx Voodoo), а на других его отключение может нарушить эффекты.";

} // namespace

int CompareDisplayModes(const platform::DisplayMode& a, const platform::DisplayMode& b) {
    if (a.format != b.format)
        return static_cast<int>(a.format) > static_cast<int>(b.format) ? -1 : 1;
    if (a.width != b.width)
        return a.width < b.width ? -1 : 1;
    if (a.height != b.height)
        return a.height < b.height ? -1 : 1;
    return 0;
}

bool ConfirmDevice(const platform::DeviceCaps&, VertexProcessing, PixelFormat) {
    return true;
}

bool FindDepthStencilFormat(int adapter, platform::DeviceType type, PixelFormat displayFormat,
                            PixelFormat& out) {
    static const PixelFormat candidates[] = {PixelFormat::D16,   PixelFormat::D15S1,   PixelFormat::D24X8,
                                             PixelFormat::D24S8, PixelFormat::D24X4S4, PixelFormat::D32};
    if (!g_d3d)
        return false;
    for (PixelFormat f : candidates)
        if (g_d3d->CheckDeviceFormat(adapter, type, displayFormat, platform::ResourceUsage::DepthStencil,
                                     f) &&
            g_d3d->CheckDepthStencilMatch(adapter, type, displayFormat, displayFormat, f)) {
            out = f;
            return true;
        }
    return false;
}

void ShowDirect3DError(Direct3DError error) {
    const char* text = "";
    switch (error) {
    case Direct3DError::NoHardwareDevice:
        text = "No hardware-accelerated Direct3D devices\nwere found.";
        break;
    case Direct3DError::HardwareNotUsable:
        text = "This sample requires functionality that is\nnot available on your Direct3D "
               "hardware\naccelerator.";
        break;
    case Direct3DError::NoWindowedRendering:
        text = "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is "
               "running "
               "to see a\nlist of available devices and modes.";
        break;
    case Direct3DError::NoDesktopWindowedRendering:
        text = "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop "
               "display "
               "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes.";
        break;
    case Direct3DError::NotUsableInThisMode:
        text = "This sample requires functionality that is\nnot available on your Direct3D "
               "hardware\naccelerator "
               "with the current desktop display\nsettings.\nPress F2 while the app is running to see "
               "a\nlist of "
               "available devices and modes.";
        break;
    }
    std::string message = std::string(text) + "\n\nThis program will now exit.";
    platform::ShowErrorBox("Fatal Error", message.c_str());
    g_direct3DErrorShown = true;
}

EnumerateResult EnumerateDisplayDevices() {
    g_adapterRecords.clear();
    if (!g_d3d)
        return EnumerateResult::NoCompatibleDevices;
    bool sawHardware = false, hardwareUsable = false, hardwareWindowed = false,
         hardwareDesktopWindowed = false;
    for (int adapter = 0; adapter < g_d3d->GetAdapterCount(); ++adapter) {
        AdapterRecord record;
        record.adapter = adapter;
        record.info = g_d3d->GetAdapterInfo(adapter);
        platform::DisplayMode desktop = record.info.desktopMode;
        g_d3d->GetAdapterDisplayMode(adapter, desktop);
        std::vector<PixelFormat> formats = {desktop.format};
        std::vector<platform::DisplayMode> kept;
        for (const auto& mode : g_d3d->GetAdapterModes(adapter)) {
            if (mode.width < 512 || mode.height < 384 || mode.height * 4 != mode.width * 3)
                continue;
            bool seen = std::any_of(kept.begin(), kept.end(), [&](const platform::DisplayMode& k) {
                return k.width == mode.width && k.height == mode.height && k.format == mode.format;
            });
            if (seen)
                continue;
            Log("Mode %d: %d x %d, %d bits", static_cast<int>(kept.size()), mode.width, mode.height,
                platform::PixelFormatDepthBits(mode.format));
            kept.push_back(mode);
            if (std::find(formats.begin(), formats.end(), mode.format) == formats.end())
                formats.push_back(mode.format);
        }
        std::sort(kept.begin(), kept.end(),
                  [](const platform::DisplayMode& a, const platform::DisplayMode& b) {
                      return CompareDisplayModes(a, b) < 0;
                  });
        for (platform::DeviceType type : {platform::DeviceType::Hardware, platform::DeviceType::Reference}) {
            DeviceRecord device;
            device.type = type;
            if (!g_d3d->GetDeviceCaps(adapter, type, device.caps))
                continue;
            bool hardware = type == platform::DeviceType::Hardware;
            bool desktopAccepted = false;
            struct FormatChoice {
                PixelFormat format;
                VertexProcessing behaviour;
                PixelFormat depth;
            };
            std::vector<FormatChoice> accepted;
            for (size_t i = 0; i < formats.size(); ++i) {
                PixelFormat format = formats[i];
                if (!g_d3d->CheckDeviceType(adapter, type, format, format, false))
                    continue;
                if (device.caps.canRenderWindowed)
                    device.canRenderWindowed = true;
                if (hardware) {
                    sawHardware = true;
                    if (device.caps.canRenderWindowed) {
                        hardwareWindowed = true;
                        if (i == 0)
                            hardwareDesktopWindowed = true;
                    }
                }
                VertexProcessing behaviour = VertexProcessing::Software;
                if (device.caps.hardwareTransformAndLighting && device.caps.pureDevice &&
                    ConfirmDevice(device.caps, VertexProcessing::PureHardware, format))
                    behaviour = VertexProcessing::PureHardware;
                else if (device.caps.hardwareTransformAndLighting &&
                         ConfirmDevice(device.caps, VertexProcessing::Hardware, format))
                    behaviour = VertexProcessing::Hardware;
                else
                    ConfirmDevice(device.caps, VertexProcessing::Software, format);
                PixelFormat depth;
                if (!FindDepthStencilFormat(adapter, type, format, depth))
                    continue;
                accepted.push_back({format, behaviour, depth});
                if (i == 0)
                    desktopAccepted = true;
            }
            for (const auto& mode : kept)
                for (const auto& choice : accepted)
                    if (choice.format == mode.format) {
                        device.modes.push_back(
                            {mode.width, mode.height, mode.format, choice.behaviour, choice.depth});
                        if (hardware)
                            hardwareUsable = true;
                    }
            device.windowed = desktopAccepted && device.canRenderWindowed;
            if (!device.modes.empty())
                record.devices.push_back(device);
        }
        if (!record.devices.empty())
            g_adapterRecords.push_back(record);
    }
    if (g_adapterRecords.empty())
        return EnumerateResult::NoCompatibleDevices;
    for (auto& record : g_adapterRecords)
        for (size_t d = 0; d < record.devices.size(); ++d)
            if (record.devices[d].windowed) {
                record.currentDevice = static_cast<int>(d);
                if (record.devices[d].type == platform::DeviceType::Reference) {
                    if (!sawHardware)
                        ShowDirect3DError(Direct3DError::NoHardwareDevice);
                    else if (!hardwareUsable)
                        ShowDirect3DError(Direct3DError::HardwareNotUsable);
                    else if (!hardwareWindowed)
                        ShowDirect3DError(Direct3DError::NoWindowedRendering);
                    else if (!hardwareDesktopWindowed)
                        ShowDirect3DError(Direct3DError::NoDesktopWindowedRendering);
                    else
                        ShowDirect3DError(Direct3DError::NotUsableInThisMode);
                }
                return EnumerateResult::Ok;
            }
    return EnumerateResult::NoWindowableDevice;
}

DialogState VideoModeDialog::MakeTemplate() {
    DialogState state;
    state.caption = "Выбор видеорежима";
    auto add = [&state](int id, DialogControlKind kind, const char* text) {
        DialogControl c;
        c.id = id;
        c.kind = kind;
        c.text = text;
        state.controls.push_back(c);
        return &state.controls.back();
    };
    add(0, DialogControlKind::GroupBox, "Настройки видео");
    add(kVideoAdapterList, DialogControlKind::DropDown, "Адаптер");
    add(kVideoResolutionList, DialogControlKind::DropDown, "Разрешение");
    add(kVideoFullScreenCheck, DialogControlKind::CheckBox, "Экран");
    add(kVideoVsyncCheck, DialogControlKind::CheckBox, "Верт. синхронизация");
    add(0, DialogControlKind::GroupBox, "Детализация графики");
    add(kVideoTextureDetailList, DialogControlKind::DropDown, "Детализация текстур");
    add(kVideoParticlesList, DialogControlKind::DropDown, "Частицы");
    add(kVideoOceanCheck, DialogControlKind::CheckBox, "Анимация океана");
    add(0, DialogControlKind::GroupBox, "Дополнительные настройки");
    add(kVideoZBufferCheck, DialogControlKind::CheckBox, "Z-буфер");
    add(kVideoPreloadCheck, DialogControlKind::CheckBox, "Полная предзагрузка");
    add(0, DialogControlKind::Label, kWarningText);
    add(platform::kDialogOk, DialogControlKind::Button, "OK")->isDefault = true;
    add(platform::kDialogCancel, DialogControlKind::Button, "Отмена");
    return state;
}

const AdapterRecord* VideoModeDialog::SelectedAdapter(DialogState& state) const {
    DialogControl* list = state.Find(kVideoAdapterList);
    if (!list || list->selection < 0 || list->selection >= static_cast<int>(list->entryData.size()))
        return nullptr;
    int index = list->entryData[static_cast<size_t>(list->selection)];
    if (index < 0 || index >= static_cast<int>(g_adapterRecords.size()))
        return nullptr;
    return &g_adapterRecords[static_cast<size_t>(index)];
}

void VideoModeDialog::OnInit(DialogState& state) {
    m_width = GetSettingInt("", "ScreenWidth", 640);
    m_height = GetSettingInt("", "ScreenHeight", 480);
    m_depth = GetSettingInt("", "ScreenDepth", 16);
    m_fullScreen = GetSettingInt("", "FullScreen", 1) != 0;
    m_preload = GetSettingInt("", "LoadEverythingAtStart", 0) != 0;
    m_vsync = GetSettingInt("", "WaitForVSync", 1) != 0;
    g_zBufferToggle = GetSettingInt("", "ZBufferToggle", 1) != 0;

    DialogControl* fullScreen = state.Find(kVideoFullScreenCheck);
    fullScreen->checked = m_fullScreen;
    fullScreen->visible = !m_fullScreen;
    DialogControl* vsync = state.Find(kVideoVsyncCheck);
    vsync->checked = m_fullScreen && m_vsync;
    vsync->enabled = m_fullScreen;
    state.Find(kVideoPreloadCheck)->checked = m_preload;
    state.Find(kVideoZBufferCheck)->checked = g_zBufferToggle;
    DialogControl* detail = state.Find(kVideoTextureDetailList);
    detail->entries = {"1", "2", "3"};
    detail->selection = g_textureScaledown >= 0 && g_textureScaledown <= 2 ? g_textureScaledown : -1;
    DialogControl* particles = state.Find(kVideoParticlesList);
    particles->entries = {"1", "2", "3"};
    particles->selection = g_maxParticles == 256   ? 0
                           : g_maxParticles == 128 ? 1
                           : g_maxParticles == 64  ? 2
                                                   : -1;
    state.Find(kVideoOceanCheck)->checked = g_animatedOcean;

    EnumerateDisplayDevices();
    DialogControl* adapters = state.Find(kVideoAdapterList);
    adapters->entries.clear();
    adapters->entryData.clear();
    for (size_t i = 0; i < g_adapterRecords.size(); ++i) {
        adapters->entries.push_back(g_adapterRecords[i].info.description);
        adapters->entryData.push_back(static_cast<int>(i));
    }
    adapters->selection = adapters->entries.empty() ? -1 : 0;
    FillResolutionList(state);
    if (g_direct3DErrorShown) {
        state.End(0);
        return;
    }
    if (m_acceptAtOnce)
        OnCommand(state, platform::kDialogOk);
}

void VideoModeDialog::FillResolutionList(DialogState& state) {
    DialogControl* list = state.Find(kVideoResolutionList);
    list->entries.clear();
    list->entryData.clear();
    list->selection = -1;
    const AdapterRecord* adapter = SelectedAdapter(state);
    const DeviceRecord* device = adapter && !adapter->devices.empty() ? &adapter->devices[0] : nullptr;
    // Without a full-screen mode to offer, the windowed sizes are offered instead.
    m_listIsWindowed = !m_fullScreen || !device || device->modes.empty();
    char text[64];
    if (!m_listIsWindowed) {
        int firstExact = -1, lastSize = -1, last640 = -1;
        for (size_t i = 0; i < device->modes.size(); ++i) {
            const AcceptedMode& mode = device->modes[i];
            int bits = platform::PixelFormatDepthBits(mode.format);
            std::snprintf(text, sizeof text, "%d x %d - %d bit", mode.width, mode.height, bits);
            list->entries.push_back(text);
            list->entryData.push_back(static_cast<int>(i));
            int index = static_cast<int>(i);
            if (mode.width == m_width && mode.height == m_height) {
                lastSize = index;
                if (bits == m_depth && firstExact < 0)
                    firstExact = index;
            }
            if (mode.width == 640 && mode.height == 480)
                last640 = index;
        }
        list->selection = firstExact >= 0 ? firstExact
                          : lastSize >= 0 ? lastSize
                          : last640 >= 0  ? last640
                                          : 0;
        return;
    }
    int selection = kWindowedDefault;
    for (int i = 0; i < 6; ++i) {
        std::snprintf(text, sizeof text, "%d x %d", kWindowedSizes[i].width, kWindowedSizes[i].height);
        list->entries.push_back(text);
        list->entryData.push_back(i);
        if (kWindowedSizes[i].width == m_width && kWindowedSizes[i].height == m_height)
            selection = i;
    }
    list->selection = selection;
}

void VideoModeDialog::OnCommand(DialogState& state, int controlId) {
    switch (controlId) {
    case kVideoAdapterList:
        FillResolutionList(state);
        break;
    case kVideoResolutionList: {
        DialogControl* list = state.Find(kVideoResolutionList);
        if (list->selection < 0)
            break;
        const AdapterRecord* adapter = SelectedAdapter(state);
        if (!m_listIsWindowed && adapter && !adapter->devices.empty()) {
            const auto& modes = adapter->devices[0].modes;
            if (list->selection < static_cast<int>(modes.size())) {
                const AcceptedMode& mode = modes[static_cast<size_t>(list->selection)];
                m_width = mode.width;
                m_height = mode.height;
                m_depth = platform::PixelFormatDepthBits(mode.format);
            }
        } else if (list->selection < 6) {
            m_width = kWindowedSizes[list->selection].width;
            m_height = kWindowedSizes[list->selection].height;
        }
        break;
    }
    case kVideoTextureDetailList: {
        int selection = state.Find(kVideoTextureDetailList)->selection;
        if (selection >= 0) {
            g_textureScaledown = selection;
            SetSettingInt("", "TextureScaledown", g_textureScaledown);
        }
        break;
    }
    case kVideoParticlesList: {
        int selection = state.Find(kVideoParticlesList)->selection;
        if (selection == 0)
            g_maxParticles = 256;
        else if (selection == 1)
            g_maxParticles = 128;
        else if (selection == 2)
            g_maxParticles = 64;
        SetSettingInt("", "MaxParticles", g_maxParticles);
        break;
    }
    case kVideoFullScreenCheck: {
        m_fullScreen = state.Find(kVideoFullScreenCheck)->checked;
        SetSettingInt("", "FullScreen", m_fullScreen ? 1 : 0);
        FillResolutionList(state);
        DialogControl* vsync = state.Find(kVideoVsyncCheck);
        vsync->checked = m_fullScreen && m_vsync;
        vsync->enabled = m_fullScreen;
        break;
    }
    case kVideoVsyncCheck:
        m_vsync = state.Find(kVideoVsyncCheck)->checked;
        if (m_fullScreen)
            SetSettingInt("", "WaitForVSync", m_vsync ? 1 : 0);
        break;
    case kVideoZBufferCheck:
        g_zBufferToggle = state.Find(kVideoZBufferCheck)->checked;
        SetSettingInt("", "ZBufferToggle", g_zBufferToggle ? 1 : 0);
        break;
    case kVideoOceanCheck:
        g_animatedOcean = state.Find(kVideoOceanCheck)->checked;
        SetSettingInt("", "AnimatedOcean", g_animatedOcean ? 1 : 0);
        break;
    case kVideoPreloadCheck:
        m_preload = state.Find(kVideoPreloadCheck)->checked;
        SetSettingInt("", "LoadEverythingAtStart", m_preload ? 1 : 0);
        break;
    case platform::kDialogOk:
        Accept(state);
        break;
    case platform::kDialogCancel:
        state.End(0);
        break;
    default:
        break;
    }
}

void VideoModeDialog::Accept(DialogState& state) {
    DialogControl* list = state.Find(kVideoResolutionList);
    // Never accept with nothing selected.
    if (!list || list->selection < 0 || list->selection >= static_cast<int>(list->entries.size()))
        return;
    const AdapterRecord* adapter = SelectedAdapter(state);
    g_waitForVSync = m_fullScreen && m_vsync;
    g_windowed = !m_fullScreen;
    g_loadEverythingAtStart = m_preload;
    g_adapter = adapter ? adapter->adapter : 0;
    if (!m_listIsWindowed && adapter) {
        const AcceptedMode& mode = adapter->devices[0].modes[static_cast<size_t>(list->selection)];
        g_screenWidth = mode.width;
        g_screenHeight = mode.height;
        g_backBufferFormat = mode.format;
        g_depthStencilFormat = mode.depthStencilFormat;
    } else {
        g_screenWidth = kWindowedSizes[list->selection].width;
        g_screenHeight = kWindowedSizes[list->selection].height;
        g_backBufferFormat = PixelFormat::Unknown;
        g_depthStencilFormat = PixelFormat::D16;
    }
    SetSettingInt("", "ScreenWidth", m_width);
    SetSettingInt("", "ScreenHeight", m_height);
    SetSettingInt("", "ScreenDepth", m_depth);
    Log("PickVideoMode(): %s %dx%d, %d bit", m_fullScreen ? "FULLSCREEN" : "WINDOWED", m_width, m_height,
        m_depth);
    state.End(platform::kDialogOk);
}

bool PickVideoMode(bool acceptAtOnce) {
    VideoModeDialog dialog(acceptAtOnce);
    DialogState state = VideoModeDialog::MakeTemplate();
    platform::DialogRunner* runner = platform::GetDialogRunner();
    int result;
    if (runner) {
        result = runner->Run(state, dialog);
    } else {
        // Without a way to show the dialog the stored choice is accepted.
        VideoModeDialog atOnce(true);
        atOnce.OnInit(state);
        result = state.ended ? state.result : 0;
    }
    return result > 0;
}
