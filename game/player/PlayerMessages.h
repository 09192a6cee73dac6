// The player messages of band 0x06: ids, lengths (the 6-byte packet header included), send flags and
// time-outs. The payload starts at byte 6; numbers are little-endian.
#pragma once

#include "engine/net/NetMessage.h"

// The host's list of players and seats, to the others: i8 player count at 6, i8 seat count at 7, four
// entries of 35 bytes from 8 (u32 id, name of 24 zero-terminated, ready, connected, i8 seat, u32 colour).
constexpr int MSG_PLAYER_LIST = 0x0601;
// A machine's own player, to the others: i32 list index at 6, f32 health fraction at 10, i32 score at 14,
// f32 seat pitch at 18, f32 seat yaw at 22.
constexpr int MSG_PLAYER_STATUS = 0x0603;
// A chat line of at most 63 characters at 6, zero-terminated; to everyone, the sender included.
constexpr int MSG_PLAYER_CHAT = 0x0604;
// The host to the killer's machine alone: u8 index of the killed unit's scoring group at 6.
constexpr int MSG_PLAYER_KILL = 0x0605;

constexpr int kPlayerListSize = 148;
constexpr int kPlayerEntrySize = 35;
constexpr int kPlayerEntriesAt = 8;
constexpr int kPlayerEntryNameSize = 24;
constexpr int kPlayerStatusSize = 26;
constexpr int kPlayerChatSize = 70;
constexpr int kPlayerChatTextSize = 64;
constexpr int kPlayerKillSize = 7;

struct PlayerMessageInfo {
    int id;
    int length;
    int flags;
    int timeoutMs;
};

inline constexpr PlayerMessageInfo kPlayerMessages[] = {
    {MSG_PLAYER_LIST, kPlayerListSize,
     NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK, 0},
    {MSG_PLAYER_STATUS, kPlayerStatusSize, NET_SEND_NO_LOOPBACK, 1000},
    {MSG_PLAYER_CHAT, kPlayerChatSize, NET_SEND_RELIABLE | NET_SEND_ORDERED, 10000},
    {MSG_PLAYER_KILL, kPlayerKillSize, NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_NO_LOOPBACK,
     5000},
};

inline const PlayerMessageInfo* FindPlayerMessage(int id) {
    for (const PlayerMessageInfo& info : kPlayerMessages)
        if (info.id == id)
            return &info;
    return nullptr;
}
