// The tank messages of band 0x800: ids, lengths (header included), send flags and time-outs, and the
// field offsets of each packet. Little-endian; the first 6 bytes are the packet header.
#pragma once

constexpr int kTankMessageBand = 0x800;

// Host to all: a new tank, i32 type index (sorted database index) at 6, i32 landing craft index at 10 (-1:
// a tank that starts on land).
constexpr int MSG_TANK_NEW = 0x801;
constexpr int kTankNewLength = 14;
constexpr int kTankNewFlags = 15;
constexpr int kTankNewTimeoutMs = 0;
constexpr int kTankNewTypeOffset = 6;
constexpr int kTankNewCraftOffset = 10;

// Host to all: one path control point of a tank, a PathSync record with whole-unit coordinates and height.
constexpr int MSG_TANK_SYNC = 0x802;
constexpr int kTankSyncLength = 20;
constexpr int kTankSyncFlags = 8;
constexpr int kTankSyncTimeoutMs = 5000;

// The machine whose own projectile hit a tank, to every machine; only the host acts on it. i16 tank index
// at 6, i32 zone at 8, 3 x f32 point at 12, f32 damage at 24, u8 armour piercing at 28.
constexpr int MSG_TANK_HIT = 0x803;
constexpr int kTankHitLength = 29;
constexpr int kTankHitFlags = 2;
constexpr int kTankHitTimeoutMs = 10000;

// Host to the others: the damage the host applied, the fields of MSG_TANK_HIT, then u32 killer at 29 (the
// reporting player when the tank died of it, else 0).
constexpr int MSG_TANK_DAMAGE = 0x804;
constexpr int kTankDamageLength = 33;
constexpr int kTankDamageFlags = 11;
constexpr int kTankDamageTimeoutMs = 10000;

constexpr int kTankIndexOffset = 6;
constexpr int kTankZoneOffset = 8;
constexpr int kTankPointOffset = 12;
constexpr int kTankDamageValueOffset = 24;
constexpr int kTankArmorOffset = 28;
constexpr int kTankKillerOffset = 29;
