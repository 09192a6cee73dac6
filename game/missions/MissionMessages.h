// The mission messages of band 0x05: ids, lengths (the 6-byte packet header included), send flags and
// time-outs. The payload starts at byte 6; integers are 32-bit little-endian.
#pragma once

#include "engine/net/NetMessage.h"

// i32 mission at 6, sky at 10, clouds at 14, difficulty at 18; host to everyone, the host included.
constexpr int MSG_MISSION_START = 0x0501;
// Every networked machine that loaded the mission, to the host.
constexpr int MSG_MISSION_READY = 0x0502;
// The host, once every player is ready, to everyone.
constexpr int MSG_MISSION_GO = 0x0503;
// The screen to open after the fade, zero-terminated, at most 63 characters; host to the others.
constexpr int MSG_MISSION_ABORT = 0x0504;
// The last wave is over; host to the others.
constexpr int MSG_MISSION_WAVES_DONE = 0x0505;
// A player pressed N; to everyone, the sender included.
constexpr int MSG_MISSION_SCORING = 0x0506;
// The mission failed; host to the others.
constexpr int MSG_MISSION_FAILED = 0x0507;
// i32 index of the wave that starts; host to the others.
constexpr int MSG_MISSION_WAVE = 0x0508;

constexpr int kMissionStartSize = 22;
constexpr int kMissionEmptySize = kNetHeaderSize;
constexpr int kMissionAbortSize = 70;
constexpr int kMissionWaveSize = 10;

// The band's listener registration.
constexpr int kMissionBandMask = 0xFF00;
constexpr int kMissionBandValue = 0x0500;

struct MissionMessageInfo {
    int id;
    int length;
    int flags;
    int timeoutMs;
};

inline constexpr MissionMessageInfo kMissionMessages[] = {
    {MSG_MISSION_START, kMissionStartSize, NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED, 0},
    {MSG_MISSION_READY, kMissionEmptySize, NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED, 0},
    {MSG_MISSION_GO, kMissionEmptySize, NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED, 0},
    {MSG_MISSION_ABORT, kMissionAbortSize,
     NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK, 0},
    {MSG_MISSION_WAVES_DONE, kMissionEmptySize,
     NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK, 0},
    {MSG_MISSION_SCORING, kMissionEmptySize, NET_SEND_HIGH_PRIORITY, 5000},
    {MSG_MISSION_FAILED, kMissionEmptySize,
     NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK, 0},
    {MSG_MISSION_WAVE, kMissionWaveSize,
     NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK, 0},
};

// The entry of a mission message id, or null.
inline const MissionMessageInfo* FindMissionMessage(int id) {
    for (const MissionMessageInfo& info : kMissionMessages)
        if (info.id == id)
            return &info;
    return nullptr;
}
