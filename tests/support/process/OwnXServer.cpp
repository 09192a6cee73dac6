// The test's own X server.
#include "tests/support/process/OwnXServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

OwnXServer::OwnXServer() {
    if (const char* display = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = display;
    }
    // Xvfb picks a free display number itself; a start that still fails (another server took the number
    // between its check and its lock, on a busy machine) is tried again.
    for (int attempt = 0; attempt < 5 && m_display.empty(); ++attempt)
        StartServer();
    if (!m_display.empty())
        ::setenv("DISPLAY", m_display.c_str(), 1);
}

void OwnXServer::StartServer() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(125);
        ::close(pipeFds[0]);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::string fd = std::to_string(pipeFds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "+extension", "GLX",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string number;
    char c;
    // The server writes its display number once it takes connections; the pipe ends without one when
    // it gives up.
    while (m_pid > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipeFds[0]);
    if (number.empty()) {
        Stop();
        return;
    }
    m_display = ":" + number;
}

OwnXServer::~OwnXServer() {
    Stop();
    if (m_hadDisplay)
        ::setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

void OwnXServer::Stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace e2e
