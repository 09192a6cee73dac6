// game_peer [--limit <seconds>] [<file>]: the whole game (InProcessGame: the recording device, the null sound
// device, a mirror of the built game folder) in a process of its own on the real network transport, its
// frames run at the pace of the wall clock, driven through its screens by commands on standard input and
// reporting on standard output, one line each. The multiplayer process tests start a host and clients of it
// on 127.0.0.1. With a file named, this machine's copy of that file of the game folder is one byte longer:
// its data differ from the others'. The peer quits by itself after the limit (600 s unless given).
//
// Commands: "name <player name>" (kept for "tcpip"), "tcpip" (the connection screens: TCP/IP, the name,
// OK: the Tcpip screen opens), "join <address>" (HostIP and JoinButton), "joinport <address> <port>" (the
// session joins that port, as JoinButton does the game's port, and the Connecting screen opens), "open
// <dialog>", "click <control> [button]", "text <control> <text>", "select <control> <row>", "say <text>"
// (typed into ChatBar and sent with Enter), "mouse <dx> <dy>" (the mouse moved for one frame), "addboats
// <count> <type name>", "hitboat <index> <bullet name>" (a shot of this machine's player straight down
// through the boat), "addtank <type name>" (a tank of that type on land), "tanks", "scoring" (the score
// screen's message to everyone, as N after the waves sends it), "single <difficulty> <mission>" (a
// single-player mission starts), "god" (the local player in god mode), "time <frames>" (the next frames
// timed), "dialog", "caption <control>", "players", "chat", "seats", "mission", "traffic", "memory",
// "quit". Reports: "result <code> <text>", "dialog <name>", "caption <control> <text>", "player <index>
// <id> <seat> <ready> <kills> <score> <name>" then "players <count> <local index> <local seat>",
// "chatline <text>" then "chat <count>", "seat <index> <player> <pitch> <yaw>" then "seats <count>",
// "mission <state> <index>", "added <first index>", "hit <index> <impact> <health>", "boat <index>
// <alive>", "tank <index> <alive> <base health>" for each tank (or "tank <index> skipped") then "tanks
// <count>", "memory <KiB the C heap holds in use> <KiB of log lines written so far>", "frametime
// <microseconds>" for each frame timed, "traffic <bytes sent so far>" (CountingPeerSession's count), and
// "log <line>" for each log line of a refused or dropped packet, a player deleted or a checksum mismatch.
#include "battlefield/boats/Boat.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletSlot.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/net/NetSession.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIManager.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionMessages.h"
#include "game/multiplayer/StagingDialog.h"
#include "game/player/PlayerManager.h"
#include "platform/enet/EnetPeerSession.h"
#include "platform/input/KeyCodes.h"
#include "tests/support/engine/CountingPeerSession.h"
#include "tests/support/game/InProcessGame.h"
#include "tests/support/process/PeerProcess.h"

