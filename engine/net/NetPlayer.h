// NetPlayer: one player of the network session with its reference count, its name and address text, and
// the state of the two reliable channels (send counters, received histories, pending resends, reorder list).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

struct NetMessage;
struct PendingPacket;

// The sequence numbers received on one channel, each in the slot of its value modulo kSize, where the next
// one kSize further on replaces it: as a sender's numbers rise, the last kSize of them are known. A number
// found in its slot is a duplicate. Sequence numbers are never 0, so an empty slot matches none.
class SequenceHistory {
public:
    static constexpr int kSize = 1024;
    bool Contains(uint32_t sequence) const { return m_entries[sequence % kSize] == sequence; }
    void Add(uint32_t sequence) { m_entries[sequence % kSize] = sequence; }

private:
    uint32_t m_entries[kSize] = {};
};

class NetPlayer {
public:
    static constexpr int kNameSize = 24;
    static constexpr int kAddressSize = 16;
    enum Channel { kPlain = 0, kOrdered = 1 };

    // Frees the pending packets and the messages waiting in the reorder list.
    ~NetPlayer();

    int references = 0;
    bool gone = false; // the player has left; NetSession::GetPlayers skips it
    uint32_t id = 0;
    char name[kNameSize] = {};
    char address[kAddressSize] = {};
    bool isHost = false;
    bool isLocal = false;

    // Main thread only (sending and processing); the record lives while references exist.
    SequenceHistory received[2];
    std::vector<NetMessage*> reorder; // ordered packets that arrived early
    uint32_t nextOrdered = 1;         // next expected ordered sequence
    uint32_t nextSend[2] = {1, 1};    // next sequence number per channel
    // Oldest first; acknowledgements mostly take the oldest.
    std::deque<PendingPacket*> pending[2];

    NetPlayer* next = nullptr;
};

// One reliable packet waiting for its acknowledgement; record and copy are one network-heap block.
struct PendingPacket {
    uint32_t sequence = 0;
    float resendTimer = 0;
    int length = 0;
    int options = 0; // transport send options
    int timeoutMs = 0;

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};
