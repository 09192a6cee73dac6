// korvane's entry point: chooses the real platform backend and runs the application shell.
#include "engine/IniErrors.h"
#include "platform/ShellOpen.h"

#include <cstdio>

int main() {
    platform::SetShellOpener(platform::XdgOpen);
    // Data errors are reported from here on; the report of the previous run is emptied.
    OpenIniErrorLog();
    std::fprintf(stderr, "korvane: the application shell is not built yet\n");
    return 1;
}
