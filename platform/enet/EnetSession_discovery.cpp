// The ENet transport's host searches: queries sent to one host or broadcast, answered by a hosting
// transport from its session socket or (LAN broadcast) from its discovery socket, and the answers that
// become found sessions. The datagrams share ENet's socket: the intercept hook takes them off it before
// ENet reads them as its own.
#include "platform/enet/EnetSession.h"

#include "platform/enet/EnetWireFormat.h"

namespace platform {

using namespace enetwire;

bool EnetSession::StartSearch(const std::string& address, uint16_t port, uint32_t retryMs,
                              uint32_t timeoutMs) {
    std::lock_guard lock(m_lock);
    if (m_state != State::Idle || !EnsureEnet())
        return false;
    ENetAddress target{};
    bool broadcast = m_config.provider == PeerProvider::LanBroadcast || address.empty();
    if (m_config.provider == PeerProvider::Udp) {
        if (address.empty())
            target.host = ENET_HOST_TO_NET_32(m_config.broadcastIpv4);
        else if (enet_address_set_host(&target, address.c_str()) != 0)
            return false;
        target.port = port;
    } else {
        target.host = ENET_HOST_TO_NET_32(m_config.broadcastIpv4);
        target.port = m_config.discoveryPort;
    }
    if (!EnsureClientHostLocked())
        return false;
    if (broadcast)
        enet_socket_set_option(m_host->socket, ENET_SOCKOPT_BROADCAST, 1);
    m_searchTarget = target;
    m_searching = true;
    m_searchRetryMs = retryMs ? retryMs : kDefaultRetryMs;
    uint32_t now = EnetNowMs();
    m_searchDeadline = timeoutMs ? now + timeoutMs : 0;
    m_searchHasDeadline = timeoutMs != 0;
    SendQueryLocked();
    m_nextQuery = now + m_searchRetryMs;
    StartWorkerLocked();
    return true;
}

bool EnetSession::ResolveAddress(const std::string& name, uint32_t& ipv4) {
    // Outside the lock: a name lookup may take a while, and the worker must go on meanwhile.
    ENetAddress address{};
    if (name.empty() || enet_address_set_host(&address, name.c_str()) != 0)
        return false;
    ipv4 = ENET_NET_TO_HOST_32(address.host);
    return true;
}

void EnetSession::CancelSearch() {
    std::lock_guard lock(m_lock);
    m_searching = false;
}

int EnetSession::Intercept(ENetHost* host, ENetEvent*) {
    EnetSession* self = t_servicing;
    if (!self || host != self->m_host)
        return 0;
    return self->OnRawDatagram(host->socket, host->receivedAddress, host->receivedData,
                               host->receivedDataLength)
               ? 1
               : 0;
}

bool EnetSession::OpenDiscoverySocket() {
    m_discovery = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (m_discovery == ENET_SOCKET_NULL)
        return false;
    enet_socket_set_option(m_discovery, ENET_SOCKOPT_REUSEADDR, 1);
    enet_socket_set_option(m_discovery, ENET_SOCKOPT_NONBLOCK, 1);
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = m_config.discoveryPort;
    if (enet_socket_bind(m_discovery, &address) != 0) {
        enet_socket_destroy(m_discovery);
        m_discovery = ENET_SOCKET_NULL;
        return false;
    }
    return true;
}

void EnetSession::SendQueryLocked() {
    std::vector<uint8_t> query = QueryDatagram(m_config.applicationId);
    ENetBuffer buffer{query.data(), query.size()};
    enet_socket_send(m_host->socket, &m_searchTarget, &buffer, 1);
}

bool EnetSession::OnRawDatagram(ENetSocket socket, const ENetAddress& from, const uint8_t* data,
                                size_t size) {
    if (!IsSearchDatagram(data, size))
        return false;
    ByteReader reader(data, size);
    ApplicationId application{};
    if (!ReadSearchApplication(reader, application) || application != m_config.applicationId)
        return true;
    if (IsQuery(data)) {
        if (m_state != State::Hosting)
            return true;
        // Port 0: connect where this answer came from; an answer from the discovery socket names the port.
        std::vector<uint8_t> answer =
            AnswerDatagram(m_config.applicationId, m_instanceId,
                           socket == m_discovery ? m_host->address.port : 0, m_sessionName);
        ENetBuffer buffer{answer.data(), answer.size()};
        enet_socket_send(socket, &from, &buffer, 1);
        return true;
    }
    if (!m_searching)
        return true;
    Event event = Event::Of(Event::HostFound);
    if (!ReadAnswer(reader, event.found))
        return true;
    event.found.address.ipv4 = ENET_NET_TO_HOST_32(from.host);
    if (event.found.address.port == 0)
        event.found.address.port = from.port;
    Push(std::move(event));
    return true;
}

void EnetSession::PumpDiscoverySocketLocked() {
    if (m_discovery == ENET_SOCKET_NULL)
        return;
    uint8_t datagram[512];
    for (;;) {
        ENetAddress from{};
        ENetBuffer buffer{datagram, sizeof datagram};
        int received = enet_socket_receive(m_discovery, &from, &buffer, 1);
        if (received <= 0)
            break;
        OnRawDatagram(m_discovery, from, datagram, static_cast<size_t>(received));
    }
}

void EnetSession::PumpSearchLocked() {
    if (!m_searching || !m_host)
        return;
    uint32_t now = EnetNowMs();
    if (m_searchHasDeadline && static_cast<int32_t>(now - m_searchDeadline) >= 0) {
        m_searching = false;
        Push(Event::Of(Event::SearchEnded));
    } else if (static_cast<int32_t>(now - m_nextQuery) >= 0) {
        SendQueryLocked();
        m_nextQuery = now + m_searchRetryMs;
    }
}

} // namespace platform
