// AirplaneGunType ("Airplane Gun"): what a gun node of an airplane model, or a bomber's bomb bay, fires. A
// node named gun<n> (or bay<n>) in any airplane model fires the record named "Airplane Gun <n>".
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

class BulletType;
class EffectType;
class TypeDatabase;

class AirplaneGunType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Airplane Gun";
    // The record name a gun or bay number links to.
    static constexpr const char* kNameFormat = "Airplane Gun %d";

    // Reads bulletType, rof (rounds per minute, kept as seconds between rounds), velocity and the optional
    // fireEffect of the reader's current category.
    explicit AirplaneGunType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    BulletType* bullet = nullptr;
    // Seconds between rounds; a rate of 0 gives 0.
    FloatRange interval;
    // Muzzle speed, world units per second.
    float velocity = 0;
    EffectType* fireEffect = nullptr;
};
