// NetPlayer: the release of what the player still holds.
#include "engine/net/NetPlayer.h"

#include "engine/core/MemoryManager.h"
#include "engine/net/NetMessage.h"

NetPlayer::~NetPlayer() {
    for (auto& list : pending)
        for (PendingPacket* packet : list)
            MemFree(packet);
    for (NetMessage* message : reorder)
        MemFree(message);
}
