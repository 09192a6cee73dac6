// BoatGunType ("Boat Gun"): a gun mounted on a boat: what it fires, how often and how fast, how much it
// takes, how long its firing periods and pauses last and how fast it turns.
#pragma once

#include "battlefield/boats/BoatKind.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

class BulletType;
class EffectType;
class TypeDatabase;

class BoatGunType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Boat Gun";

    explicit BoatGunType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    BoatGunKind kind = ANTI_GROUND;
    BulletType* bulletType = nullptr;
    // Seconds between rounds (0 where the rounds per minute were 0).
    FloatRange rateOfFire;
    float muzzleSpeed = 0;
    float health = 0;
    // Shown when the gun is destroyed.
    EffectType* explodeEffect = nullptr;
    // Seconds of a firing period, and of a pause.
    FloatRange activeTime;
    FloatRange inactiveTime;
    // Radians per second.
    float turnRate = 0;
    // Horizontal reach for picking airplanes (ANTI_AIRCRAFT).
    float range = 0;
    // Started on each muzzle at each shot.
    EffectType* fireEffect = nullptr;
};

// "<what> <name>, see <ini file>" through the game's text table, as one data-error line.
void ReportDefinitionError(const char* what, const TypeInfo& record);
