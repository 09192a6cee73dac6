// Peer processes for the network tests: spawned with pipes on their standard input and output.
#include "tests/support/process/PeerProcess.h"

#include "engine/core/MemoryManager.h"
#include "engine/core/Settings.h"
#include "engine/net/NetMessage.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"
#include "platform/system/Clock.h"
#include "tests/support/process/WaitUntil.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

PeerProcess::PeerProcess(const std::string& name, const Options& options) : m_name(name) {
    int toChild[2], fromChild[2];
    // Close-on-exec, so no other peer holds this one's input open: when the test program ends, however it
    // ends, the peer reads the end of its input and quits.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env.push_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + m_home.Path());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {options.program};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, options.program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    fcntl(m_out, F_SETFL, O_NONBLOCK);
    Command("name " + name);
}

PeerProcess::~PeerProcess() {
    if (m_pid > 0) {
        Command("quit");
        for (int i = 0; i < 100 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            usleep(10000);
        if (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    close(m_in);
    close(m_out);
}

void PeerProcess::Command(const std::string& line) {
    std::string text = line + "\n";
    ssize_t written = write(m_in, text.data(), text.size());
    (void)written;
}

std::string PeerProcess::WaitFor(const std::string& prefix, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + e2e::Scaled(limit);
    for (;;) {
        for (size_t i = m_scan; i < m_lines.size(); ++i)
            if (m_lines[i].rfind(prefix, 0) == 0) {
                m_scan = i + 1;
                return m_lines[i];
            }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return "";
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) > 0)
            ReadAvailable();
    }
}

std::vector<std::string> PeerProcess::Lines(const std::string& prefix) {
    ReadAvailable();
    std::vector<std::string> out;
    for (auto& line : m_lines)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

bool PeerProcess::WaitForCount(const std::string& prefix, size_t n, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + e2e::Scaled(limit);
    while (Lines(prefix).size() < n) {
        if (Clock::now() > deadline)
            return false;
        pollfd p{m_out, POLLIN, 0};
        poll(&p, 1, 20);
    }
    return true;
}

void PeerProcess::Stop() {
    kill(m_pid, SIGSTOP);
}

void PeerProcess::Resume() {
    kill(m_pid, SIGCONT);
}

void PeerProcess::ReadAvailable() {
    char chunk[4096];
    ssize_t got;
    while ((got = read(m_out, chunk, sizeof chunk)) > 0) {
        m_partial.append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
            m_lines.push_back(m_partial.substr(0, end));
            m_partial.erase(0, end + 1);
        }
    }
}

uint32_t PeerProcess::LocalId() {
    for (const std::string& line : Lines("created ")) {
        unsigned id = 0;
        int local = 0, host = 0;
        if (std::sscanf(line.c_str(), "created %u %d %d", &id, &local, &host) == 3 && local == 1)
            return id;
    }
    return 0;
}

uint32_t NamedPlayers::IdOf(const std::string& name) const {
    for (const auto& [id, playerName] : named)
        if (playerName == name)
            return id;
    return 0;
}

NamedPlayers NamedPlayersOf(PeerProcess& peer) {
    NamedPlayers players;
    for (const std::string& line : peer.Lines("created ")) {
        unsigned id = 0, local = 0, host = 0;
        char name[32] = {};
        if (std::sscanf(line.c_str(), "created %u %31s %u %u", &id, name, &local, &host) != 4)
            continue;
        players.named.emplace_back(id, name);
        if (local)
            players.local = id;
        if (host)
            players.host = id;
    }
    return players;
}

int HostOnRandomPort(PeerProcess& host, const std::string& hostCommand) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = RandomTestPort();
        host.Command(hostCommand + " " + std::to_string(port));
        if (host.WaitFor("result ", std::chrono::milliseconds(20000)) == "result 0 ")
            return port;
    }
    return 0;
}

