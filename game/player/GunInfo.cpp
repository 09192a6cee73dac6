// The player's gun definitions: reading a "Gun" category, its cached node indices, and holding the model
// while the gun is in use.
#include "game/player/GunInfo.h"

#include "battlefield/effects/SoundEffectType.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "game/player/PlayerManager.h"
#include "game/player/TrackedModelInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The optional float of a key: overwrites value only when the key is present.
void ReadOptionalFloat(IniFile& ini, const char* key, float& value) {
    if (ini.HasEntry(key))
        ini.GetFloat(key, value);
}

void ReadCurve(IniFile& ini, const char* axis, MouseCurve& curve) {
    char key[64];
    std::snprintf(key, sizeof key, "mouseMovement%sFactor", axis);
    ini.GetFloat(key, curve.factor);
    curve.factorMax = curve.factor;
    curve.unitsMin = 0;
    curve.unitsMax = 100;
    curve.power = 2;
    std::snprintf(key, sizeof key, "mouseMovement%sFactorMax", axis);
    ReadOptionalFloat(ini, key, curve.factorMax);
    std::snprintf(key, sizeof key, "mouseMovement%sUnitsMin", axis);
    ReadOptionalFloat(ini, key, curve.unitsMin);
    std::snprintf(key, sizeof key, "mouseMovement%sUnitsMax", axis);
    ReadOptionalFloat(ini, key, curve.unitsMax);
    std::snprintf(key, sizeof key, "mouseMovement%sPower", axis);
    ReadOptionalFloat(ini, key, curve.power);
}

// A named value of a node: its name read as a decimal number, or its 32 bits as a float.
const NodeValue* NoteKey(const Model* model, int node, int index) {
    const NodeValue* value = model ? model->GetNodeValue(node, index) : nullptr;
    if (!value)
        FatalError("could not find a note key");
    return value;
}

float NoteKeyBits(const Model* model, int node, int index) {
    uint32_t bits = NoteKey(model, node, index)->value;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

ModelCache* GetModelCache() {
    return g_engine ? g_engine->GetModelCache() : nullptr;
}
} // namespace

TypeInfo* GunInfo::Create(IniFile& ini, TypeDatabase& database) {
    return new GunInfo(ini, database);
}

void RegisterGunKind(TypeDatabase& database) {
    database.RegisterKind(GunInfo::kCategory, GunInfo::Create);
}

