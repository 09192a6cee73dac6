// Runs a piece of a test in a child process whose address space is limited (as "ulimit -v" limits a
// program on a small machine), so that running out of memory can be tried without harming the test program.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace address_space {

// The process's current address-space size in bytes (VmSize), 0 when unknown.
inline size_t CurrentSize() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    size_t kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmSize:", 7) == 0)
            kilobytes = static_cast<size_t>(std::strtoull(line + 7, nullptr, 10));
    std::fclose(status);
    return kilobytes * 1024;
}

// The child's exit code when it ended by itself (the body's result, 0 to 255); -1 when it was ended by a
// signal (an uncaught exception aborts), -2 when no child could be made.
constexpr int kKilled = -1;
constexpr int kNoChild = -2;

// Forks; the child may grow its address space by `extra` bytes beyond its size at the fork, runs body and
// exits with its result without running exit handlers.
inline int RunLimited(size_t extra, const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
        return kNoChild;
    if (pid == 0) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = CurrentSize() + extra;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(254);
        int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return kNoChild;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
}

// As RunLimited, for a body that answers with a text (at most 4,000 bytes): the text, or "killed" /
// "no child" when the child did not end by itself.
inline std::string RunLimitedForText(size_t extra, const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no child";
    int result = RunLimited(extra, [&] {
        ::close(pipeEnds[0]);
        std::string text = body();
        ssize_t written = ::write(pipeEnds[1], text.data(), std::min<size_t>(text.size(), 4000));
        return written >= 0 ? 0 : 1;
    });
    ::close(pipeEnds[1]);
    char buffer[4000];
    std::string text;
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    if (result == kKilled)
        return "killed";
    if (result != 0)
        return "no child";
    return text;
}

} // namespace address_space