#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Log lines worth a report: what the tests look for, few enough never to fill the pipe.
bool Reported(const std::string& line) {
    for (const char* text : {"refused", "dropped message", "Deleting player", "Checksum mismatch"})
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class GamePeer {
public:
    // altered: a file of the game folder that this machine's copy has one byte longer (none when empty).
    explicit GamePeer(const std::string& altered)
        : m_run(4321, [&altered](const std::string& folder) {
              if (!altered.empty())
                  Alter(folder + "/" + altered);
          }) {
        // Nothing here reads the device's calls back: kept, they would fill the memory of a long run.
        m_run.Device().SetRecording(false);
        m_run.Device().ClearCalls();
    }

    // Frames at the wall clock's pace, four at most per call; the log lines of note reported. The process
    // clock is the game's test clock, which only the frames move: the wall clock is read here.
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        m_owed += std::chrono::duration<float>(now - m_last).count();
        m_last = now;
        for (int i = 0; i < 4 && m_owed >= 1.0f / 60.0f; ++i) {
            m_owed -= 1.0f / 60.0f;
            const auto start = std::chrono::steady_clock::now();
            m_run.Frame();
            if (m_timedFrames > 0) {
                --m_timedFrames;
                PeerSay("frametime %.1f",
                        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                            .count());
            }
        }
        if (m_owed > 0.25f)
            m_owed = 0.25f;
        ReportLog();
    }

    bool Execute(const std::string& line) {
        const PeerCommandLine parsed(line);
        std::istringstream args(parsed.rest);
        const std::string& command = parsed.command;
        if (command == "quit")
            return false;
        if (command == "name") {
            m_name = parsed.rest;
        } else if (command == "tcpip") {
            Open("ConnectionType");
            Click("TcpipButton");
            SetText("NameEdit", m_name);
            Click("OkButton");
        } else if (command == "join") {
            SetText("HostIP", parsed.rest);
            Click("JoinButton");
        } else if (command == "joinport") {
            std::string address;
            int port = 0;
            args >> address >> port;
            const ErrorResult result = g_netSession->Connect(address.c_str(), port);
            PeerSay("result %d %s", result.code, result.text.c_str());
            if (!result.Failed())
                Open("Connecting");
        } else if (command == "open") {
            Open(parsed.rest);
        } else if (command == "click") {
            std::string name;
            int button = 0;
            args >> name >> button;
            Click(name, button);
        } else if (command == "text") {
            std::string name, text;
            args >> name;
            std::getline(args >> std::ws, text);
            SetText(name, text);
        } else if (command == "select") {
            std::string name;
            int row = -1;
            args >> name >> row;
            if (UIControl* control = Ui().FindActiveControl(name.c_str()))
                control->selection = row;
        } else if (command == "say") {
            Say(parsed.rest);
        } else if (command == "mouse") {
            int dx = 0, dy = 0;
            args >> dx >> dy;
            m_run.input.MoveMouse(dx, dy);
            m_run.Frame();
        } else if (command == "addboats") {
            AddBoats(args);
        } else if (command == "hitboat") {
            HitBoat(args);
        } else if (command == "dialog") {
            UIDialog* dialog = Ui().GetActiveDialog();
            PeerSay("dialog %s", dialog ? dialog->GetName() : "");
        } else if (command == "caption") {
            UIControl* control = Ui().FindActiveControl(parsed.rest.c_str());
            PeerSay("caption %s %s", parsed.rest.c_str(),
                    control && control->text ? control->text->GetText() : "");
        } else if (command == "players") {
            ListPlayers();
        } else if (command == "chat") {
            ListChat();
        } else if (command == "seats") {
            ListSeats();
        } else if (command == "time") {
            args >> m_timedFrames;
        } else if (command == "single") {
            int difficulty = 0, mission = 0;
            args >> difficulty >> mission;
            m_run->GetMissionManager()->SetDifficulty(difficulty);
            m_run->GetMissionManager()->StartSinglePlayerMission(mission, 0, 0);
        } else if (command == "god") {
            Players().SetGodMode(true);
        } else if (command == "traffic") {
            PeerSay("traffic %llu", static_cast<unsigned long long>(CountedSentBytes()));
        } else if (command == "mission") {
            PeerSay("mission %d %d", static_cast<int>(m_run->GetMissionManager()->GetState()),
                    m_run->GetMissionManager()->GetMissionIndex());
        } else if (command == "memory") {
            const struct mallinfo2 heap = ::mallinfo2();
            PeerSay("memory %zu %zu", (heap.uordblks + heap.hblkhd) / 1024, m_logBytes / 1024);
        } else if (command == "addtank") {
            AddTank(parsed.rest);
        } else if (command == "tanks") {
            ListTanks();
        } else if (command == "scoring") {
            uint8_t buffer[kMissionEmptySize] = {};
            const MissionMessageInfo* info = FindMissionMessage(MSG_MISSION_SCORING);
            PeerSay("sent %d", g_netSession->SendToAll(MSG_MISSION_SCORING, buffer, kMissionEmptySize,
                                                       info->flags, info->timeoutMs)
                                   ? 1
                                   : 0);
        }
        return true;
    }

private:
    UIManager& Ui() const { return *m_run->GetUIManager(); }
    PlayerManager& Players() const { return *m_run->GetPlayerManager(); }

    void Open(const std::string& dialog) { Ui().ActivateDialog(dialog.c_str(), false); }
    void Click(const std::string& name, int button = 0) {
        if (UIControl* control = Ui().FindActiveControl(name.c_str()))
            Ui().Click(control, button);
        else
            PeerSay("missing %s", name.c_str());
    }
    void SetText(const std::string& name, const std::string& text) {
        UIControl* control = Ui().FindActiveControl(name.c_str());
        if (control && control->text)
            control->text->SetText(text.c_str());
    }
    // As a player types: the chat bar clicked, the characters, Enter.
    void Say(const std::string& text) {
        Click("ChatBar");
        for (char c : text)
            m_run.TypeChar(static_cast<unsigned char>(c));
        m_run.TapKey(kKeyEnter);
    }
    // The mirror links the built game folder's files: the link goes, a copy one byte longer stands in.
    static void Alter(const std::string& file) {
        const std::filesystem::path path = file;
        const std::filesystem::path target = std::filesystem::read_symlink(path);
        std::filesystem::remove(path);
        std::filesystem::copy_file(target, path);
        std::ofstream(path, std::ios::app | std::ios::binary) << '\n';
    }

    void AddBoats(std::istringstream& args) {
        int count = 0;
        std::string name;
        args >> count;
        std::getline(args >> std::ws, name);
        auto* type =
            dynamic_cast<BoatType*>(m_run->GetTypeDatabase()->Find(name.c_str(), BoatType::kCategory, false));
        PeerSay("added %d", type ? m_run->GetBoatManager()->AddBoats(count, type) : -1);
    }
    void HitBoat(std::istringstream& args) {
        int index = -1;
        std::string name;
        args >> index;
        std::getline(args >> std::ws, name);
        BulletSlot slot;
        slot.type = dynamic_cast<BulletType*>(
            m_run->GetTypeDatabase()->Find(name.c_str(), BulletType::kCategory, false));
        slot.firedByPlayer = true;
        Boat* boat = m_run->GetBoatManager()->GetBoat(index);
        if (!boat || !slot.type) {
            PeerSay("hit %d -1 0", index);
            return;
        }
        const platform::Vec3 at = boat->GetPosition();
        platform::Vec3 hit;
        const ImpactKind impact = m_run->GetBoatManager()->HitTest(
            at + platform::Vec3{0, 0, 400}, at - platform::Vec3{0, 0, 100}, slot, &hit);
        PeerSay("hit %d %d %g", index, static_cast<int>(impact), static_cast<double>(boat->Health()));
        PeerSay("boat %d %d", index, boat->IsAlive() ? 1 : 0);
    }

    void AddTank(const std::string& name) {
        auto* type =
            dynamic_cast<TankType*>(m_run->GetTypeDatabase()->Find(name.c_str(), TankType::kCategory, false));
        Tank* tank = type && type->model ? m_run->GetTankManager()->SpawnTank(type, -1) : nullptr;
        PeerSay("added %d", tank ? tank->GetIndex() : -1);
    }
    void ListTanks() const {
        TankManager& tanks = *m_run->GetTankManager();
        for (int i = 0; i < tanks.GetTankCount(); ++i) {
            if (const Tank* tank = tanks.GetTank(i))
                PeerSay("tank %d %d %g", i, tank->IsAlive() ? 1 : 0,
                        static_cast<double>(tank->GetBaseHealth()));
            else
                PeerSay("tank %d skipped", i);
        }
        PeerSay("tanks %d", tanks.GetTankCount());
    }

    void ListPlayers() const {
        PlayerManager& players = Players();
        for (int i = 0; i < players.GetPlayerCount(); ++i) {
            const PlayerEntry& p = players.GetPlayer(i);
            int kills = 0;
            for (int k : p.kills)
                kills += k;
            PeerSay("player %d %u %d %d %d %d %s", i, p.networkId, p.seat, p.lobbyReady, kills, p.score,
                    p.name);
        }
        PeerSay("players %d %d %d", players.GetPlayerCount(), players.GetLocalPlayerIndex(),
                players.GetLocalSeatIndex());
    }
    void ListChat() const {
        StagingDialog* staging = m_run->GetStagingDialog();
        const int count = staging ? staging->GetChatLineCount() : 0;
        for (int i = 0; i < count; ++i)
            PeerSay("chatline %s", staging->GetChatLine(i).text);
        PeerSay("chat %d", count);
    }
    void ListSeats() const {
        PlayerManager& players = Players();
        for (int i = 0; i < players.GetSeatCount(); ++i) {
            const PlayerSeat& seat = players.GetSeat(i);
            PeerSay("seat %d %d %.2f %.2f", i, seat.player, static_cast<double>(seat.pitch),
                    static_cast<double>(seat.yaw));
        }
        PeerSay("seats %d", players.GetSeatCount());
    }

    // The lines of note go out; the captured lines are then dropped, so that a long run does not hold its
    // whole log in memory.
    void ReportLog() {
        std::vector<std::string>& lines = LogLines();
        for (const std::string& line : lines) {
            m_logBytes += line.size() + 1;
            if (Reported(line))
                PeerSay("log %s", line.c_str());
        }
        lines.clear();
    }

    InProcessGame m_run;
    std::string m_name;
    float m_owed = 0;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    size_t m_logBytes = 0;
    int m_timedFrames = 0;
};

} // namespace

int main(int argc, char** argv) {
    // The peer ends with the test program that started it; the game makes its own folder and settings.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    CountSentBytes(platform::CreateEnetPeerSession);
    uint32_t limitMs = 600000;
    int next = 1;
    if (argc > next + 1 && std::string(argv[next]) == "--limit") {
        limitMs = static_cast<uint32_t>(std::strtoul(argv[next + 1], nullptr, 10) * 1000);
        next += 2;
    }
    try {
        GamePeer peer(argc > next ? argv[next] : "");
        RunPeerCommandLoop([&peer](const std::string& line) { return peer.Execute(line); },
                           [&peer](float) { peer.Tick(); }, limitMs);
    } catch (const std::exception& error) {
        PeerSay("fatal %s", error.what());
        return 2;
    }
    return 0;
}
