// ScoringGroup: what a kill of a unit is worth and where the score screen counts it. Each category
// "ScoringGroup" of "Scoring.ini" makes one, in file order; a group's index is its place in that list. The
// player manager owns the list for the whole run; the unit definitions keep pointers to the group their key
// scoringGroup names (PlayerLink::FindScoringGroup).
#pragma once

struct ScoringGroup {
    static constexpr int kNameSize = 33;
    static constexpr int kIconSize = 263;

    // At most 32 characters, zero-terminated.
    char name[kNameSize] = "";
    // The score screen's icon: a UI.ini image name.
    char icon[kIconSize] = "";
    // Points per kill.
    int points = 0;
};
