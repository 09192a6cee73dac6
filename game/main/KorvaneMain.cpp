// korvane's entry point: installs the real platform backends and runs the application shell.
#include "engine/core/Shell.h"
#include "engine/defs/IniErrors.h"
#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/sdl/GlGraphicsSystem.h"
#include "platform/sdl/ImGuiDialogRunner.h"
#include "platform/sdl/SdlBackends.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/sdl/SdlVideoPlayer.h"
#include "platform/system/ShellOpen.h"
#include "platform/system/Termination.h"

int main(int argc, char** argv) {
    platform::InstallTerminationHandlers();
    platform::SetShellOpener(platform::XdgOpen);
    platform::sdl::InstallSdlErrorBox();
    platform::sdl::InstallSdlWindow();
    platform::sdl::InstallSdlGraphics();
    platform::sdl::InstallImGuiDialogs();
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    platform::sdl::InstallSdlInput();
    platform::sdl::UseSdlSound();
    platform::sdl::InstallSdlVideoPlayer();
    // Data errors are reported from here on; the report of the previous run is emptied.
    OpenIniErrorLog();
    int code = ShellMain(argc, argv, GetGameFactory());
    // Nothing that talks to SDL is left for the exit handlers.
    platform::InstallWindow(nullptr);
    return code;
}
