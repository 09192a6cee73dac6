// A network session on the scripted transport for the tests of anything that sends or handles game
// messages: the local machine hosts (Host) or joins (Join) a session of two players, the host "Hana" and the
// client "Ivo" (and, when asked, a second client "Oda"). Update plays back to the local player what the
// session sent it (the real transport loops those back) and lets the session deliver; what was sent stays
// readable by player and message id.
#pragma once

#include "engine/net/NetSession.h"
#include "platform/headless/ScriptedPeerSession.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ScriptedSession {
public:
    static constexpr uint32_t kHostId = 0x100;
    static constexpr uint32_t kClientId = 0x200;
    // A third player, "Oda", another client, for the tests of packets that must come from the host.
    static constexpr uint32_t kSecondClientId = 0x300;

    ScriptedSession() = default;
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;
    // Ends the session and takes the scripted transport out again.
    ~ScriptedSession();

    // The session (g_netSession while it lives); the test fails when it cannot start.
    void Host();
    void Join();
    void End();
    // "Oda" joins the running session as a further client.
    void AddSecondClient();

    void Update(float seconds = 0.125f);

    // A packet from a player of the session, as the transport would hand it over.
    void Receive(uint32_t sender, const std::vector<uint8_t>& bytes);

    static platform::headless::ScriptedPeerSession* Peer();
    // Packets of that id the transport was given for the player, in order; a reliable packet sent again (its
    // header and sequence number the same) counts once. Player 0 is a send to everyone.
    static std::vector<std::vector<uint8_t>> SentPackets(uint32_t player, int id);
    static int SentTo(uint32_t player, int id);

    std::unique_ptr<NetSession> session;
    uint32_t localId = 0;

private:
    // The transport whose sent packets were looped back to this machine, and how many of them.
    platform::headless::ScriptedPeerSession* m_loopedPeer = nullptr;
    size_t m_looped = 0;
};
