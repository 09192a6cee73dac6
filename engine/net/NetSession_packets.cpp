// NetSession packets: sending with the header and the reliable channels, queueing what arrives, and the
// main-thread delivery with acknowledgements, duplicate and order checks, resends and dispatch by band.
#include "engine/core/Log.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/ProfileCounter.h"
#include "engine/net/NetSession.h"
#include "platform/system/Clock.h"

#include <algorithm>
#include <new>

namespace {

constexpr float kResendSeconds = 0.5f;
constexpr float kResendTick = 0.2f;
constexpr float kHostAgeTick = 1.0f;
constexpr int kHostMaxAge = 3;

NetMessage* AllocateMessage(int size) {
    void* block = MemAlloc(static_cast<int>(sizeof(NetMessage)) + size);
    return block ? new (block) NetMessage : nullptr;
}

uint32_t NextSequence(uint32_t& counter) {
    uint32_t sequence = counter;
    counter = (counter + 1) & kNetSequenceMask;
    if (counter == 0)
        counter = 1;
    return sequence;
}

// How far sequence is ahead of expected on the 28-bit circle; negative when it lies behind.
int32_t SequenceDistance(uint32_t sequence, uint32_t expected) {
    uint32_t ahead = (sequence - expected) & kNetSequenceMask;
    return ahead < (1u << 27) ? static_cast<int32_t>(ahead) : static_cast<int32_t>(ahead) - (1 << 28);
}

int TransportOptions(int flags) {
    int options = 0;
    if (flags & NET_SEND_HIGH_PRIORITY)
        options |= platform::kPeerSendHighPriority;
    if (flags & NET_SEND_NO_LOOPBACK)
        options |= platform::kPeerSendNoLoopback;
    return options;
}

} // namespace

bool NetSession::Send(int id, uint32_t target, uint8_t* buffer, int length, int flags, int timeoutMs) {
    if (!m_peer || !buffer || length < kNetHeaderSize)
        return false;
    uint32_t header = 0;
    if (flags & NET_SEND_RELIABLE)
        header |= kNetHeaderReliable;
    if (flags & NET_SEND_ORDERED)
        header |= kNetHeaderOrdered;
    if (!(flags & NET_SEND_NO_LOOPBACK))
        header |= kNetHeaderLoopback;
    NetPutU16(buffer, static_cast<uint32_t>(id));
    NetPutU32(buffer + 2, header);
    g_netSentCounter.Add(1);
    g_netBytesSentCounter.Add(static_cast<float>(length));
    int options = TransportOptions(flags);

    if (!(flags & NET_SEND_RELIABLE))
        return m_peer->SendTo(target, buffer, static_cast<size_t>(length), options);

    // The player lock is held to the end: the records stay, and nothing else changes the players' lists.
    std::lock_guard players(m_playerLock);
    NetPlayer* targets[kMaxPlayers] = {};
    int count = 0;
    for (NetPlayer* player = m_players; player && count < kMaxPlayers; player = player->next) {
        if (target != 0 && player->id != target)
            continue;
        if (target != 0 && player->gone)
            return false;
        if (!player->gone)
            targets[count++] = player;
        if (target != 0)
            break;
    }
    if (target != 0 && count == 0)
        return false;
    int channel = (flags & NET_SEND_ORDERED) ? NetPlayer::kOrdered : NetPlayer::kPlain;

    // Every target's record is made before anything is sent, so that a refusal leaves no partial send.
    PendingPacket* records[kMaxPlayers] = {};
    bool refused = false;
    MemLock();
    for (int i = 0; i < count && !refused; ++i) {
        NetPlayer* player = targets[i];
        if ((flags & NET_SEND_NO_LOOPBACK) && player->isLocal)
            continue;
        if (static_cast<int>(player->pending[channel].size()) >= kMaxPending) {
            refused = true;
            MemUnlock();
            Log("NetSession: too many unacknowledged packets for player %u, message 0x%04x refused",
                player->id, id);
            MemLock();
            break;
        }
        void* block = MemAllocNoLock(static_cast<int>(sizeof(PendingPacket)) + length);
        if (!block) {
            refused = true;
            MemUnlock();
            Log("NetSession: network heap exhausted, message 0x%04x refused", id);
            MemLock();
            break;
        }
        records[i] = new (block) PendingPacket;
    }
    if (refused)
        for (PendingPacket* record : records)
            MemFreeNoLock(record);
    MemUnlock();
    if (refused)
        return false;
    for (int i = 0; i < count; ++i) {
        PendingPacket* record = records[i];
        if (!record)
            continue;
        NetPlayer* player = targets[i];
        record->sequence = NextSequence(player->nextSend[channel]);
        record->resendTimer = kResendSeconds;
        record->length = length;
        record->options = options;
        record->timeoutMs = timeoutMs;
        std::memcpy(record->Data(), buffer, static_cast<size_t>(length));
        NetPutU32(record->Data() + 2, (header & 0xF) | (record->sequence << kNetSequenceShift));
        m_peer->SendTo(player->id, record->Data(), static_cast<size_t>(length), options);
        player->pending[channel].push_back(record);
    }
    return true;
}

