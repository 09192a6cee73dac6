// PathSync: the wire record of one path control point that the host sends for every airplane (0x102),
// boat (0x202) and tank (0x802). Little-endian, after the 6-byte packet header: i16 unit index at 6, i16
// absolute control point index at 8, u8 version at 10, i16 x and y at 11 and 13, i16 z at 15 where the
// kind sends a height, then i16 base index (the host's current segment) and u8 fraction x 255. Each kind
// scales the coordinates its own way and may add fields after the record.
#pragma once

#include "platform/math/MathTypes.h"

#include <cstdint>

class SplinePath;

// How a kind puts coordinates on the wire: multiplied by scale, truncated toward zero and held within
// -32768..32767; read back multiplied by unscale.
struct PathSyncFormat {
    float scale;
    float unscale;
    bool withHeight;
};
constexpr PathSyncFormat kAirplanePathSync{0.5f, 2.0f, true};
constexpr PathSyncFormat kBoatPathSync{0.4f, 2.5f, false};
constexpr PathSyncFormat kTankPathSync{1.0f, 1.0f, true};

struct PathSync {
    int unitIndex = 0;
    int pointIndex = 0;
    uint8_t version = 0;
    platform::Vec3 point;
    int baseIndex = 0;
    // The host's segment fraction x 255, truncated.
    uint8_t fraction = 0;

    // Bytes from the start of the packet to the end of the record: 20 with a height, 18 without.
    static int End(const PathSyncFormat& format) { return format.withHeight ? 20 : 18; }
    // Writes the record into packet from offset 6; the packet holds at least End(format) bytes.
    void Write(uint8_t* packet, const PathSyncFormat& format) const;
    // Reads the record from a packet of size bytes; false (nothing read) when it is shorter than the
    // record.
    bool Read(const uint8_t* packet, int size, const PathSyncFormat& format);

    // The host's side: the next point the path has to send (SplinePath::NextNetControlPoint with limit)
    // with the path's base index and fraction. False when there is none.
    bool TakeNext(SplinePath& path, int unit, int limit);
    // The client's side: stores the point in the path and matches its pace to the host's. True when the
    // point made the path usable for the first time.
    bool ApplyTo(SplinePath& path) const;
    float Fraction() const { return static_cast<float>(fraction) / 255.0f; }
};
