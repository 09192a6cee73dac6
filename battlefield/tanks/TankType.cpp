// The tank definition: its keys, the model-derived values through the derived-data cache, its path record,
// and the model and textures it holds while loaded.
#include "battlefield/tanks/TankType.h"

#include "battlefield/bullets/BulletType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathType.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kFullCircle = 2.0f * std::numbers::pi_v<float>;

// The texts of the six zone-node errors: drawable nodes of base, turret, barrel, then their collision
// nodes.
constexpr const char* kMissingNodeTexts[2][kTankZoneCount] = {
    {"could not find base node for tank", "could not find turret node for tank",
     "could not find barrel node for tank"},
    {"could not find base collision node for tank", "could not find turret collision node for tank",
     "could not find barrel collision node for tank"},
};
constexpr const char* kZoneNodeNames[kTankZoneCount] = {"base", "turret", "barrel"};

// An optional link: the field stays null without the key.
template <class T>
void LinkOptional(TankType& tank, IniFile& ini, const char* key, T*& field, const char* kind) {
    if (!ini.HasEntry(key))
        return;
    const char* name = "";
    ini.GetString(key, name);
    tank.AddLink(field, name, kind);
}

} // namespace

std::string CharredTextureName(const std::string& normalName) {
    size_t slash = normalName.find_last_of("\\/");
    size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    size_t cut = normalName.find('_', fileStart);
    if (cut == std::string::npos)
        cut = normalName.find("512", fileStart);
    if (cut == std::string::npos) {
        cut = normalName.find('.', fileStart);
        if (cut == std::string::npos)
            cut = normalName.size();
    }
    return normalName.substr(0, cut) + "_Charred_512.tga";
}

TankType::TankType(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
    SetCategory(kCategory);
    Log("Started to load %s in %s", GetName().c_str(), GetIniPath());
    if (ini.HasEntry("unitValue"))
        ini.GetFloat("unitValue", unitValue);
    const char* groupName = "";
    ini.GetString("scoringGroup", groupName);
    if (PlayerLink* players = GetPlayerLink()) {
        scoringGroup = players->FindScoringGroup(groupName);
        FatalCondition(scoringGroup != nullptr, "Tank type %s: couldn't find scoring groups %s",
                       GetName().c_str(), groupName);
    }
    ini.GetStringCopy("modelFile", modelFile);

    if (!database.StampFile(modelFile.c_str()))
        LoadModel();
    ReadCachedValues(database);
    if (!normalTextureName.empty())
        charredTextureName = CharredTextureName(normalTextureName);

    for (int column = 0; column < 2; ++column)
        for (int zone = 0; zone < kTankZoneCount; ++zone) {
            int node = column == 0 ? zones[zone].node : zones[zone].collisionNode;
            IniCheck(node != -1, GetGameText(GameTextId::kDefinitionDataError),
                     kMissingNodeTexts[column][zone], GetName().c_str(), GetIniPath());
        }

    float health = 0;
    ini.GetFloat("health", health);
    for (TankZoneNodes& zone : zones)
        zone.health = health;

    ini.GetFloat("lifeTime", lifeTime);
    ini.GetFloat("fadeTime", fadeTime);
    ini.GetFloat("speed", speed);
    ini.GetRange("range", range);
    ini.GetFloat("pathSegmentTime", pathSegmentTime);
    ini.GetFloat("pathSegmentVariation", pathSegmentVariation);
    pathSegmentVariation *= kDegreesToRadians;
    ini.GetRange("timeTillPause", timeTillPause);
    ini.GetRange("pauseTime", pauseTime);
    ini.GetFloat("pauseSpeed", pauseSpeed);
    timeBetweenLaunches = 5.0f * pathSegmentTime;
    if (ini.HasEntry("timeBetweenLaunches"))
        ini.GetFloat("timeBetweenLaunches", timeBetweenLaunches);

    PathValues path;
    path.speed = speed;
    path.segmentTime = pathSegmentTime;
    path.turnLimit = pathSegmentVariation;
    path.climbLimit = 0;
    path.minRange = range.min;
    path.maxRange = range.max;
    path.minAltitude = 0;
    path.maxAltitude = 0;
    path.enforceMaxRange = 1;
    AddOwnedPathType(*this, pathType, database, kTankPathText, path);

    LinkOptional(*this, ini, "turretExplodeEffect", turretExplodeEffect, EffectType::kCategory);
    LinkOptional(*this, ini, "baseExplodeEffect", baseExplodeEffect, EffectType::kCategory);
    LinkOptional(*this, ini, "totallyExplodeEffect", totallyExplodeEffect, EffectType::kCategory);
    LinkOptional(*this, ini, "engineSound", engineSound, SoundEffectType::kCategory);
    LinkOptional(*this, ini, "idleSound", idleSound, SoundEffectType::kCategory);
    LinkOptional(*this, ini, "engineDying", engineDying, EffectType::kCategory);
    const char* bulletName = "";
    ini.GetString("bulletType", bulletName);
    AddLink(bulletType, bulletName, BulletType::kCategory);
    float rof = 0;
    ini.GetFloat("rof", rof);
    reloadTime = rof != 0.0f ? 60.0f / rof : 0.0f;
    ini.GetFloat("velocity", velocity);
    float turnSeconds = 0;
    ini.GetFloat("turnRate", turnSeconds);
    // A full turn in no time: the gun is laid at once (see Tank's aiming).
    turnRate = turnSeconds != 0.0f ? kFullCircle / turnSeconds : 0.0f;
    turretArc.Set(0.0f, kFullCircle);
    barrelArc.Set(0.0f, kFullCircle);
    LinkOptional(*this, ini, "fireEffect", fireEffect, EffectType::kCategory);

    UnloadModel();
    Log("Finished loading %s in %s", GetName().c_str(), GetIniPath());
}

