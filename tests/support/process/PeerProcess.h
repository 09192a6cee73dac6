// A peer program (tests/netpeer) in a process of its own, with its own settings folder, driven by commands
// on its standard input and read line by line from its standard output; killed (by its pid) when the test
// ends. The network tests run several of these on 127.0.0.1, since a process holds one session.
#pragma once

#include "engine/core/SceneNode.h"
#include "tests/support/files/TempFolder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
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
    // This machine's player id, from the session's "created <id> 1 <host>" line; 0 before it came.
    uint32_t LocalId();
    // The process's id; -1 when it did not start.
    pid_t Pid() const { return m_pid; }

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

// The players a net_peer (tests/netpeer) reported in its "created <id> <name> <local> <host>" lines: its own
// id, the host's and each one's name; 0 for an id not reported yet.
struct NamedPlayers {
    uint32_t local = 0;
    uint32_t host = 0;
    std::vector<std::pair<uint32_t, std::string>> named;
    uint32_t IdOf(const std::string& name) const;
};
NamedPlayers NamedPlayersOf(PeerProcess& peer);

// A random port in 20000..59999 for a test's session.
int RandomTestPort();
// Gives the peer "<hostCommand> <port>" with random ports until it answers "result 0 "; the port, 0 when
// twenty tries failed.
int HostOnRandomPort(PeerProcess& host, const std::string& hostCommand = "host");
// Links the named files and folders of the built game folder into a peer's working folder: the sample data
// set a peer program reads.
void LinkGameFiles(const std::string& folder, const std::vector<std::string>& names);

// A working folder with the named files of the built game folder linked in.
struct PeerFolder {
    explicit PeerFolder(const std::vector<std::string>& gameFiles) {
        LinkGameFiles(folder.Path(), gameFiles);
    }
    TempFolder folder;
};
// A peer program started in a working folder of its own that holds the named files of the built game
// folder (the folder is its first argument).
class GameDataPeer : private PeerFolder, public PeerProcess {
public:
    GameDataPeer(const std::string& name, const std::string& program,
                 const std::vector<std::string>& gameFiles);
};

// The peer programs' own side. StartPeerProgram: the process ends with the test program that started it
// (even while a test holds it stopped), works in folder when one is given, and has the tests' settings
// store and the memory manager; false when a step failed (the program then exits with 2).
bool StartPeerProgram(const char* folder);
// Reads commands from standard input, one a line, and hands each to execute; false from execute ("quit"),
// the end of the input or limitMs milliseconds (a test that forgets to say "quit") end the loop. Between
// reads, every few milliseconds, tick gets the seconds since its last call.
void RunPeerCommandLoop(const std::function<bool(const std::string&)>& execute,
                        const std::function<void(float)>& tick, uint32_t limitMs = 600000);
class NetSession;
// A command line's first word and the rest of it (the spaces after the word skipped).
struct PeerCommandLine {
    explicit PeerCommandLine(const std::string& line);
    std::string command;
    std::string rest;
};
// The session commands every peer program takes: "name <player name>", "host [tcp] <port>" and "join [tcp]
// <address> <port>" (each reported as "result <code> <text>"), and "send <hex id> <flags> <host|all|player
// id> <hex bytes from byte 6, or ->" (a raw packet, reported as "sent <0|1>"). False for any other line.
bool PeerSessionCommand(NetSession& session, const std::string& line);
// The hex text of raw packets' fields for the "send" command: n bytes of one value, and 16- and 32-bit
// values and floats as the messages carry them, low byte first.
std::string HexBytes(int n, const char* hexByte = "00");
std::string HexLe16(uint32_t value);
std::string HexLe32(uint32_t value);
std::string HexFloat(float value);
// A line on standard output, flushed at once: what a peer program reports.
void PeerSay(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A peer program's listener that reports each player its session makes: "created <id> <local> <host>".
class PeerPlayerReporter : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override;
};
