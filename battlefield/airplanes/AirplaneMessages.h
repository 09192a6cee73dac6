// The airplanes' network messages (band 0x100-0x1FF): ids, sizes, send flags and time-outs. Offsets count
// from the start of the packet (the 6-byte header first), little-endian.
//
// 0x101 new airplane (host to all): i32 index of the Airplane record at 6.
// 0x102 path point (host to all): the PathSync record with heights, coordinates x 0.5.
// 0x103 hit (to the host): i16 id at 6, i32 section at 8, f32 x 3 point in the section's collision-node
//       frame at 12, f32 damage at 24, u8 armour piercing at 28.
// 0x104 damage (host to all): as 0x103, then u32 network id of the killer at 29 (0 when not killed).
// 0x105 ended (host to all): i16 id at 6.
#pragma once

#include "engine/net/NetMessage.h"

constexpr int MSG_AIRPLANE_NEW = 0x101;
constexpr int MSG_AIRPLANE_SYNC = 0x102;
constexpr int MSG_AIRPLANE_HIT = 0x103;
constexpr int MSG_AIRPLANE_DAMAGE = 0x104;
constexpr int MSG_AIRPLANE_DESTROYED = 0x105;

constexpr int kAirplaneNewSize = 10;
constexpr int kAirplaneSyncSize = 20;
constexpr int kAirplaneHitSize = 29;
constexpr int kAirplaneDamageSize = 33;
constexpr int kAirplaneDestroyedSize = 8;

constexpr int kAirplaneNewFlags =
    NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED | NET_SEND_NO_LOOPBACK;
constexpr int kAirplaneSyncFlags = NET_SEND_NO_LOOPBACK;
constexpr int kAirplaneHitFlags = NET_SEND_HIGH_PRIORITY;
constexpr int kAirplaneDamageFlags = NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_NO_LOOPBACK;
constexpr int kAirplaneDestroyedFlags = NET_SEND_RELIABLE | NET_SEND_HIGH_PRIORITY | NET_SEND_ORDERED;

constexpr int kAirplaneNewTimeout = 0;
constexpr int kAirplaneSyncTimeout = 5000;
constexpr int kAirplaneHitTimeout = 10000;
constexpr int kAirplaneDamageTimeout = 0;
constexpr int kAirplaneDestroyedTimeout = 10000;

// The limit of path points ahead among which the host sends each new point.
constexpr int kAirplaneSyncWindow = 8;
