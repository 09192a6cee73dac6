// The kinds of boat and of boat gun, as the definitions' `type` keys name them.
#pragma once

enum BoatKind : int {
    PATROL_BOAT = 0,
    U_BOAT = 1,
    // Landing craft with troops.
    HIGGINS = 2,
    // Landing craft with tanks.
    LCT = 3,
    BATTLESHIP = 4,
    // The resupply ship.
    CARGO_BOAT = 5,
    // Launches airplanes.
    CARRIER = 6,
};

enum BoatGunKind : int {
    // Fires at the players' position.
    ANTI_GROUND = 0,
    // Fires at the players' airplanes.
    ANTI_AIRCRAFT = 1,
};

// The kind of a definition whose `type` text names none of the kinds above.
constexpr BoatKind kNoBoatKind = static_cast<BoatKind>(-1);

// The kind of a `type` text (case-insensitive); false for any other text.
bool ParseBoatKind(const char* text, BoatKind& kind);
bool ParseBoatGunKind(const char* text, BoatGunKind& kind);
