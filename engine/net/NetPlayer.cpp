// NetPlayer's channel state: the received-sequence history and the release of what the player still holds.
#include "engine/net/NetPlayer.h"

#include "engine/core/MemoryManager.h"
#include "engine/net/NetMessage.h"

bool SequenceHistory::Contains(uint32_t sequence) const {
    for (uint32_t entry : m_entries)
        if (entry == sequence)
            return true;
    return false;
}

void SequenceHistory::Add(uint32_t sequence) {
    m_entries[m_next] = sequence;
    m_next = (m_next + 1) % kSize;
}

NetPlayer::~NetPlayer() {
    for (auto& list : pending)
        for (PendingPacket* packet : list)
            MemFree(packet);
    for (NetMessage* message : reorder)
        MemFree(message);
}
