// A game_peer (tests/netpeer/GamePeerMain.cpp: the whole game on the test backend and the real network
// transport) in a process of its own, with the questions its commands answer read back: the active
// screen, a control's caption, the players, chat lines and seats, the mission's state; and the connection
// screens walked up to the lobby. The multiplayer process tests and the mission soak drive these.
#pragma once

#include "tests/support/process/PeerProcess.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct GamePeerPlayer {
    unsigned id = 0;
    int seat = -1, ready = 0, kills = 0, score = 0;
    std::string name;
};

struct GamePeerSeat {
    int player = -1;
    float pitch = 0, yaw = 0;
};

class GamePeerProcess : public PeerProcess {
public:
    // program: the game_peer's path. arguments: its own (a file its game folder holds one byte longer,
    // "--limit <seconds>").
    GamePeerProcess(const std::string& name, const std::string& program,
                    const std::vector<std::string>& arguments = {});

    // The lines an asking command reports, up to and with its closing line ("<closing> ...").
    std::vector<std::string> Ask(const std::string& command, const std::string& item,
                                 const std::string& closing);
    std::string Dialog();
    std::string AskDialog();
    std::string Caption(const std::string& control);
    std::vector<GamePeerPlayer> Players();
    std::vector<std::string> Names();
    std::vector<std::string> Chat();
    std::vector<GamePeerSeat> Seats();
    // The mission manager's state (MissionState as a number), -1 when no answer came.
    int Mission();
    // The connection screens up to the Tcpip screen, then Create (the host) or Join at 127.0.0.1; true once
    // the lobby is open.
    bool Host();
    bool Join();
    // The same, the session joining that port of 127.0.0.1 in place of the game's.
    bool JoinAt(int port);

    static bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit);
};
