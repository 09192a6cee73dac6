// The impact table: ten optional effect links, one per impact kind.
#include "battlefield/bullets/ImpactsType.h"

#include "battlefield/effects/EffectType.h"
#include "engine/defs/IniFile.h"

namespace {
const char* const kImpactKeys[kImpactKindCount] = {
    "impactNone",     "impactWater", "impactSand", "impactRock", "impactPlayer",
    "impactAirplane", "impactBoat",  "impactShip", "impactTank", "impactFlesh",
};
} // namespace

ImpactsType::ImpactsType(IniFile& ini) : TypeInfo(ini) {
    for (int kind = 0; kind < kImpactKindCount; ++kind) {
        const char* name = "";
        if (ini.HasEntry(kImpactKeys[kind]) && ini.GetString(kImpactKeys[kind], name))
            AddLink(effects[kind], name, EffectType::kCategory);
    }
}

TypeInfo* ImpactsType::Create(IniFile& ini, TypeDatabase&) {
    return new ImpactsType(ini);
}

const char* ImpactsType::KeyOf(int kind) {
    return kind >= 0 && kind < kImpactKindCount ? kImpactKeys[kind] : nullptr;
}
