// The boat-gun record: its keys, the rates turned into seconds and radians.
#include "battlefield/boats/BoatGunType.h"

#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectType.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"

#include <cmath>
#include <strings.h>

namespace {

constexpr float kTwoPi = 6.28318531f;

// 60 / rounds per minute; 0 stays 0.
float SecondsPerRound(float perMinute) {
    return perMinute == 0.0f ? 0.0f : 60.0f / perMinute;
}

} // namespace

bool ParseBoatKind(const char* text, BoatKind& kind) {
    static const char* const kNames[] = {"PATROL_BOAT", "U_BOAT",     "HIGGINS", "LCT",
                                         "BATTLESHIP",  "CARGO_BOAT", "CARRIER"};
    for (int i = 0; text && i < 7; ++i)
        if (strcasecmp(text, kNames[i]) == 0) {
            kind = static_cast<BoatKind>(i);
            return true;
        }
    return false;
}

bool ParseBoatGunKind(const char* text, BoatGunKind& kind) {
    if (text && strcasecmp(text, "ANTI_GROUND") == 0) {
        kind = ANTI_GROUND;
        return true;
    }
    if (text && strcasecmp(text, "ANTI_AIRCRAFT") == 0) {
        kind = ANTI_AIRCRAFT;
        return true;
    }
    return false;
}

void ReportDefinitionError(const char* what, const TypeInfo& record) {
    IniCheck(false, GetGameText(GameTextId::kDefinitionDataError), what, record.GetName().c_str(),
             record.GetIniPath());
}

BoatGunType::BoatGunType(IniFile& ini) : TypeInfo(ini) {
    Log("Started to load %s in %s", GetName().c_str(), GetIniPath());
    const char* kindText = nullptr;
    if (ini.GetString("type", kindText) && !ParseBoatGunKind(kindText, kind))
        ReportDefinitionError("invalid gun type", *this);
    const char* bullet = nullptr;
    if (ini.GetString("bulletType", bullet))
        AddLink(bulletType, bullet, BulletType::kCategory);
    float first = 0, second = 0;
    if (ini.GetPair("rof", first, second)) {
        rateOfFire.min = SecondsPerRound(first);
        rateOfFire.max = SecondsPerRound(second);
    }
    ini.GetFloat("velocity", muzzleSpeed);
    ini.GetFloat("health", health);
    const char* name = nullptr;
    if (ini.HasEntry("explodeEffect") && ini.GetString("explodeEffect", name))
        AddLink(explodeEffect, name, EffectType::kCategory);
    ini.GetRange("activeTime", activeTime);
    ini.GetRange("inactiveTime", inactiveTime);
    float secondsPerTurn = 0;
    if (ini.GetFloat("turnRate", secondsPerTurn))
        turnRate = secondsPerTurn == 0.0f ? 0.0f : kTwoPi / secondsPerTurn;
    if (kind == ANTI_AIRCRAFT)
        ini.GetFloat("range", range);
    if (ini.HasEntry("fireEffect") && ini.GetString("fireEffect", name))
        AddLink(fireEffect, name, EffectType::kCategory);
}

TypeInfo* BoatGunType::Create(IniFile& ini, TypeDatabase&) {
    return new BoatGunType(ini);
}
