// PathType: the values a spline path is made from. No ini category of its own: every airplane, boat and
// tank definition builds one from its own keys inside its constructor (AddOwnedPathType), the type
// database names and owns it, and the owner links it so that the owner's Load and Unload reach it. It has
// nothing of its own to load.
#pragma once

#include "engine/defs/TypeInfo.h"

#include <cstdint>

class TypeDatabase;

// The kind keyword of every path record.
constexpr const char* kPathCategory = "Path";
// The kind texts the database names generated path records after ("<text> <running number>"): airplane
// and boat definitions use the first, spelt so; tank definitions the second.
constexpr const char* kAirplaneBoatPathText = "Custum Path";
constexpr const char* kTankPathText = "Custom Path";

// Limits and pace of a path. World units, seconds, radians; ranges are horizontal distances from the
// world origin.
struct PathValues {
    float speed = 0;       // world units per second
    float segmentTime = 0; // seconds per spline segment
    float turnLimit = 0;   // largest heading change of one step
    float climbLimit = 0;  // largest climb or dive angle of one step
    float minRange = 0;    // smallest distance of a control point from the origin
    float maxRange = 0;    // largest distance, kept only with enforceMaxRange
    float minAltitude = 0;
    float maxAltitude = 0;
    uint8_t enforceMaxRange = 0;
};

class PathType : public TypeInfo {
public:
    // Category "Path", no name until the database names it.
    PathType();

    PathValues values;
};

// Builds the owner's path record with the values, gives it the owner's ini file, registers it with the
// database under kindText (kAirplaneBoatPathText or kTankPathText) and links it to the owner as an already
// resolved link. field receives the record, which the database owns.
PathType* AddOwnedPathType(TypeInfo& owner, PathType*& field, TypeDatabase& database, const char* kindText,
                           const PathValues& values);
