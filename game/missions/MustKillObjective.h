// One mustKillUnit entry of a special mission: kill this many units of one Boat or Airplane definition.
#pragma once

#include <string>

class TypeInfo;

struct MustKillObjective {
    // The name is looked up as both; at most one of them is found in a sound data set.
    TypeInfo* boat = nullptr;
    TypeInfo* airplane = nullptr;
    // Units of the definition the mission's waves send (carrier planes and resupply units not counted).
    int available = 0;
    int required = 0;
    // 0-based wave from which the text shows; 0 when the entry has no text.
    int textWave = 0;
    // At most kMaxObjectiveText characters; may hold one "%d" for the number still to kill; empty for none.
    std::string text;

    bool Matches(const TypeInfo* definition) const {
        return definition && (definition == boat || definition == airplane);
    }
};

// Longest objective or timed text kept; longer ones are cut (and reported).
inline constexpr int kMaxObjectiveText = 127;
