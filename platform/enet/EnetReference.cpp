// The bare ENet reference peer and client of the network benchmarks.
#include "platform/enet/EnetReference.h"

#include "platform/enet/EnetSession.h"

#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace platform {

namespace {

uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ENet set up as the transport sets it up, so that both sides of both benchmarks allocate alike.
bool Init() {
    return EnsureEnet();
}

void PutU32(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}
uint32_t GetU32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void SendReliable(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

} // namespace

int RunEnetReferencePeer(uint16_t port, uint32_t limitMs) {
    if (!Init())
        return 1;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    ENetHost* host = enet_host_create(&address, 4, 1, 0, 0);
    if (!host)
        return 1;
    uint32_t start = NowMs();
    uint32_t expected = 0;
    bool inOrder = true;
    bool served = false;
    while (NowMs() - start < limitMs) {
        ENetEvent event;
        if (enet_host_service(host, &event, 1) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            served = true;
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (served)
                break;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const uint8_t* data = event.packet->data;
            size_t size = event.packet->dataLength;
            if (size >= 1 && data[0] == 'E') {
                SendReliable(event.peer, std::vector<uint8_t>(data, data + size));
            } else if (size >= 9 && data[0] == 'C') {
                uint32_t index = GetU32(data + 1), total = GetU32(data + 5);
                inOrder &= index == expected;
                expected = index + 1;
                if (index + 1 == total) {
                    SendReliable(event.peer, {static_cast<uint8_t>(inOrder ? 'D' : 'X')});
                    expected = 0;
                    inOrder = true;
                }
            }
            enet_packet_destroy(event.packet);
            enet_host_flush(host);
        }
    }
    enet_host_destroy(host);
    return 0;
}

EnetReferenceClient::~EnetReferenceClient() {
    auto* host = static_cast<ENetHost*>(m_host);
    if (!host)
        return;
    if (m_peer) {
        enet_peer_disconnect(static_cast<ENetPeer*>(m_peer), 0);
        ENetEvent event;
        for (uint32_t start = NowMs(); NowMs() - start < 200;)
            if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    }
    enet_host_destroy(host);
}

bool EnetReferenceClient::Connect(uint16_t port, uint32_t timeoutMs) {
    if (!Init())
        return false;
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host)
        return false;
    m_host = host;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetPeer* peer = enet_host_connect(host, &address, 1, 0);
    if (!peer)
        return false;
    ENetEvent event;
    for (uint32_t start = NowMs(); NowMs() - start < timeoutMs;)
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            m_peer = peer;
            return true;
        }
    enet_peer_reset(peer);
    return false;
}

bool EnetReferenceClient::RoundTrip(size_t bytes, uint32_t timeoutMs) {
    auto* host = static_cast<ENetHost*>(m_host);
    if (!m_peer)
        return false;
    std::vector<uint8_t> packet(bytes < 1 ? 1 : bytes, 0);
    packet[0] = 'E';
    SendReliable(static_cast<ENetPeer*>(m_peer), packet);
    enet_host_flush(host);
    ENetEvent event;
    for (uint32_t start = NowMs(); NowMs() - start < timeoutMs;)
        if (enet_host_service(host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            bool echo = event.packet->dataLength >= 1 && event.packet->data[0] == 'E';
            enet_packet_destroy(event.packet);
            if (echo)
                return true;
        }
    return false;
}

bool EnetReferenceClient::SendRun(int count, size_t bytes, uint32_t timeoutMs) {
    auto* host = static_cast<ENetHost*>(m_host);
    if (!m_peer || count <= 0)
        return false;
    std::vector<uint8_t> packet(bytes < 9 ? 9 : bytes, 0);
    packet[0] = 'C';
    PutU32(packet.data() + 5, static_cast<uint32_t>(count));
    ENetEvent event;
    uint32_t start = NowMs();
    for (int i = 0; i < count; ++i) {
        PutU32(packet.data() + 1, static_cast<uint32_t>(i));
        SendReliable(static_cast<ENetPeer*>(m_peer), packet);
        if (i % 64 == 63)
            while (enet_host_service(host, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
    }
    enet_host_flush(host);
    while (NowMs() - start < timeoutMs)
        if (enet_host_service(host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            uint8_t kind = event.packet->dataLength >= 1 ? event.packet->data[0] : 0;
            enet_packet_destroy(event.packet);
            if (kind == 'D')
                return true;
            if (kind == 'X')
                return false;
        }
    return false;
}

} // namespace platform
