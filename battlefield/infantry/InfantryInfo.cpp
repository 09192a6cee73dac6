// Reading an infantry definition: the shared trooper table, the values of its kind, its strip lists and
// links.
#include "battlefield/infantry/InfantryInfo.h"

#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/infantry/InfantryAnimInfo.h"
#include "battlefield/mission/PlayerLink.h"
#include "engine/core/FatalError.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/math/MathUtil.h"

#include <strings.h>

InfantryInfo::InfantryInfo(IniFile& ini) : TypeInfo(ini) {
    Log("Started Loading Infantry Info");
    const char* name = GetName().c_str();
    const char* path = ini.GetPath();
    if (!ini.GetInt("animInfo", animInfo))
        animInfo = -1;
    else if (animInfo < 0 || animInfo > 2)
        IniCheck(false, "animInfo must be 0, 1, or 2, see %s : %s", name, path);
    if (animInfo >= 0 && animInfo <= 2 && !g_troopAnimInfo[animInfo])
        g_troopAnimInfo[animInfo] = new InfantryAnimInfo(kTroopAnimFiles[animInfo]);

    const char* typeName = "";
    if (ini.GetString("type", typeName)) {
        if (strcasecmp(typeName, "GUN_GUY") == 0)
            kind = GUN_GUY;
        else if (strcasecmp(typeName, "MORTAR_GUY") == 0)
            kind = MORTAR_GUY;
        else
            IniCheck(false, GetGameText(GameTextId::kInvalidSoldierType), name, path);
    }
    if (ini.HasEntry("unitValue"))
        ini.GetFloat("unitValue", unitValue);
    std::string groupName;
    if (ini.GetStringCopy("scoringGroup", groupName)) {
        // Without players (tests of the battlefield alone) nobody is credited and nothing is looked up.
        if (PlayerLink* players = GetPlayerLink()) {
            scoringGroup = players->FindScoringGroup(groupName.c_str());
            FatalCondition(scoringGroup != nullptr, "Infantry type %s: couldn't find scoring groups %s", name,
                           groupName.c_str());
        }
    }
    ini.GetFloat("walkSpeed", walkSpeed);
    ini.GetFloat("health", health);
    ini.GetFloat("size", size);
    ini.GetFloat("offsetZ", offsetZ);
    ini.GetRange("range", range);
    if (kind == GUN_GUY)
        ReadGunGuy(ini);
    else if (kind == MORTAR_GUY)
        ReadMortarGuy(ini);
    LinkSound(ini, "screamSoundEffect", screamSoundEffect);
    LinkSound(ini, "softThudSoundEffect", softThudSoundEffect);
    LinkSound(ini, "hardThudSoundEffect", hardThudSoundEffect);
    const char* effect = "";
    if (ini.HasEntry("fireEffect") && ini.GetString("fireEffect", effect))
        AddLink(fireEffect, effect, EffectType::kCategory);
    Log("Finished Loading Infantry Info");
}

InfantryInfo::~InfantryInfo() {
    if (animInfo >= 0 && animInfo <= 2 && g_troopAnimInfo[animInfo]) {
        g_troopAnimInfo[animInfo]->ReleaseTextures();
        delete g_troopAnimInfo[animInfo];
        g_troopAnimInfo[animInfo] = nullptr;
    }
}

TypeInfo* InfantryInfo::Create(IniFile& ini, TypeDatabase&) {
    return new InfantryInfo(ini);
}

InfantryAnimInfo* InfantryInfo::GetAnimInfo() const {
    return animInfo >= 0 && animInfo <= 2 ? g_troopAnimInfo[animInfo] : nullptr;
}

void InfantryInfo::Load() {
    if (InfantryAnimInfo* table = GetAnimInfo())
        table->LoadTextures();
    TypeInfo::Load();
}

void InfantryInfo::Unload() {
    if (InfantryAnimInfo* table = GetAnimInfo())
        table->ReleaseTextures();
    TypeInfo::Unload();
}

void InfantryInfo::ReadStripList(IniFile& ini, const char* key, int state) {
    const char* name = GetName().c_str();
    const char* path = ini.GetPath();
    if (!ini.HasEntry(key)) {
        IniCheck(false, "no strips found for %s, see %s : %s", key, name, path);
        return;
    }
    const bool withThudFrame = ini.IsListValue(key);
    const InfantryAnimInfo* table = GetAnimInfo();
    while (ini.HasEntry(key)) {
        StripChoice choice;
        const char* stripName = "";
        // A list begun in the "number, name" form reads every entry so; one that does not fit is reported
        // by the getter and takes no place in the list (it names no strip to look up).
        const bool read = withThudFrame ? ini.GetIntString(key, choice.thudFrame, stripName)
                                        : ini.GetString(key, stripName);
        if (!read || !stripName)
            continue;
        choice.strip = table ? table->FindStrip(stripName) : -1;
        if (choice.strip < 0) {
            IniCheck(false, "Infantry animation strip not found: %s", stripName);
            IniCheck(false, "failed to find strip for %s, see %s : %s", key, name, path);
        }
        stripLists[state].push_back(choice);
    }
}

