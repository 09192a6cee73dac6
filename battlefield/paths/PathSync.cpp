// PathSync: writing and reading the control point record, and moving it between a path and the wire.
#include "battlefield/paths/PathSync.h"

#include "battlefield/paths/SplinePath.h"
#include "engine/net/NetMessage.h"

namespace {

// A coordinate truncated toward zero into 16 bits; values beyond the range (and NaN, as 0) are held.
int16_t SaturatedCoordinate(float v) {
    if (!(v > -32768.0f))
        return v != v ? 0 : -32768;
    if (v >= 32767.0f)
        return 32767;
    return static_cast<int16_t>(v);
}

void PutI16(uint8_t* at, int value) {
    NetPutU16(at, static_cast<uint32_t>(value) & 0xFFFFu);
}

int GetI16(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(NetGetU16(at)));
}

} // namespace

void PathSync::Write(uint8_t* packet, const PathSyncFormat& format) const {
    uint8_t* at = packet + kNetHeaderSize;
    PutI16(at, unitIndex);
    PutI16(at + 2, pointIndex);
    at[4] = version;
    at += 5;
    PutI16(at, SaturatedCoordinate(point.x * format.scale));
    PutI16(at + 2, SaturatedCoordinate(point.y * format.scale));
    at += 4;
    if (format.withHeight) {
        PutI16(at, SaturatedCoordinate(point.z * format.scale));
        at += 2;
    }
    PutI16(at, baseIndex);
    at[2] = fraction;
}

bool PathSync::Read(const uint8_t* packet, int size, const PathSyncFormat& format) {
    if (!packet || size < End(format))
        return false;
    const uint8_t* at = packet + kNetHeaderSize;
    unitIndex = GetI16(at);
    pointIndex = GetI16(at + 2);
    version = at[4];
    at += 5;
    point.x = static_cast<float>(GetI16(at)) * format.unscale;
    point.y = static_cast<float>(GetI16(at + 2)) * format.unscale;
    at += 4;
    point.z = 0.0f;
    if (format.withHeight) {
        point.z = static_cast<float>(GetI16(at)) * format.unscale;
        at += 2;
    }
    baseIndex = GetI16(at);
    fraction = at[2];
    return true;
}

bool PathSync::TakeNext(SplinePath& path, int unit, int limit) {
    if (!path.NextNetControlPoint(pointIndex, point, version, limit))
        return false;
    unitIndex = unit;
    baseIndex = path.GetBaseIndex();
    float scaled = path.GetFraction() * 255.0f;
    fraction = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
    return true;
}

bool PathSync::ApplyTo(SplinePath& path) const {
    bool usable = path.SetNetControlPoint(pointIndex, point, version);
    path.SyncPosition(baseIndex, Fraction());
    return usable;
}
