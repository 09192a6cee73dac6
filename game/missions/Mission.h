// One mission (a "Mission" category of a mission file, with the "Mission %d" category of the special-mission
// file of the same number): the player's loadout, resupply, the landing craft's cargo, the special attacks,
// the waves, the must-kill objectives and timed texts, and the province it wins.
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/defs/IniFile.h"
#include "game/missions/MissionWave.h"
#include "game/missions/MustKillObjective.h"
#include "game/missions/ObjectiveTimeText.h"

#include <string>
#include <vector>

class TypeInfo;

// Rounds per AmmoKind (0 "30cal" to 9 "Grenade").
inline constexpr int kAmmoKindCount = 10;
// Longest mission name kept; longer ones are cut (and reported).
inline constexpr int kMaxMissionName = 255;
// The campaign's provinces, 0-based in ProvinceTaken's stored value.
inline constexpr int kProvinceCount = 12;

// One of the three special attacks: the own airplanes called in, how many, how long to reload, and (the
// air strike only) how long the attack lasts.
struct SpecialAttack {
    TypeInfo* airplane = nullptr;
    int planes = 0;
    float reloadTime = 0;
    float attackTime = 0;
};

struct Mission {
    std::string name;
    float playerHealth = 0;
    int ammo[kAmmoKindCount] = {};
    // Gun definitions in gunType order.
    std::vector<TypeInfo*> guns;
    // The sea and air resupply units: the Boat "Cargo Ship" and the Airplane "Junkers".
    TypeInfo* cargoShip = nullptr;
    TypeInfo* transport = nullptr;
    // Fractions of playerHealth and of the mission ammunition given per resupply.
    FloatRange resupplyHealth;
    FloatRange resupplyAmmo;
    // Resupply units sent: 0 none, negative unlimited.
    int resupplyMaxUnits = 0;
    // Seconds between resupply units.
    FloatRange resupplyFreq;
    TypeInfo* gunGuys = nullptr;
    TypeInfo* mortarGuys = nullptr;
    TypeInfo* tanks = nullptr;
    // 0 air strike, 1 torpedo run, 2 bombing run.
    SpecialAttack specialAttacks[3];
    // 0-based province won; -1 for none.
    int provinceTaken = -1;
    PtrArray<MissionWave> waves{true};
    PtrArray<MustKillObjective> objectives{true};
    // 0-based wave in which every enemy must be killed before it ends; -10 for none.
    int mustKillEverythingWave = -10;
    PtrArray<ObjectiveTimeText> timeTexts{true};
};
