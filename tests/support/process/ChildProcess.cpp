// Programs started by tests.
#include "tests/support/process/ChildProcess.h"

#include "tests/support/files/Files.h"
#include "tests/support/process/WaitUntil.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

constexpr int kCommandLimitSeconds = 120;

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workingFolder, const std::vector<std::string>& extraEnvironment,
                           const std::string& outputFile) {
    pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid > 0) {
        // Here as well as in the child, so the group exists before either side goes on.
        ::setpgid(m_pid, m_pid);
        m_group = m_pid;
    }
    if (m_pid != 0)
        return;
    // A group of its own, so Kill reaches what it starts too; and it dies with the test program, so a test
    // that crashes or is stopped on its time limit leaves nothing running.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(125);
    if (::chdir(workingFolder.c_str()) != 0)
        ::_exit(126);
    int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::close(out);
    }
    for (const std::string& entry : extraEnvironment)
        ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
}

ChildProcess::~ChildProcess() {
    Kill();
    // Whatever it started and left behind in its group (the launcher's game, say).
    if (m_group > 0)
        ::kill(-m_group, SIGKILL);
}

bool ChildProcess::WaitForExit(int timeoutMs, int& exitCode) {
    if (m_pid <= 0)
        return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(timeoutMs));
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_pid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProcess::Kill() {
    if (m_pid <= 0)
        return;
    ::kill(-m_group, SIGTERM);
    int code = 0;
    if (!WaitForExit(2000, code)) {
        ::kill(-m_group, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

int RunCommand(const std::string& command, std::string* output) {
    // No command of a test takes minutes: one that does waits on something that will not come (an X
    // server that no longer answers, say) and is ended, with a line saying which, rather than hanging the
    // test until its time limit.
    std::string quoted;
    for (char c : command)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string bounded =
        "timeout -k 10 " + std::to_string(kCommandLimitSeconds) + " sh -c '" + quoted + "'";
    FILE* pipe = ::popen(bounded.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output)
            output->append(buffer, n);
    int status = ::pclose(pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 124 || code == 137)
        std::fprintf(stderr, "command ended after %d s: %s\n", kCommandLimitSeconds, command.c_str());
    return code;
}

bool EndedOnSigterm(int exitCode) {
    return exitCode == 0 || exitCode == 128 + SIGTERM;
}

double ProcessCpuSeconds(pid_t pid) {
    std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command name, which is in parentheses and may hold blanks.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15) {
            system = std::stoll(field);
            return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

} // namespace e2e