bool NetSession::SendToHost(int id, uint8_t* buffer, int length, int flags, int timeoutMs) {
    std::lock_guard lock(m_playerLock);
    uint32_t host = m_hostId;
    if (host == 0)
        return false;
    return Send(id, host, buffer, length, flags, timeoutMs);
}

bool NetSession::PostSystemMessage(int id, uint8_t* buffer, int length) {
    if (!buffer || length < kNetSystemMessageSize)
        return false;
    NetPutU16(buffer, static_cast<uint32_t>(id));
    NetPutU32(buffer + 2, 8);
    NetMessage* message = AllocateMessage(length);
    if (!message) {
        Log("NetSession: network heap exhausted, system message 0x%04x lost", id);
        return false;
    }
    message->sender = m_localId;
    message->size = length;
    message->id = id;
    message->isLocal = true;
    std::memcpy(message->Data(), buffer, static_cast<size_t>(length));
    if (!m_queue.Push(message)) {
        Log("NetSession: received queue full, system message 0x%04x lost", id);
        MemFree(message);
        return false;
    }
    return true;
}

void NetSession::OnReceive(platform::PeerId sender, const uint8_t* data, size_t size) {
    if (size < static_cast<size_t>(kNetHeaderSize) || size > 0x10000) {
        Log("NetSession: dropped a packet of %d bytes from %u", static_cast<int>(size), sender);
        return;
    }
    int id = static_cast<int>(NetGetU16(data));
    uint32_t header = NetGetU32(data + 2);
    bool isAck = (header & kNetHeaderAck) != 0;
    if ((id >= kNetSessionIdBase || isAck) && !(id == MSG_ACK && isAck)) {
        Log("NetSession: dropped message 0x%04x with header 0x%08x from %u", id, header, sender);
        return;
    }
    if (isAck) {
        m_acksArriving.push_back({sender, header});
        return;
    }
    NetMessage* message = AllocateMessage(static_cast<int>(size));
    if (!message) {
        Log("NetSession: network heap exhausted, message 0x%04x from %u dropped", id, sender);
        return;
    }
    message->sender = sender;
    message->size = static_cast<int>(size);
    message->id = id;
    std::memcpy(message->Data(), data, size);
    // The main thread is woken once the transport's whole run of deliveries is queued.
    if (!m_queue.Push(message, false)) {
        Log("NetSession: received queue full, message 0x%04x from %u dropped", id, sender);
        MemFree(message);
    }
}

void NetSession::OnDeliveryDone() {
    if (!m_acksArriving.empty()) {
        std::lock_guard lock(m_ackLock);
        m_acks.insert(m_acks.end(), m_acksArriving.begin(), m_acksArriving.end());
        m_acksArriving.clear();
    }
    m_queue.Wake();
}

bool NetSession::HasArrivals() {
    {
        std::lock_guard lock(m_ackLock);
        if (!m_acks.empty())
            return true;
    }
    return m_queue.Count() > 0;
}

void NetSession::FlushReceived() {
    {
        std::lock_guard lock(m_ackLock);
        m_acks.clear();
    }
    auto discard = [this](NetMessage* message) {
        if (NetPlayer* player = message->Player())
            ReleasePlayerRecord(player);
        MemFree(message);
    };
    while (NetMessage* message = m_queue.Pop())
        discard(message);
    while (!m_delayed.empty()) {
        NetMessage* message = m_delayed.back();
        m_delayed.pop_back();
        discard(message);
    }
}

void NetSession::AddListener(SceneNode* listener, int mask, int value, bool wantsSystemMessages) {
    m_listeners.push_back({listener, mask, value, wantsSystemMessages});
}

void NetSession::RemoveListener(SceneNode* listener) {
    for (Registration& registration : m_listeners)
        if (registration.listener == listener) {
            registration.listener = nullptr;
            m_listenersDirty = true;
        }
    if (m_dispatchDepth == 0 && m_listenersDirty) {
        std::erase_if(m_listeners, [](const Registration& r) { return r.listener == nullptr; });
        m_listenersDirty = false;
    }
}

void NetSession::SetMessageMinLength(int id, int bytes) {
    m_minLength[id] = bytes;
}

void NetSession::SetHostOnly(std::initializer_list<int> ids) {
    m_hostOnly.insert(ids);
}

