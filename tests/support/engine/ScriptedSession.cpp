#include "tests/support/engine/ScriptedSession.h"

#include "engine/net/NetMessage.h"

#include <gtest/gtest.h>

#include <algorithm>

ScriptedSession::~ScriptedSession() {
    End();
}

void ScriptedSession::Host() {
    platform::headless::ScriptedPeerSession::Install();
    session = std::make_unique<NetSession>();
    ASSERT_EQ(session->Host(NetSession::kTcpIpPort).code, 0);
    Peer()->AddPlayer(kHostId, "Hana", "10.0.0.1", true, true);
    Peer()->AddPlayer(kClientId, "Ivo", "10.0.0.2", false, false);
    localId = kHostId;
    m_loopedPeer = Peer();
    m_looped = 0;
}

void ScriptedSession::Join() {
    platform::headless::ScriptedPeerSession::Install();
    session = std::make_unique<NetSession>();
    ASSERT_EQ(session->Connect("127.0.0.1", NetSession::kTcpIpPort).code, 0);
    Peer()->handler.OnHostFound({7, "Coast", {0x7F000001, 52973}});
    Peer()->handler.OnConnectComplete(platform::ConnectOutcome::Connected);
    ASSERT_TRUE(session->IsClient());
    Peer()->AddPlayer(kHostId, "Hana", "10.0.0.1", false, true);
    Peer()->AddPlayer(kClientId, "Ivo", "10.0.0.2", true, false);
    localId = kClientId;
    m_loopedPeer = Peer();
    m_looped = 0;
}

void ScriptedSession::AddSecondClient() {
    Peer()->AddPlayer(kSecondClientId, "Oda", "10.0.0.3", false, false);
}

void ScriptedSession::End() {
    if (!session)
        return;
    session.reset();
    platform::SetPeerSessionFactory(nullptr);
}

void ScriptedSession::Update(float seconds) {
    if (!session)
        return;
    // After a disconnect the session has no transport until it hosts or joins again (with a new one, whose
    // packets are counted from its first).
    platform::headless::ScriptedPeerSession* peer = Peer();
    if (peer != m_loopedPeer) {
        m_loopedPeer = peer;
        m_looped = 0;
    }
    for (; peer && m_looped < peer->sent.size(); ++m_looped) {
        const auto sent = peer->sent[m_looped];
        bool toSelf =
            sent.target == localId || (sent.target == 0 && !(sent.options & platform::kPeerSendNoLoopback));
        if (toSelf)
            Peer()->Receive(localId, sent.bytes);
    }
    session->Update(seconds);
}

void ScriptedSession::Receive(uint32_t sender, const std::vector<uint8_t>& bytes) {
    Peer()->Receive(sender, bytes);
}

platform::headless::ScriptedPeerSession* ScriptedSession::Peer() {
    return platform::headless::ScriptedPeerSession::Last();
}

std::vector<std::vector<uint8_t>> ScriptedSession::SentPackets(uint32_t player, int id) {
    std::vector<std::vector<uint8_t>> seen;
    for (const auto& sent : Peer()->sent)
        if (sent.target == player && sent.bytes.size() >= kNetHeaderSize &&
            NetGetU16(sent.bytes.data()) == static_cast<uint32_t>(id) &&
            std::find(seen.begin(), seen.end(), sent.bytes) == seen.end())
            seen.push_back(sent.bytes);
    return seen;
}

int ScriptedSession::SentTo(uint32_t player, int id) {
    return static_cast<int>(SentPackets(player, id).size());
}
