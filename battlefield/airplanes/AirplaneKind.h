// AirplaneKind and AirplaneSection: how an airplane flies and attacks, and the five parts a hostile
// airplane is damaged by. Shared by the definitions, the airplanes, the missions and the players.
#pragma once

enum AirplaneKind : int {
    kAirplaneNoKind = -1,
    FIGHTER = 0,
    TRANSPORT = 1,
    BOMBER = 2,
    DIVE_BOMBER = 3,
    KAMIKAZE = 4,
    V1 = 5,
    kAirplaneKindCount = 6,
};

enum AirplaneSection : int {
    kSectionFuselage = 0,
    kSectionRightWing = 1,
    kSectionLeftWing = 2,
    kSectionNose = 3,
    kSectionTail = 4,
    kAirplaneSectionCount = 5,
};

// The keyword of a kind as the "type" key spells it; null outside the table.
const char* AirplaneKindKeyword(int kind);
// The kind of a keyword, compared case-sensitively; kAirplaneNoKind when it is none.
AirplaneKind AirplaneKindFromKeyword(const char* keyword);
