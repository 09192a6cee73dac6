// Process start with posix_spawn.
#include "platform/system/Process.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace platform {

std::string GetProgramPath() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    buffer[n] = 0;
    return buffer;
}

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool StartProgramDetached(const std::string& path, std::string& error) {
    if (::access(path.c_str(), X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdin, stdout and stderr reach the new program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    int result = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error = std::strerror(result);
        return false;
    }
    return true;
}

bool KeepFreedHeapMemory() {
    bool mapped = mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024) == 1;
    bool trimmed = mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024) == 1;
    return mapped && trimmed;
}

} // namespace platform
