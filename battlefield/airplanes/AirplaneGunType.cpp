// The airplane-gun record: its bullet, rate of fire, muzzle speed and muzzle flash.
#include "battlefield/airplanes/AirplaneGunType.h"

#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectType.h"
#include "engine/core/Log.h"

AirplaneGunType::AirplaneGunType(IniFile& ini) : TypeInfo(ini) {
    Log("Started to load %s in %s", GetName().c_str(), ini.GetPath());
    const char* bulletName = nullptr;
    if (ini.GetString("bulletType", bulletName))
        AddLink(bullet, bulletName, BulletType::kCategory);
    ini.GetRange("rof", interval);
    if (interval.min != 0)
        interval.min = 60.0f / interval.min;
    if (interval.max != 0)
        interval.max = 60.0f / interval.max;
    ini.GetFloat("velocity", velocity);
    if (ini.HasEntry("fireEffect")) {
        const char* effect = nullptr;
        if (ini.GetString("fireEffect", effect))
            AddLink(fireEffect, effect, EffectType::kCategory);
    }
    Log("Finished loading %s in %s", GetName().c_str(), ini.GetPath());
}

TypeInfo* AirplaneGunType::Create(IniFile& ini, TypeDatabase&) {
    return new AirplaneGunType(ini);
}