void InfantryInfo::ReadGunGuy(IniFile& ini) {
    const char* name = GetName().c_str();
    const char* path = ini.GetPath();
    ini.GetRange("activeTime", activeTime);
    ini.GetRange("inactiveTime", inactiveTime);
    ini.GetRange("timeTillGrenade", timeTillGrenade);
    ReadStripList(ini, "walkingLeft", kSoldierWalkingLeft);
    ReadStripList(ini, "walkingFastLeft", kSoldierWalkingFastLeft);
    ReadStripList(ini, "walkingRight", kSoldierWalkingRight);
    ReadStripList(ini, "walkingFastRight", kSoldierWalkingFastRight);
    ReadStripList(ini, "aiming", kSoldierAiming);
    ReadStripList(ini, "firing", kSoldierFiring);
    ReadStripList(ini, "unaiming", kSoldierUnaiming);
    const size_t aimings = stripLists[kSoldierAiming].size();
    IniCheck(aimings == stripLists[kSoldierFiring].size() && aimings == stripLists[kSoldierUnaiming].size(),
             "for every aiming, there should be a firing and a unaiming animation, see %s : %s", name, path);
    for (size_t i = 0; i < aimings; ++i) {
        int frame = 0;
        ini.GetInt("shotFrame", frame);
        shotFrames.push_back(frame);
        float x = 0, y = 0;
        ini.GetPair("shotOffset", x, y);
        shotOffsetsX.push_back(x);
        shotOffsetsY.push_back(y);
    }
    ReadStripList(ini, "throwingGrenade", kSoldierThrowingGrenade);
    ReadStripList(ini, "dyingFromShot", kSoldierDyingFromShot);
    ReadStripList(ini, "dyingFromShotLeft", kSoldierDyingFromShotLeft);
    ReadStripList(ini, "dyingFromShotRight", kSoldierDyingFromShotRight);
    ReadStripList(ini, "dyingFromExplosion", kSoldierDyingFromExplosion);
    if (!stripLists[kSoldierAiming].empty())
        stripLists[kSoldierIdle].push_back(stripLists[kSoldierAiming][0]);
    LinkBullet(ini, "shotBulletType", shotBulletType);
    LinkBullet(ini, "grenadeBulletType", grenadeBulletType);
    if (ini.GetRange("grenadeSpinRate", grenadeSpinRate)) {
        grenadeSpinRate.min *= kDegreesToRadians;
        grenadeSpinRate.max *= kDegreesToRadians;
    }
    ini.GetRange("grenadeAirTime", grenadeAirTime);
    ini.GetInt("grenadeFrame", grenadeFrame);
    ini.GetPair("grenadeOffset", grenadeOffsetX, grenadeOffsetY);
}

void InfantryInfo::ReadMortarGuy(IniFile& ini) {
    ini.GetRange("timeTillSetup", timeTillSetup);
    ini.GetRange("timeTillFire", timeTillFire);
    ReadStripList(ini, "walkingLeft", kSoldierWalkingLeft);
    ReadStripList(ini, "walkingFastLeft", kSoldierWalkingFastLeft);
    ReadStripList(ini, "walkingRight", kSoldierWalkingRight);
    ReadStripList(ini, "walkingFastRight", kSoldierWalkingFastRight);
    ReadStripList(ini, "settingUpMortar", kSoldierSettingUpMortar);
    ReadStripList(ini, "reloadingAndFiring", kSoldierReloadingAndFiring);
    ReadStripList(ini, "idlingWhileSetup", kSoldierIdlingWhileSetup);
    ReadStripList(ini, "dyingWhileSetupFromShot", kSoldierDyingWhileSetupFromShot);
    ReadStripList(ini, "dyingWhileSetupFromExplosion", kSoldierDyingWhileSetupFromExplosion);
    ReadStripList(ini, "dyingWhileStandingFromShot", kSoldierDyingWhileStandingFromShot);
    ReadStripList(ini, "dyingWhileStandingFromExplosion", kSoldierDyingWhileStandingFromExplosion);
    if (!stripLists[kSoldierWalkingLeft].empty())
        stripLists[kSoldierIdle].push_back(stripLists[kSoldierWalkingLeft][0]);
    LinkBullet(ini, "mortarBulletType", mortarBulletType);
    if (ini.HasEntry("mortarAirTime"))
        ini.GetRange("mortarAirTime", mortarAirTime);
    ini.GetInt("mortarFireFrame", mortarFireFrame);
    ini.GetPair("mortarOffset", mortarOffsetX, mortarOffsetY);
}

void InfantryInfo::LinkBullet(IniFile& ini, const char* key, BulletType*& field) {
    const char* bullet = "";
    if (ini.GetString(key, bullet))
        AddLink(field, bullet, BulletType::kCategory);
}

void InfantryInfo::LinkSound(IniFile& ini, const char* key, SoundEffectType*& field) {
    const char* sound = "";
    if (ini.HasEntry(key) && ini.GetString(key, sound))
        AddLink(field, sound, SoundEffectType::kCategory);
}
