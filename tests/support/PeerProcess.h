// A peer program (tests/netpeer) in a process of its own, with its own settings folder, driven by commands
// on its standard input and read line by line from its standard output; killed (by its pid) when the test
// ends. The network tests run several of these on 127.0.0.1, since a process holds one session.
#pragma once

#include "tests/support/TempFolder.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class PeerProcess {
public:
    struct Options {
        // The program's path and its arguments.
        std::string program;
        std::vector<std::string> arguments;
    };

    // Starts the program and gives it the command "name <name>".
    PeerProcess(const std::string& name, const Options& options);
    // Asks it to quit, then kills it when it has not ended within a second.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    void Command(const std::string& line);
    // Waits until a line starting with prefix arrives (searching from the first line not yet matched);
    // returns it, or "" after the time limit.
    std::string WaitFor(const std::string& prefix,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(8000));
    // Every line so far that starts with prefix.
    std::vector<std::string> Lines(const std::string& prefix);
    // Waits until n lines start with prefix.
    bool WaitForCount(const std::string& prefix, size_t n,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(8000));
    void Stop();
    void Resume();
    const std::string& Name() const { return m_name; }

private:
    void ReadAvailable();

    std::string m_name;
    TempFolder m_home;
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_partial;
    std::vector<std::string> m_lines;
    size_t m_scan = 0;
};

// A random port in 20000..59999 for a test's session.
int RandomTestPort();