GunInfo::GunInfo(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
    Log("Started Loading Gun Info");
    const char* text = nullptr;
    ini.GetString("type", text);
    int parsedKind = ParseGunKind(text);
    if (parsedKind < 0)
        FatalError("invalid gun type, see file %s", ini.GetPath());
    kind = static_cast<GunKind>(parsedKind);

    text = nullptr;
    ini.GetString("ammoType", text);
    ammoType = ParseAmmoKind(text);
    IniCheck(ammoType >= 0, "invalid ammo type, see %s : %s", GetName().c_str(), ini.GetPath());
    ammoType = std::max(ammoType, 0);

    // The HUD shows "Crosshair%d.tga" of the pictures it preloaded, 1-12, and hides any other number.
    ini.GetInt("crosshair", crosshair);

    if (ini.GetString("bulletType", text))
        AddLink(bullet, text, "Bullet");
    float rof = 0;
    ini.GetFloat("rof", rof);
    firePeriod = rof != 0.0f ? 60.0f / rof : 0.0f;

    ReadCurve(ini, "X", mouseX);
    ReadCurve(ini, "Y", mouseY);

    if (kind != ARTILLERY) {
        ini.GetRange("pitch", pitch);
    } else if (ini.HasEntry("pitch")) {
        // The artillery's limits come from its model; a pitch key is read and discarded.
        FloatRange ignored;
        ini.GetRange("pitch", ignored);
    }
    ini.GetVector("gunOffset", gunOffset);
    struct SoundKey {
        const char* key;
        SoundEffectType** field;
    };
    for (const SoundKey& sound :
         {SoundKey{"fireSoundEffect", &fireSound}, SoundKey{"shellSoundEffect", &shellSound},
          SoundKey{"beltSoundEffect", &beltSound}, SoundKey{"outOfAmmoSoundEffect", &outOfAmmoSound}})
        if (ini.HasEntry(sound.key) && ini.GetString(sound.key, text))
            AddLink(*sound.field, text, SoundEffectType::kCategory);

    if (kind != GRENADE)
        ReadModelNodes(ini, database);
    if (kind == MACHINE_GUN) {
        baseNode = database.CacheInt([this] { return LookUpNode("base"); });
        ini.GetBool("alternateBarrels", alternateBarrels);
        if (ini.HasEntry("shellNodeName")) {
            hasShellNode = true;
            std::string shellName, expenderName;
            ini.GetStringCopy("shellNodeName", shellName);
            shellNode = database.CacheInt([this, &shellName] { return LookUpNode(shellName.c_str()); });
            ini.GetStringCopy("shellExpenderNodeName", expenderName);
            shellExpenderNode =
                database.CacheInt([this, &expenderName] { return LookUpNode(expenderName.c_str()); });
            IniCheck(shellNode >= 0, "failed to find shell node %s, see %s : %s", shellName.c_str(),
                     GetName().c_str(), ini.GetPath());
            // An expender naming no node leaves the gun without casings (no node to eject them from).
        }
        ini.GetFloat("maxPitchShake", maxPitchShake);
        ini.GetFloat("shakeVariance", shakeVariance);
    } else if (kind == ARTILLERY) {
        ReadArtilleryValues(ini, database);
    } else if (kind == GRENADE) {
        ReadAimingLight(ini);
    }
    ReleaseModel();
    Log("Finished Loading Gun Info");
}

void GunInfo::ReadModelNodes(IniFile& ini, TypeDatabase& database) {
    const char* text = nullptr;
    if (ini.GetString("modelFile", text))
        std::snprintf(modelFile, sizeof modelFile, "%s", text);
    if (!database.StampFile(modelFile))
        LoadModel();
    ini.GetInt("numBarrels", numBarrels);
    // The record and the player's flash timers hold 11 barrels; a gun fires at least one.
    IniCheck(numBarrels >= 1 && numBarrels <= kMaxBarrels, "numBarrels %d is not in 1-%d, see %s : %s",
             numBarrels, kMaxBarrels, GetName().c_str(), ini.GetPath());
    numBarrels = std::clamp(numBarrels, 1, kMaxBarrels);
    char key[64];
    for (int i = 0; i < numBarrels; ++i) {
        GunBarrel& barrel = barrels[i];
        std::string name;
        std::snprintf(key, sizeof key, "endOfBarrelNodeName%d", i + 1);
        ini.GetStringCopy(key, name);
        barrel.endOfBarrel = database.CacheInt([this, &name] { return LookUpNode(name.c_str()); });
        std::snprintf(key, sizeof key, "flashNodeName%d", i + 1);
        if (ini.HasEntry(key)) {
            ini.GetStringCopy(key, name);
            barrel.flash = database.CacheInt([this, &name] { return LookUpNode(name.c_str()); });
            IniCheck(barrel.flash >= 0, "failed to find muzzle flash node %s, see %s : %s", name.c_str(),
                     GetName().c_str(), ini.GetPath());
        }
        std::snprintf(key, sizeof key, "subFlashNodeName%d", i + 1);
        if (ini.HasEntry(key)) {
            ini.GetStringCopy(key, name);
            barrel.subFlash = database.CacheInt([this, &name] { return LookUpNode(name.c_str()); });
            IniCheck(barrel.subFlash >= 0, "failed to find muzzle subFlash node %s, see %s : %s",
                     name.c_str(), GetName().c_str(), ini.GetPath());
        }
    }
    ReadOptionalFloat(ini, "flashTime", flashTime);
    ini.GetFloat("velocity", velocity);
}