TankType::~TankType() {
    UnloadModel();
}

TypeInfo* TankType::Create(IniFile& ini, TypeDatabase& database) {
    return new TankType(ini, database);
}

void TankType::ReadCachedValues(TypeDatabase& database) {
    auto loaded = [this]() -> Model& {
        LoadModel();
        return *model;
    };
    normalTextureName = database.CacheName([&] {
        Model& m = loaded();
        for (int i = 0; i < m.GetNodeCount(); ++i) {
            const MeshNode* node = m.GetNode(i);
            if (node && node->valid && node->material && node->material->hasTexturePath &&
                node->material->texturePath.find("512") != std::string::npos)
                return node->material->texturePath;
        }
        return std::string();
    });

    // The box in the stored order min x, y, z, max x, y, z.
    float box[6] = {};
    auto bound = [&](int which) {
        return static_cast<float>(database.CacheBound([&] {
            float b[6];
            loaded().GetBounds(b[0], b[3], b[1], b[4], b[2], b[5]);
            return b[which];
        }));
    };
    for (int i = 0; i < 6; ++i)
        box[i] = bound(i);
    boundsMin = {box[0], box[1], box[2]};
    boundsMax = {box[3], box[4], box[5]};

    for (int zone = 0; zone < kTankZoneCount; ++zone)
        zones[zone].node =
            database.CacheInt([&] { return loaded().FindNode(kZoneNodeNames[zone], -1, false); });
    for (int zone = 0; zone < kTankZoneCount; ++zone)
        zones[zone].collisionNode = database.CacheInt([&] {
            int parent = zones[zone].node;
            return parent < 0 ? -1 : loaded().FindNode("*", parent, false);
        });
    const int nodeCount = database.CacheInt([&] { return loaded().GetNodeCount(); });

    // The muzzles: the first two nodes of the barrel's subtree that are neither drawn nor collision
    // geometry.
    const int barrel = zones[kTankZoneBarrel].node;
    if (barrel < 0)
        return;
    int muzzles = 0;
    for (int i = barrel + 1; i < nodeCount && muzzles < kMaxMuzzles; ++i) {
        int parent = database.CacheInt([&] { return loaded().GetNodeParent(i); });
        if (parent < barrel)
            break;
        if (database.CacheInt([&] { return loaded().IsNodeDrawable(i) ? 1 : 0; }) != 0)
            continue;
        if (database.CacheInt([&] { return loaded().IsCollisionNode(i) ? 1 : 0; }) != 0)
            continue;
        muzzleNodes[muzzles++] = i;
    }
}

void TankType::LoadModel() {
    if (model)
        return;
    ModelCache* models = g_engine ? g_engine->GetModelCache() : nullptr;
    model = models ? models->Load(modelFile.c_str()) : nullptr;
    FatalCondition(model != nullptr, "failed to load model %s, see file %s", modelFile.c_str(), GetIniPath());
    TextureManager* textures = g_engine ? g_engine->GetTextureManager() : nullptr;
    if (!normalTextureName.empty()) {
        normalTexture = textures ? textures->LoadTexture(normalTextureName.c_str(), false) : nullptr;
        FatalCondition(normalTexture != nullptr, "failed to find texture %s, see file %s",
                       normalTextureName.c_str(), GetIniPath());
    }
    if (!charredTextureName.empty()) {
        charredTexture = textures ? textures->LoadTexture(charredTextureName.c_str(), false) : nullptr;
        FatalCondition(charredTexture != nullptr, "failed to load texture %s, see file %s",
                       charredTextureName.c_str(), GetIniPath());
    }
}

void TankType::UnloadModel() {
    if (!model)
        return;
    if (normalTexture)
        normalTexture->Release();
    if (charredTexture)
        charredTexture->Release();
    normalTexture = nullptr;
    charredTexture = nullptr;
    model->Release();
    model = nullptr;
}

void TankType::Load() {
    LoadModel();
    TypeInfo::Load();
}

void TankType::Unload() {
    UnloadModel();
    TypeInfo::Unload();
}

void RegisterTankKind(TypeDatabase& database) {
    database.RegisterKind(TankType::kCategory, TankType::Create);
}
