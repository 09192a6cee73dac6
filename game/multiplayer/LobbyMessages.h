// The lobby messages of band 0x04: ids, lengths (the 6-byte packet header included), send flags and
// time-outs. The payload starts at byte 6; integers are 32-bit little-endian.
#pragma once

#include "engine/net/NetMessage.h"

// A chat line of at most 63 characters at 6, zero-terminated; to everyone, the sender included.
constexpr int MSG_LOBBY_CHAT = 0x0401;
// i32 mission at 6, sky at 10, difficulty at 14; the host to the others.
constexpr int MSG_LOBBY_SETTINGS = 0x0402;
// u8 ready flag at 6; a player to the host.
constexpr int MSG_LOBBY_READY = 0x0403;
// The text shown to the removed player, at most 255 characters at 6; the host to one player.
constexpr int MSG_LOBBY_KICK = 0x0404;
// i32 file count at 6, i32 byte total at 10, u32 checksum at 14; every machine entering the lobby to the
// host.
constexpr int MSG_LOBBY_CHECKSUM = 0x0405;

constexpr int kLobbyChatSize = 70;
constexpr int kLobbyChatTextSize = 64;
constexpr int kLobbySettingsSize = 18;
constexpr int kLobbyReadySize = 7;
constexpr int kLobbyKickSize = 262;
constexpr int kLobbyKickTextSize = 256;
constexpr int kLobbyChecksumSize = 18;

constexpr int kLobbyBandMask = 0xFF00;
constexpr int kLobbyBandValue = 0x0400;

struct LobbyMessageInfo {
    int id;
    int length;
    int flags;
    int timeoutMs;
};

inline constexpr LobbyMessageInfo kLobbyMessages[] = {
    {MSG_LOBBY_CHAT, kLobbyChatSize, NET_SEND_RELIABLE | NET_SEND_ORDERED, 5000},
    {MSG_LOBBY_SETTINGS, kLobbySettingsSize,
     NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK, 5000},
    {MSG_LOBBY_READY, kLobbyReadySize, NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED, 0},
    {MSG_LOBBY_KICK, kLobbyKickSize, NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED, 0},
    {MSG_LOBBY_CHECKSUM, kLobbyChecksumSize,
     NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK, 0},
};

inline const LobbyMessageInfo* FindLobbyMessage(int id) {
    for (const LobbyMessageInfo& info : kLobbyMessages)
        if (info.id == id)
            return &info;
    return nullptr;
}
