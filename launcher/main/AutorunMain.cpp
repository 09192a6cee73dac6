// autorun's entry point: the splash form on the real window, then the game program beside it.
#include "launcher/Form1.h"
#include "platform/display/SplashWindow.h"
#include "platform/system/Process.h"

#include <cstdio>

int main() {
    auto window = platform::CreateSdlSplashWindow();
    if (!window->Open("Autorun")) {
        std::fprintf(stderr, "Autorun: no display to show the splash picture on\n");
        return 1;
    }
    LauncherServices services;
    services.window = window.get();
    services.programPath = platform::GetProgramPath();
    services.startProgram = &platform::StartProgramDetached;

    TForm1 form(services, GetSplashPicture());
    form.FormCreate();
    form.FormActivate();
    return form.StartFailed() ? 1 : 0;
}
