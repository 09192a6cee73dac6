// One attack wave of a mission (a "Mission Wave" category): its groups and the conditions that end it.
#pragma once

#include "engine/core/PtrArray.h"
#include "game/missions/WaveAirplaneGroup.h"
#include "game/missions/WaveBoatGroup.h"

struct MissionWave {
    // Seconds after which the next wave starts; 0 for no time limit.
    float time = 0;
    // Wave score that ends the wave; 0 for none.
    float unitsToKill = 0;
    // The wave ends when no enemy is left.
    bool mustKillAllUnits = false;
    // Any group of the wave has a quota above 0.
    bool hasQuota = false;
    // 0-based line of the dialogue group "CommanderSpecialMission" spoken when the wave starts; -1 for none.
    int dialogueLine = -1;
    float dialogueDelay = 0;
    PtrArray<WaveBoatGroup> boatGroups{true};
    PtrArray<WaveAirplaneGroup> airplaneGroups{true};
};