GameDataPeer::GameDataPeer(const std::string& name, const std::string& program,
                           const std::vector<std::string>& gameFiles)
    : PeerFolder(gameFiles), PeerProcess(name, Options{program, {folder.Path()}}) {}

int RandomTestPort() {
    static std::mt19937 random(std::random_device{}());
    return static_cast<int>(20000 + random() % 40000);
}

void LinkGameFiles(const std::string& folder, const std::vector<std::string>& names) {
    const std::filesystem::path game = KORVANE_GAME_DIR;
    for (const std::string& name : names)
        std::filesystem::create_symlink(game / name, std::filesystem::path(folder) / name);
}

bool StartPeerProgram(const char* folder) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (folder && ::chdir(folder) != 0)
        return false;
    SetSettingsStore(true, "Software\\Orvanta\\Korvane");
    return MemInit() == 0;
}

void RunPeerCommandLoop(const std::function<bool(const std::string&)>& execute,
                        const std::function<void(float)>& tick, uint32_t limitMs) {
    std::string pending;
    bool running = true;
    uint32_t last = platform::TimeGetTime();
    for (const uint32_t start = last; running && platform::TimeGetTime() - start < limitMs;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 2) > 0) {
            char chunk[512];
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got <= 0)
                break;
            pending.append(chunk, static_cast<size_t>(got));
            for (size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                running = execute(line);
            }
        }
        const uint32_t now = platform::TimeGetTime();
        tick(static_cast<float>(now - last) * 0.001f);
        last = now;
    }
}

std::string HexBytes(int n, const char* hexByte) {
    std::string hex;
    for (int i = 0; i < n; ++i)
        hex += hexByte;
    return hex;
}

std::string HexLe16(uint32_t value) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%02x%02x", value & 0xFF, (value >> 8) & 0xFF);
    return hex;
}

std::string HexLe32(uint32_t value) {
    return HexLe16(value) + HexLe16(value >> 16);
}

std::string HexFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return HexLe32(bits);
}

void PeerSay(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PeerPlayerReporter::HandleNetMessage(NetMessage* message) {
    if (message->id == MSG_PLAYER_CREATED)
        if (NetPlayer* player = message->Player())
            PeerSay("created %u %d %d", player->id, player->isLocal ? 1 : 0, player->isHost ? 1 : 0);
}

PeerCommandLine::PeerCommandLine(const std::string& line) {
    std::istringstream in(line);
    in >> command;
    std::getline(in >> std::ws, rest);
}

bool PeerSessionCommand(NetSession& session, const std::string& line) {
    const PeerCommandLine parsed(line);
    const std::string& command = parsed.command;
    const std::string& rest = parsed.rest;
    std::istringstream args(rest);
    if (command == "name") {
        session.SetPlayerName(rest.c_str());
        session.SetSessionName(rest.c_str());
        return true;
    }
    if (command == "host" || command == "join") {
        std::string word;
        args >> word;
        if (word == "tcp")
            args >> word;
        std::string address;
        if (command == "join") {
            address = word;
            args >> word;
        }
        const int port = std::atoi(word.c_str());
        const ErrorResult result =
            command == "host" ? session.Host(port) : session.Connect(address.c_str(), port);
        PeerSay("result %d %s", result.code, result.text.c_str());
        return true;
    }
    if (command == "send") {
        std::string id, target, hex;
        int flags = 0;
        args >> id >> flags >> target >> hex;
        std::vector<uint8_t> bytes(kNetHeaderSize, 0);
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
        const int messageId = static_cast<int>(std::strtol(id.c_str(), nullptr, 16));
        const int length = static_cast<int>(bytes.size());
        const bool sent = target == "host" ? session.SendToHost(messageId, bytes.data(), length, flags, 0)
                          : target == "all"
                              ? session.SendToAll(messageId, bytes.data(), length, flags, 0)
                              : session.Send(messageId, static_cast<uint32_t>(std::stoul(target)),
                                             bytes.data(), length, flags, 0);
        PeerSay("sent %d", sent ? 1 : 0);
        return true;
    }
    return false;
}
