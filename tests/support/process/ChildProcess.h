// Programs started by tests: in the background with time limits, or a shell command run to its end.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// A program started in the background: in a working folder, with extra environment entries
// ("NAME=value"), its output sent to a file. It runs in a process group of its own and is killed when the
// test program ends, however it ends; the object's end kills the whole group.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingFolder, const std::vector<std::string>& extraEnvironment = {},
                 const std::string& outputFile = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Started() const { return m_pid > 0; }
    // Waits up to the time limit (scaled: WaitScale in WaitUntil.h); true with the exit code when it ended,
    // false when it still runs.
    bool WaitForExit(int timeoutMs, int& exitCode);
    // Ends it and its group (SIGTERM, then SIGKILL) when it is still running.
    void Kill();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    pid_t m_group = -1;
};

// Whether the exit code is that of korvane ended by SIGTERM: 0 when its teardown finished within the grace
// time, 128 + SIGTERM when a machine too busy for that ended it as the signal's default action does.
bool EndedOnSigterm(int exitCode);

// Processor time (user and system, all threads) that a process has used so far, in seconds; negative when
// it cannot be read.
double ProcessCpuSeconds(pid_t pid);

// Runs a shell command to its end and returns its exit code; its standard output goes to output. A command
// still running after two minutes is ended (exit code 124, and a line on standard error names it).
int RunCommand(const std::string& command, std::string* output = nullptr);

} // namespace e2e
