// The boat messages of id band 0x200 and their lengths (the 6-byte packet header included).
#pragma once

constexpr int MSG_BOAT_NEW = 0x201;
constexpr int MSG_BOAT_SYNC = 0x202;
constexpr int MSG_BOAT_HIT = 0x203;
constexpr int MSG_BOAT_DAMAGE = 0x204;
constexpr int MSG_BOAT_LANDED = 0x205;

constexpr int kBoatNewSize = 8;
constexpr int kBoatSyncSize = 19;
constexpr int kBoatHitSize = 29;
constexpr int kBoatDamageSize = 33;
constexpr int kBoatLandedSize = 8;