bool NetSession::IsFromHost(const NetMessage& message) const {
    const uint32_t host = m_hostId;
    return (m_isHost || m_isClient) && !message.isLocal && host != 0 && message.sender == host;
}

void NetSession::Update(float dt) {
    uint32_t now = platform::TimeGetTime();
    float elapsed = m_clockStarted ? static_cast<float>(now - m_lastUpdateMs) * 0.001f : 0.0f;
    m_lastUpdateMs = now;
    m_clockStarted = true;

    m_hostAgeTimer -= elapsed;
    if (m_hostAgeTimer < 0) {
        m_hostAgeTimer = kHostAgeTick;
        AgeFoundHosts();
    }

    {
        std::lock_guard lock(m_ackLock);
        m_acksInHand.swap(m_acks);
    }
    g_netReceivedCounter.Add(static_cast<float>(m_acksInHand.size()));
    g_netBytesReceivedCounter.Add(static_cast<float>(m_acksInHand.size() * kNetAckSize));
    ProcessAcks(m_acksInHand.data(), m_acksInHand.size());
    m_acksInHand.clear();

    size_t first = m_delayed.size();
    m_queue.PopAll(m_delayed);
    for (size_t i = first; i < m_delayed.size(); ++i)
        if (!m_delayed[i]->isLocal) {
            g_netReceivedCounter.Add(1);
            g_netBytesReceivedCounter.Add(static_cast<float>(m_delayed[i]->size));
        }
    // Each message is taken out of the list before it is processed, so a Disconnect made by a listener
    // (which flushes the list) never frees the message in hand; the loop then stops.
    uint32_t generation = m_generation;
    while (!m_delayed.empty() && generation == m_generation) {
        NetMessage* message = m_delayed.front();
        m_delayed.pop_front();
        ProcessMessage(message);
    }
    // Acknowledgements and answers made while delivering leave together.
    if (m_peer)
        m_peer->Flush();

    m_resendTimer -= elapsed;
    m_resendElapsed += elapsed;
    if (m_resendTimer < 0) {
        m_resendTimer = kResendTick;
        ResendPending(m_resendElapsed);
        m_resendElapsed = 0;
    }

    SceneNode::Update(dt);
}

bool NetSession::WaitForMessages(uint32_t timeoutMs) {
    if (!m_delayed.empty() || HasArrivals())
        return true;
    if (!m_peer)
        return m_queue.WaitForMessage(timeoutMs);
    // The transport looks at the network on this thread, so what arrives is queued without a handover.
    m_peer->ServiceWhileWaiting(timeoutMs, [this] { return HasArrivals(); });
    return HasArrivals();
}

void NetSession::AgeFoundHosts() {
    std::lock_guard lock(m_hostListLock);
    for (FoundHost& host : m_foundHosts)
        ++host.age;
    m_foundHosts.remove_if([](const FoundHost& host) { return host.age > kHostMaxAge; });
}

void NetSession::ResendPending(float elapsed) {
    if (!m_peer)
        return;
    NetPlayer* players[kMaxPlayers];
    int count = GetPlayers(players, kMaxPlayers);
    for (int i = 0; i < count; ++i)
        for (auto& list : players[i]->pending)
            for (PendingPacket* record : list) {
                record->resendTimer -= elapsed;
                if (record->resendTimer < 0) {
                    record->resendTimer = kResendSeconds;
                    m_peer->SendTo(players[i]->id, record->Data(), static_cast<size_t>(record->length),
                                   record->options);
                }
            }
    ReleasePlayers(players, count);
    m_peer->Flush();
}

void NetSession::ProcessMessage(NetMessage* message) {
    if (message->isLocal) {
        Dispatch(message);
        if (NetPlayer* player = message->Player())
            ReleasePlayerRecord(player);
        MemFree(message);
        return;
    }
    uint32_t header = message->Header();
    if (header & kNetHeaderAck) {
        ProcessAck(message->sender, header);
        MemFree(message);
        return;
    }
    if (header & kNetHeaderReliable) {
        ProcessReliable(message, header);
        return;
    }
    NetPlayer* player = FindPlayer(message->sender);
    if (player && !player->gone)
        Dispatch(message);
    else
        Log("NetSession: dropped message 0x%04x from %u, not a player", message->id, message->sender);
    if (player)
        ReleasePlayerRecord(player);
    MemFree(message);
}

void NetSession::ProcessAck(uint32_t sender, uint32_t header) {
    ArrivedAck ack{sender, header};
    ProcessAcks(&ack, 1);
}

