// Opening a file with the desktop's program: xdg-open for the real program, a record for tests.
#include "platform/system/ShellOpen.h"

#include "platform/system/FileSystem.h"

#include <spawn.h>

extern char** environ;

namespace platform {

namespace {
ShellOpener g_shellOpener = nullptr;
std::vector<std::string> g_recordedShellOpens;
} // namespace

bool ShellOpen(const char* file) {
    if (g_shellOpener)
        return g_shellOpener(file);
    g_recordedShellOpens.emplace_back(file);
    return true;
}

bool XdgOpen(const char* file) {
    std::string path = ResolvePath(file);
    // A relative name starting with '-' must not read as an option of xdg-open.
    if (!path.empty() && path[0] == '-')
        path = "./" + path;
    char program[] = "xdg-open";
    char* argv[] = {program, path.data(), nullptr};
    pid_t pid;
    return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0;
}

void SetShellOpener(ShellOpener opener) {
    g_shellOpener = opener;
}

const std::vector<std::string>& GetRecordedShellOpens() {
    return g_recordedShellOpens;
}

void ClearRecordedShellOpens() {
    g_recordedShellOpens.clear();
}

} // namespace platform