void GunInfo::ReadArtilleryValues(IniFile& ini, TypeDatabase& database) {
    auto pitchLimit = [this](int index) {
        LoadModel();
        return static_cast<float>(std::atof(NoteKey(model, 0, index)->name.c_str()));
    };
    pitch.min = database.CacheFloat([&pitchLimit] { return pitchLimit(0); });
    pitch.max = database.CacheFloat([&pitchLimit] { return pitchLimit(1); });
    std::string recoilName;
    ini.GetStringCopy("recoilNodeName", recoilName);
    recoilNode = database.CacheInt([this, &recoilName] { return LookUpNode(recoilName.c_str()); });
    if (recoilNode == -1)
        FatalError("could not find the recoilNode for an artillery gun");
    recoilStart = database.CacheFloat([this] {
        LoadModel();
        return NoteKeyBits(model, recoilNode, 0);
    });
    recoilEnd = database.CacheFloat([this] {
        LoadModel();
        return NoteKeyBits(model, recoilNode, 1);
    });
}

void GunInfo::ReadAimingLight(IniFile& ini) {
    std::string lightFile;
    ini.GetStringCopy("aimingLightModel", lightFile);
    ModelCache* cache = GetModelCache();
    if (!lightFile.empty() && cache) {
        if (!FileExists(lightFile.c_str()))
            FatalError("failed to load model %s, see file %s", lightFile.c_str(), ini.GetPath());
        m_aimingLightModel = cache->Load(lightFile.c_str());
        auto* light = new TrackedModelInstance(m_aimingLightModel, true, &aimingLight);
        light->SetSpeed(1.0f);
        light->SetLoop(true);
        light->SetActive(false);
        if (g_playerManager)
            g_playerManager->AddChild(light);
    }
    ini.GetRange("aimingRange", aimingRange);
    ini.GetRange("aimingPitch", aimingPitch);
    ini.GetRange("timeInAir", timeInAir);
}

GunInfo::~GunInfo() {
    ReleaseModel();
    DeleteTrackedInstance(aimingLight);
    if (m_aimingLightModel)
        m_aimingLightModel->Release();
}

int GunInfo::LookUpNode(const char* name) {
    LoadModel();
    return model ? model->FindNode(name, -1, true) : -1;
}

void GunInfo::LoadModel() {
    if (kind == GRENADE || model)
        return;
    ModelCache* cache = GetModelCache();
    if (!cache)
        return;
    FatalCondition(FileExists(modelFile), "failed to load model %s, see file %s", modelFile, GetIniPath());
    model = cache->Load(modelFile);
    auto* instance = new TrackedModelInstance(model, true, &modelInstance);
    instance->SetSpeed(0.0f);
    instance->SetLoop(true);
}

void GunInfo::ReleaseModel() {
    if (kind == GRENADE)
        return;
    DeleteTrackedInstance(modelInstance);
    if (model) {
        model->Release();
        model = nullptr;
    }
}

void GunInfo::Load() {
    LoadModel();
    if (model) {
        for (int i = 0; i < numBarrels; ++i) {
            if (barrels[i].flash >= 0)
                model->SetNodeAdditive(barrels[i].flash, true);
            if (barrels[i].subFlash >= 0)
                model->SetNodeAdditive(barrels[i].subFlash, true);
        }
        if (kind == MACHINE_GUN && hasShellNode) {
            FatalCondition(shellNode >= 0 && shellNode < model->GetNodeCount() && shellExpenderNode >= -1 &&
                               shellExpenderNode < model->GetNodeCount(),
                           "delete ExtraData.dat, it is corrupt");
            if (modelInstance)
                modelInstance->ShowNode(shellNode, false);
        }
    }
    TypeInfo::Load();
}

void GunInfo::Unload() {
    ReleaseModel();
    TypeInfo::Unload();
}

int GunInfo::MuzzleNode(int barrel) const {
    if (barrel < 0 || barrel >= numBarrels)
        return 0;
    return barrels[barrel].endOfBarrel >= 0 ? barrels[barrel].endOfBarrel : 0;
}
