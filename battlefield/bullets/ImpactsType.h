// ImpactsType ("Impacts"): which effect plays when a projectile's step hits each kind of thing. The record
// named "Default Impacts" is every projectile's fallback; every projectile also owns a table of its own,
// read from its own section and named "Custom Impacts <n>".
#pragma once

#include "battlefield/bullets/ImpactKind.h"
#include "engine/defs/TypeInfo.h"

class EffectType;
class IniFile;
class TypeDatabase;

class ImpactsType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Impacts";
    static constexpr const char* kDefaultName = "Default Impacts";

    // Reads the optional keys impactNone ... impactFlesh of the reader's current category, each the name of
    // an "Effect" record, linked once every record exists.
    explicit ImpactsType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    // The key of an impact kind ("impactWater" for kImpactWater); null outside the table.
    static const char* KeyOf(int kind);

    // Indexed by ImpactKind; null where the key was absent (or named nothing).
    EffectType* effects[kImpactKindCount] = {};
};
