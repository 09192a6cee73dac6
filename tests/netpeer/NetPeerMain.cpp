// net_peer: one network session in a process of its own, driven by commands on standard input and
// reporting what happens on standard output, one line each. The network tests run several of these on
// 127.0.0.1, since a process has one session.
//
// Commands: "name <text>", "set <setting> <int|text>", "host tcp <port>", "host ipx", "join tcp <address>
// <port>", "search ipx", "joinipx <name>", "accepting <0|1>", "send <id> <flags> <host|all|player id>
// <text>", "sendhex <id> <flags> <host|all|player id> <hex bytes from byte 6>" (a raw packet of any
// length and content), "players", "disconnect", "quit".
// Reports: "result <code> <text>", "status <code> <text>", "created <id> <name> <local> <host>",
// "destroyed <id> <name>", "terminated", "recv <id> <sender> <text>", "hosts <name>|...", "players <n>".
#include "engine/core/Log.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Settings.h"
#include "engine/net/NetSession.h"
#include "platform/enet/EnetPeerSession.h"
#include "tests/support/process/PeerProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

class Reporter : public SceneNode {
public:
    void HandleNetMessage(NetMessage* message) override {
        if (message->id == MSG_PLAYER_CREATED) {
            NetPlayer* player = message->Player();
            if (player)
                std::printf("created %u %s %d %d\n", player->id, player->name, player->isLocal,
                            player->isHost);
        } else if (message->id == MSG_PLAYER_DESTROYED) {
            NetPlayer* player = message->Player();
            if (player)
                std::printf("destroyed %u %s\n", player->id, player->name);
        } else if (message->id == MSG_SESSION_TERMINATED) {
            std::printf("terminated\n");
        } else {
            std::string text(reinterpret_cast<const char*>(message->Data()) + 6, message->size - 6);
            std::printf("recv %04x %u %s\n", message->id, message->sender, text.c_str());
        }
        std::fflush(stdout);
    }
};

void Report(const char* what, const ErrorResult& result) {
    std::printf("%s %d %s\n", what, result.code, result.text.c_str());
    std::fflush(stdout);
}

bool Execute(NetSession& session, const std::string& line) {
    const PeerCommandLine parsed(line);
    const std::string& command = parsed.command;
    const std::string& rest = parsed.rest;
    std::istringstream args(rest);
    if (command == "quit")
        return false;
    if (command == "name") {
        session.SetPlayerName(rest.c_str());
        session.SetSessionName(rest.c_str());
    } else if (command == "set") {
        std::string name, value;
        args >> name >> value;
        char* end = nullptr;
        long number = std::strtol(value.c_str(), &end, 10);
        if (!value.empty() && end && *end == 0)
            SetSettingInt("", name.c_str(), static_cast<int>(number));
        else
            SetSettingString("", name.c_str(), value.c_str());
    } else if (command == "host") {
        std::string provider;
        int port = 0;
        args >> provider >> port;
        Report("result", provider == "ipx" ? session.HostIpx() : session.Host(port));
    } else if (command == "join") {
        std::string provider, address;
        int port = 0;
        args >> provider >> address >> port;
        Report("result", session.Connect(address.c_str(), port));
    } else if (command == "search") {
        Report("result", session.StartSearchForIpxHosts());
    } else if (command == "joinipx") {
        Report("result", session.JoinIpxHost(rest.c_str()));
    } else if (command == "accepting") {
        session.SetAccepting(rest == "1");
    } else if (command == "send") {
        std::string id, target, text;
        int flags = 0;
        args >> id >> flags >> target;
        std::getline(args >> std::ws, text);
        std::string buffer(6, '\0');
        buffer += text;
        auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
        int length = static_cast<int>(buffer.size());
        int messageId = static_cast<int>(std::strtol(id.c_str(), nullptr, 16));
        bool sent = target == "host"  ? session.SendToHost(messageId, bytes, length, flags, 0)
                    : target == "all" ? session.SendToAll(messageId, bytes, length, flags, 0)
                                      : session.Send(messageId, static_cast<uint32_t>(std::stoul(target)),
                                                     bytes, length, flags, 0);
        std::printf("sent %d\n", sent ? 1 : 0);
        std::fflush(stdout);
    } else if (command == "sendhex") {
        PeerSessionCommand(session, "send " + rest);
    } else if (command == "players") {
        NetPlayer* players[NetSession::kMaxPlayers];
        int count = session.GetPlayers(players, NetSession::kMaxPlayers);
        session.ReleasePlayers(players, count);
        std::printf("players %d\n", count);
        std::fflush(stdout);
    } else if (command == "disconnect") {
        session.Disconnect();
        std::printf("disconnected\n");
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main() {
    if (!StartPeerProgram(nullptr))
        return 2;
    platform::SetPeerSessionFactory(platform::CreateEnetPeerSession);
    int exitCode = 0;
    {
        NetSession session;
        Reporter reporter;
        session.AddListener(&reporter, 0, 0, true);
        ErrorResult lastStatus;
        std::string lastHosts;
        RunPeerCommandLoop([&session](const std::string& line) { return Execute(session, line); },
                           [&](float) {
                               session.Update(0.002f);
                               ErrorResult status = session.GetStatus();
                               if (status.code != lastStatus.code || status.text != lastStatus.text) {
                                   Report("status", status);
                                   lastStatus = status;
                               }
                               char names[8][NetSession::kTextSize];
                               int count = session.GetHostNames(names, 8);
                               std::string hosts;
                               for (int i = 0; i < count; ++i)
                                   hosts += std::string(names[i]) + "|";
                               if (hosts != lastHosts) {
                                   std::printf("hosts %s\n", hosts.c_str());
                                   std::fflush(stdout);
                                   lastHosts = hosts;
                               }
                           });
        session.Disconnect();
        session.Update(0);
        session.RemoveListener(&reporter);
    }
    _MemShutdown();
    return exitCode;
}