// One player lock and one heap lock for the whole run: acknowledgements come by the dozen, mostly from one
// player.
void NetSession::ProcessAcks(const ArrivedAck* acks, size_t count) {
    if (count == 0)
        return;
    std::lock_guard lock(m_playerLock);
    MemLock();
    NetPlayer* player = nullptr;
    for (const ArrivedAck* ack = acks; ack != acks + count; ++ack) {
        if (!player || player->id != ack->sender)
            for (player = m_players; player && player->id != ack->sender;)
                player = player->next;
        if (!player)
            continue;
        uint32_t sequence = ack->header >> kNetSequenceShift;
        auto& list =
            player->pending[(ack->header & kNetHeaderOrdered) ? NetPlayer::kOrdered : NetPlayer::kPlain];
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const PendingPacket* record) { return record->sequence == sequence; });
        if (found != list.end()) {
            MemFreeNoLock(*found);
            // Mostly the oldest: taking the front moves nothing.
            if (found == list.begin())
                list.pop_front();
            else
                list.erase(found);
        }
    }
    MemUnlock();
}

// A reliable packet is acknowledged only once it is known to be delivered or kept: one that cannot be kept
// is dropped unacknowledged, so that its sender sends it again.
void NetSession::ProcessReliable(NetMessage* message, uint32_t header) {
    NetPlayer* player = FindPlayer(message->sender);
    if (!player || player->gone) {
        Log("NetSession: dropped message 0x%04x from %u, not a player", message->id, message->sender);
        if (player)
            ReleasePlayerRecord(player);
        MemFree(message);
        return;
    }
    uint32_t sequence = header >> kNetSequenceShift;
    bool ordered = (header & kNetHeaderOrdered) != 0;
    SequenceHistory& history = player->received[ordered ? NetPlayer::kOrdered : NetPlayer::kPlain];
    bool duplicate =
        history.Contains(sequence) || (ordered && SequenceDistance(sequence, player->nextOrdered) < 0);
    if (duplicate) {
        SendAck(message->sender, header);
        ReleasePlayerRecord(player);
        MemFree(message);
        return;
    }
    // The next expected packet is always taken: it is delivered at once and frees the reorder list.
    int32_t ahead = ordered ? SequenceDistance(sequence, player->nextOrdered) : 0;
    if (ahead > 0 && (static_cast<uint32_t>(ahead) >= kOrderedWindow ||
                      static_cast<int>(player->reorder.size()) >= kMaxReorder)) {
        ReleasePlayerRecord(player);
        MemFree(message);
        return;
    }
    SendAck(message->sender, header);
    history.Add(sequence);
    if (ordered) {
        player->reorder.push_back(message);
        DeliverInOrder(player);
        ReleasePlayerRecord(player);
        return;
    }
    ReleasePlayerRecord(player);
    Dispatch(message);
    MemFree(message);
}

void NetSession::DeliverInOrder(NetPlayer* player) {
    uint32_t generation = m_generation;
    while (generation == m_generation) {
        auto found =
            std::find_if(player->reorder.begin(), player->reorder.end(), [&](const NetMessage* message) {
                return (message->Header() >> kNetSequenceShift) == player->nextOrdered;
            });
        if (found == player->reorder.end())
            break;
        NetMessage* message = *found;
        player->reorder.erase(found);
        NextSequence(player->nextOrdered);
        Dispatch(message);
        MemFree(message);
    }
}

void NetSession::SendAck(uint32_t target, uint32_t header) {
    if (!m_peer)
        return;
    uint8_t ack[kNetAckSize];
    NetPutU16(ack, MSG_ACK);
    NetPutU32(ack + 2, (header & ~kNetHeaderReliable) | kNetHeaderAck);
    // Sent with the flush at the end of the delivery pass, so a frame's acknowledgements share packets.
    m_peer->SendTo(target, ack, sizeof ack, 0);
}

void NetSession::Dispatch(NetMessage* message) {
    auto minimum = m_minLength.find(message->id);
    if (minimum != m_minLength.end() && message->size < minimum->second) {
        Log("NetSession: dropped message 0x%04x of %d bytes from %u, shorter than %d", message->id,
            message->size, message->sender, minimum->second);
        return;
    }
    if (m_hostOnly.contains(message->id) && !IsFromHost(*message)) {
        Log("NetSession: refused message 0x%04x from %u: only the host sends it", message->id,
            message->sender);
        return;
    }
    bool sessionId = message->id >= kNetSessionIdBase;
    ++m_dispatchDepth;
    // Newest registration first; registrations added meanwhile are not called for this message.
    for (size_t i = m_listeners.size(); i-- > 0;) {
        const Registration registration = m_listeners[i];
        if (!registration.listener)
            continue;
        if ((registration.mask & message->id) == registration.value ||
            (sessionId && registration.wantsSystemMessages))
            registration.listener->HandleNetMessage(message);
    }
    if (--m_dispatchDepth == 0 && m_listenersDirty) {
        std::erase_if(m_listeners, [](const Registration& r) { return r.listener == nullptr; });
        m_listenersDirty = false;
    }
}
