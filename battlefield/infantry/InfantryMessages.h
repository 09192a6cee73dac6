// The infantry's network messages, band 0x900. Payloads start at byte 6 after the packet header; lengths
// include the header; all fields little-endian.
//   0x901 new soldier (host to all): i32 definition index, i32 group, 3 x f32 position.
//   0x902 deploy (host to all): i32 group.
//   0x904 hit (a machine whose own projectile hit, to the host): i32 soldier index, 3 x f32 point,
//         f32 damage, u8 by explosion (0 or 1), 3 x f32 direction the body is thrown.
//   0x905 damage (host to the others): the fields of 0x904, then a u32 that is always 0.
#pragma once

constexpr int kInfantryBand = 0x900;

constexpr int MSG_SOLDIER_NEW = 0x901;
constexpr int MSG_SOLDIER_DEPLOY = 0x902;
constexpr int MSG_SOLDIER_HIT = 0x904;
constexpr int MSG_SOLDIER_DAMAGE = 0x905;

constexpr int kSoldierNewLength = 26;
constexpr int kSoldierDeployLength = 10;
constexpr int kSoldierHitLength = 39;
constexpr int kSoldierDamageLength = 43;

// Send flags: reliable, high priority, ordered, no loopback (new and deploy); high priority (hit); reliable,
// high priority, no loopback (damage: a lost relay would leave that machine's soldier alive).
constexpr int kSoldierNewFlags = 15;
constexpr int kSoldierDeployFlags = 15;
constexpr int kSoldierHitFlags = 2;
constexpr int kSoldierDamageFlags = 11;
constexpr int kSoldierHitTimeoutMs = 2000;
constexpr int kSoldierDamageTimeoutMs = 2000;
