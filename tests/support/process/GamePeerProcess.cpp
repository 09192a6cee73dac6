// The game_peer's questions and the walk through the connection screens.
#include "tests/support/process/GamePeerProcess.h"

#include "tests/support/process/WaitUntil.h"

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

GamePeerProcess::GamePeerProcess(const std::string& name, const std::string& program,
                                 const std::vector<std::string>& arguments)
    : PeerProcess(name, Options{program, arguments}) {}

std::vector<std::string> GamePeerProcess::Ask(const std::string& command, const std::string& item,
                                              const std::string& closing) {
    const size_t before = Lines(item).size();
    Command(command);
    const std::string done = WaitFor(closing, 20000ms);
    std::vector<std::string> items = Lines(item);
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(before, items.size())));
    items.push_back(done);
    return items;
}

std::string GamePeerProcess::Dialog() {
    const std::string line = WaitFor("dialog ", 20000ms);
    return line.size() > 7 ? line.substr(7) : "";
}

std::string GamePeerProcess::AskDialog() {
    Command("dialog");
    return Dialog();
}

std::string GamePeerProcess::Caption(const std::string& control) {
    Command("caption " + control);
    const std::string line = WaitFor("caption " + control, 20000ms);
    const std::string prefix = "caption " + control + " ";
    return line.size() > prefix.size() ? line.substr(prefix.size()) : "";
}

std::vector<GamePeerPlayer> GamePeerProcess::Players() {
    std::vector<GamePeerPlayer> players;
    for (const std::string& line : Ask("players", "player ", "players ")) {
        GamePeerPlayer p;
        int index = 0, consumed = 0;
        if (std::sscanf(line.c_str(), "player %d %u %d %d %d %d %n", &index, &p.id, &p.seat, &p.ready,
                        &p.kills, &p.score, &consumed) >= 6 &&
            consumed > 0) {
            p.name = line.substr(static_cast<size_t>(consumed));
            players.push_back(p);
        }
    }
    return players;
}

std::vector<std::string> GamePeerProcess::Names() {
    std::vector<std::string> names;
    for (const GamePeerPlayer& p : Players())
        names.push_back(p.name);
    return names;
}

std::vector<std::string> GamePeerProcess::Chat() {
    std::vector<std::string> lines;
    for (const std::string& line : Ask("chat", "chatline ", "chat "))
        if (line.rfind("chatline ", 0) == 0)
            lines.push_back(line.substr(9));
    return lines;
}

std::vector<GamePeerSeat> GamePeerProcess::Seats() {
    std::vector<GamePeerSeat> seats;
    for (const std::string& line : Ask("seats", "seat ", "seats ")) {
        GamePeerSeat s;
        int index = 0;
        if (std::sscanf(line.c_str(), "seat %d %d %f %f", &index, &s.player, &s.pitch, &s.yaw) == 4)
            seats.push_back(s);
    }
    return seats;
}

int GamePeerProcess::Mission() {
    Command("mission");
    int state = -1;
    std::sscanf(WaitFor("mission ", 20000ms).c_str(), "mission %d", &state);
    return state;
}

bool GamePeerProcess::Host() {
    Command("tcpip");
    Command("click CreateButton");
    return WaitUntil([this] { return AskDialog() == "Staging"; }, 30s);
}

bool GamePeerProcess::Join() {
    Command("tcpip");
    Command("join 127.0.0.1");
    return WaitUntil([this] { return AskDialog() == "Staging"; }, 30s);
}

bool GamePeerProcess::JoinAt(int port) {
    Command("tcpip");
    Command("joinport 127.0.0.1 " + std::to_string(port));
    return WaitFor("result ", 20000ms) == "result 0 " &&
           WaitUntil([this] { return AskDialog() == "Staging"; }, 60s);
}

bool GamePeerProcess::WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + e2e::Scaled(limit);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}
