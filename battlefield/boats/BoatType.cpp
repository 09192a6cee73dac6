// The boat record: its keys, the model data through the derived-data cache, the path record and the gun
// mounts, and the model while the record is loaded.
#include "battlefield/boats/BoatType.h"

#include "battlefield/boats/BoatGunType.h"
#include "battlefield/effects/BubblySoundEffectType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathType.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr float kTypeTwoPi = 6.28318531f;
// A stored node count above this cannot come from a model the reader accepts.
constexpr int32_t kMaxCachedNodes = kMaxModelNodes;
// Sink animations follow the model's own animation 0.
constexpr int32_t kMaxCachedAnimation = 64;

// A value above 1 is a percentage.
float Fraction(float value) {
    return value > 1.0f ? value * 0.01f : value;
}

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The next run of digits, '-' and '.' from p on; false when the text has none left.
bool NextNumber(const char*& p, std::string& token) {
    while (*p && !IsNumberChar(*p))
        ++p;
    if (!*p)
        return false;
    const char* start = p;
    while (*p && IsNumberChar(*p))
        ++p;
    token.assign(start, p);
    return true;
}

bool StartsWith(const std::string& name, const char* prefix) {
    return strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0;
}

void CopyPath(char (&out)[260], const char* path) {
    std::snprintf(out, sizeof out, "%s", path ? path : "");
}

// Puts node into the numbered list (number from 1), growing it as needed; gaps stay -1.
void PutNumbered(std::vector<int>& list, int number, int node) {
    if (static_cast<int>(list.size()) < number)
        list.resize(static_cast<size_t>(number), -1);
    list[static_cast<size_t>(number - 1)] = node;
}

} // namespace

BoatType::BoatType(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
    Log("Started to load %s in %s", GetName().c_str(), GetIniPath());
    const char* text = nullptr;
    if (ini.GetString("type", text) && !ParseBoatKind(text, kind)) {
        ReportDefinitionError("invalid boat type", *this);
        // No kind's keys are asked for: the kind keys report the type instead.
        kind = kNoBoatKind;
    }
    if (ini.HasEntry("unitValue"))
        ini.GetFloat("unitValue", unitValue);
    if (ini.GetString("scoringGroup", text)) {
        // Without the players' link (a run without players) no group is looked up.
        if (PlayerLink* players = GetPlayerLink()) {
            scoringGroup = players->FindScoringGroup(text);
            FatalCondition(scoringGroup != nullptr, "Boat type %s: couldn't find scoring groups %s",
                           GetName().c_str(), text);
        }
    }
    if (ini.GetString("modelFile", text))
        CopyPath(modelFile, text);

    DeriveModelData(ini, database);

    if (ini.HasEntry("animSinkRate"))
        ini.GetRange("animSinkRate", sinkRate);
    if (ini.HasEntry("timeBeforeStopToStartSinking"))
        ini.GetFloat("timeBeforeStopToStartSinking", timeBeforeStopToStartSinking);
    ini.GetFloat("health", health);
    if (ini.HasEntry("startHealthPercent") && ini.GetFloat("startHealthPercent", startHealthFraction))
        startHealthFraction = Fraction(startHealthFraction);
    if (ini.HasEntry("specialDeathHealthPercent") &&
        ini.GetFloat("specialDeathHealthPercent", specialDeathHealthFraction))
        specialDeathHealthFraction = Fraction(specialDeathHealthFraction);
    if (ini.HasEntry("lifeTime"))
        ini.GetFloat("lifeTime", lifeTime);
    if (ini.HasEntry("fadeTime"))
        ini.GetFloat("fadeTime", fadeTime);
    ini.GetFloat("speed", speed);
    if (ini.HasEntry("startDist"))
        ini.GetFloat("startDist", startDistance);
    ini.GetPair("range", rangeMin, rangeMax);
    ini.GetFloat("pathSegmentTime", pathSegmentTime);
    if (ini.GetFloat("pathSegmentVariation", pathSegmentVariation))
        pathSegmentVariation *= kDegreesToRadians;
    ini.GetFloat("rollFactor", rollFactor);
    if (ini.GetFloat("maxPitch", maxPitch))
        maxPitch *= kDegreesToRadians;
    if (ini.HasEntry("slowDownRange")) {
        slowDown = true;
        ini.GetFloat("slowDownRange", slowDownRange);
        ini.GetFloat("slowDownSpeed", slowDownSpeed);
    }
    if (ini.HasEntry("sailHome"))
        ini.GetBool("sailHome", sailHome);
    if (ini.HasEntry("bubblySoundEffect") && ini.GetString("bubblySoundEffect", text))
        AddLink(bubblySound, text, BubblySoundEffectType::kCategory);
    if (ini.HasEntry("smallBurnEffect") && ini.GetString("smallBurnEffect", text)) {
        AddLink(smallBurnEffect, text, EffectType::kCategory);
        if (ini.GetFloat("beginBurnHealthPercent", beginBurnHealthFraction))
            beginBurnHealthFraction = Fraction(beginBurnHealthFraction);
        ini.GetRange("beginBurnFrequency", beginBurnFrequency);
        ini.GetRange("endBurnFrequency", endBurnFrequency);
    }
    if (ini.HasEntry("bigBurnEffect") && ini.GetString("bigBurnEffect", text)) {
        AddLink(bigBurnEffect, text, EffectType::kCategory);
        ini.GetRange("bigBurnFrequency", bigBurnFrequency);
    }
    if (ini.HasEntry("engineSound") && ini.GetString("engineSound", text))
        AddLink(engineSound, text, SoundEffectType::kCategory);
    if (ini.HasEntry("engineDying") && ini.GetString("engineDying", text))
        AddLink(engineDying, text, EffectType::kCategory);

    ReadKindKeys(ini);
    if (kind == LCT)
        DeriveTankNodes(database);
    if (kind == CARRIER)
        DeriveLaunchNodes(database);
    DeriveGunMounts(database);

    speedThresholdForGuns = speed * 0.5f;
    if (ini.HasEntry("speedThresholdForGuns"))
        ini.GetFloat("speedThresholdForGuns", speedThresholdForGuns);

    PathValues values;
    values.speed = speed;
    values.segmentTime = pathSegmentTime;
    values.turnLimit = pathSegmentVariation;
    values.climbLimit = 0;
    values.minRange = rangeMin;
    values.maxRange = rangeMax;
    values.enforceMaxRange =
        (kind == PATROL_BOAT || kind == U_BOAT || kind == HIGGINS || kind == LCT) ? 1 : 0;
    AddOwnedPathType(*this, pathType, database, kAirplaneBoatPathText, values);

    delete m_cacheModel;
    m_cacheModel = nullptr;
    Log("Finished loading %s in %s", GetName().c_str(), GetIniPath());
}

TypeInfo* BoatType::Create(IniFile& ini, TypeDatabase& database) {
    return new BoatType(ini, database);
}

BoatType::~BoatType() {
    delete m_cacheModel;
    UnloadModel();
}

Model& BoatType::ModelForCache() {
    if (!m_cacheModel) {
        // Only nodes and animations are wanted here: no textures.
        const bool textures = g_loadModelTextures;
        g_loadModelTextures = false;
        m_cacheModel = new Model;
        m_cacheModel->SetPath(modelFile);
        const bool read = m_cacheModel->ReadFile(modelFile);
        g_loadModelTextures = textures;
        FatalCondition(read, "failed to load model %s, see file %s", modelFile, GetIniPath());
    }
    return *m_cacheModel;
}

void BoatType::DeriveModelData(IniFile& ini, TypeDatabase& database) {
    // 1. The model's stamp.
    database.StampFile(modelFile);

    // 2. The box, turned half a circle about Z.
    float bounds[6] = {0, 0, 0, 0, 0, 0}; // min x, max x, min y, max y, min z, max z
    bool haveBounds = false;
    auto bound = [&](int which) {
        if (!haveBounds) {
            ModelForCache().GetBounds(bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]);
            haveBounds = true;
        }
        return bounds[which];
    };
    boxMin[0] = static_cast<float>(database.CacheBound([&] { return -bound(1); }));
    boxMin[1] = static_cast<float>(database.CacheBound([&] { return -bound(3); }));
    boxMin[2] = static_cast<float>(database.CacheBound([&] { return bound(4); }));
    boxMax[0] = static_cast<float>(database.CacheBound([&] { return -bound(0); }));
    boxMax[1] = static_cast<float>(database.CacheBound([&] { return -bound(2); }));
    boxMax[2] = static_cast<float>(database.CacheBound([&] { return bound(5); }));

    // 3. Which nodes are drawn: the fire nodes.
    auto acceptCount = [](int32_t n) { return n >= 0 && n <= kMaxCachedNodes; };
    m_cachedNodeCount = database.CacheInt([&] { return ModelForCache().GetNodeCount(); }, acceptCount);
    auto acceptFlag = [](int32_t flag) { return flag == 0 || flag == 1; };
    for (int i = 0; i < m_cachedNodeCount; ++i)
        if (database.CacheInt([&] { return ModelForCache().IsNodeDrawable(i) ? 1 : 0; }, acceptFlag))
            fireNodes.push_back(i);
    IniCheck(!fireNodes.empty(), "there are not enough nodes where fires can start on a boat, see %s : %s",
             GetName().c_str(), GetIniPath());

    // 4. and 5. The hull and its collision nodes.
    auto acceptNode = [this](int32_t node) { return node >= -1 && node < m_cachedNodeCount; };
    auto find = [&](const char* name) {
        return database.CacheInt([&] { return ModelForCache().FindNode(name, -1, false); }, acceptNode);
    };
    hullNode = find("hull");
    hullCollisionNode = find("*hull");
    if (hullCollisionNode < 0) {
        hullCollisionNode = find("*bow");
        sternCollisionNode = find("*stern");
        if (sternCollisionNode < 0)
            ReportDefinitionError("stern collision object not found", *this);
        if (hullCollisionNode < 0)
            ReportDefinitionError("stern collision object not found", *this);
    }

    // 6. The sink animations.
    ReadSinkAnimationKeys(ini, database);
}

void BoatType::ReadSinkAnimationKeys(IniFile& ini, TypeDatabase& database) {
    // Each file read is the model's next animation; a value computed after some were taken from the cache
    // first reads the earlier files, so that its index is the one a full computation gives.
    int readIntoCacheModel = 0;
    auto acceptAnimation = [](int32_t index) {
        return index == -1 || (index >= 1 && index <= kMaxCachedAnimation);
    };
    auto take = [&](const char* key, std::initializer_list<int> slots) {
        const char* file = nullptr;
        if (!ini.GetString(key, file))
            return;
        sinkAnimationFiles.emplace_back(file);
        const size_t position = sinkAnimationFiles.size() - 1;
        int index = database.CacheInt(
            [&] {
                Model& reader = ModelForCache();
                int result = -1;
                while (static_cast<size_t>(readIntoCacheModel) <= position) {
                    const bool read =
                        reader.ReadFile(sinkAnimationFiles[static_cast<size_t>(readIntoCacheModel)].c_str());
                    result = read ? reader.GetAnimationCount() - 1 : -1;
                    ++readIntoCacheModel;
                }
                return result;
            },
            acceptAnimation);
        if (index < 0)
            ReportDefinitionError("failed to load an animation", *this);
        for (int slot : slots) {
            sinkAnimations[slot] = index;
            m_sinkFile[slot] = static_cast<int>(position);
        }
    };
    if (!HasStern()) {
        if (ini.HasEntry("animSink")) {
            take("animSink", {kSinkHullLeft, kSinkHullRight});
        } else {
            take("animSinkL", {kSinkHullLeft});
            take("animSinkR", {kSinkHullRight});
        }
    } else {
        if (ini.HasEntry("animSinkBow")) {
            take("animSinkBow", {kSinkHullLeft, kSinkHullRight});
        } else {
            take("animSinkBowL", {kSinkHullLeft});
            take("animSinkBowR", {kSinkHullRight});
        }
        if (ini.HasEntry("animSinkStern")) {
            take("animSinkStern", {kSinkSternLeft, kSinkSternRight});
        } else {
            take("animSinkSternL", {kSinkSternLeft});
            take("animSinkSternR", {kSinkSternRight});
        }
    }
    if (ini.HasEntry("animSinkShore"))
        take("animSinkShore", {kSinkShore});
}

void BoatType::ReadKindKeys(IniFile& ini) {
    switch (kind) {
    case PATROL_BOAT:
        ini.GetPair("timeTillPause", timeTillPause[0], timeTillPause[1]);
        ini.GetPair("pauseTime", pauseTime[0], pauseTime[1]);
        ini.GetFloat("pauseSpeed", pauseSpeed);
        ini.GetPair("timeTillUTurn", timeTillUTurn[0], timeTillUTurn[1]);
        break;
    case U_BOAT:
        ini.GetPair("timeTillPause", timeTillPause[0], timeTillPause[1]);
        ini.GetPair("pauseTime", pauseTime[0], pauseTime[1]);
        ini.GetFloat("pauseSpeed", pauseSpeed);
        ini.GetFloat("depth", depth);
        ini.GetRange("timeTillSailHome", timeTillSailHome);
        break;
    case HIGGINS:
        if (ini.HasEntry("numTroops"))
            ini.GetInt("numTroops", numTroops);
        if (ini.HasEntry("percentGunGuys") && ini.GetRange("percentGunGuys", gunGuyFraction)) {
            gunGuyFraction.min = Fraction(gunGuyFraction.min);
            gunGuyFraction.max = Fraction(gunGuyFraction.max);
        }
        ini.GetFloat("driftSpeed", driftSpeed);
        ini.GetPair("landRange", landRange[0], landRange[1]);
        break;
    case LCT:
        ini.GetFloat("driftSpeed", driftSpeed);
        ini.GetPair("landRange", landRange[0], landRange[1]);
        break;
    case BATTLESHIP:
    case CARGO_BOAT:
        break;
    case CARRIER:
        ini.GetRange("activeRange", activeRange);
        ini.GetFloat("deckLength", deckLength);
        ini.GetFloat("planeElevatorDepth", planeElevatorDepth);
        ini.GetFloat("planeElevatorTime", planeElevatorTime);
        ini.GetFloat("timeBetweenLaunches", timeBetweenLaunches);
        break;
    default:
        IniCheck(false, "invalid boat type, see file %s", GetIniPath());
        break;
    }
}

void BoatType::DeriveTankNodes(TypeDatabase& database) {
    auto acceptCount = [this](int32_t n) { return n == m_cachedNodeCount; };
    const int count = database.CacheInt([&] { return ModelForCache().GetNodeCount(); }, acceptCount);
    for (int i = 0; i < count; ++i) {
        const std::string name = database.CacheName([&] {
            const char* n = ModelForCache().GetNodeName(i);
            return std::string(n ? n : "");
        });
        if (StartsWith(name, "tank exit")) {
            tankExitNode = i;
        } else if (StartsWith(name, "tank")) {
            const char* p = name.c_str() + 4;
            std::string token;
            if (!NextNumber(p, token)) {
                ReportDefinitionError("tank node not numbered", *this);
                continue;
            }
            const int number = std::atoi(token.c_str());
            if (number < 1) {
                ReportDefinitionError("invalid tank number", *this);
                continue;
            }
            PutNumbered(tankSlotNodes, number, i);
        }
    }
    if (tankExitNode < 0)
        ReportDefinitionError("tank exit node not found", *this);
    // The craft carries four tanks, tank i on slot i: every slot up to the last, and at least four.
    bool complete = tankSlotNodes.size() >= 4;
    for (int node : tankSlotNodes)
        complete = complete && node >= 0;
    if (!complete)
        ReportDefinitionError("tank slots must be numbered 1 to 4 without a gap", *this);
}

void BoatType::DeriveLaunchNodes(TypeDatabase& database) {
    auto acceptCount = [this](int32_t n) { return n == m_cachedNodeCount; };
    const int count = database.CacheInt([&] { return ModelForCache().GetNodeCount(); }, acceptCount);
    for (int i = 0; i < count; ++i) {
        const std::string name = database.CacheName([&] {
            const char* n = ModelForCache().GetNodeName(i);
            return std::string(n ? n : "");
        });
        if (!StartsWith(name, "launch"))
            continue;
        const char* p = name.c_str() + 6;
        std::string token;
        if (!NextNumber(p, token)) {
            ReportDefinitionError("launch node not numbered", *this);
            continue;
        }
        const int number = std::atoi(token.c_str());
        if (number >= 1)
            PutNumbered(launchNodes, number, i);
    }
    bool complete = true;
    for (int node : launchNodes)
        complete = complete && node >= 0;
    if (!complete)
        ReportDefinitionError("launch nodes must be numbered from 1 without a gap", *this);
}

void BoatType::DeriveGunMounts(TypeDatabase& database) {
    auto acceptCount = [this](int32_t n) { return n == m_cachedNodeCount; };
    auto acceptNode = [this](int32_t node) { return node >= -1 && node < m_cachedNodeCount; };
    auto acceptFlag = [](int32_t flag) { return flag == 0 || flag == 1; };
    const int count = database.CacheInt([&] { return ModelForCache().GetNodeCount(); }, acceptCount);
    for (int gun = 0; gun < count; ++gun) {
        const bool validBefore = database.CacheValid();
        const std::string name = database.CacheName([&] {
            const char* n = ModelForCache().GetNodeName(gun);
            return std::string(n ? n : "");
        });
        const bool fromCache = validBefore && database.CacheValid();
        if (!StartsWith(name, "gun"))
            continue;

        // 1. "gun<id> <min> <max>".
        const char* p = name.c_str() + 3;
        std::string id, low, high;
        const bool haveId = NextNumber(p, id);
        const bool haveLow = haveId && NextNumber(p, low);
        const bool haveHigh = haveLow && NextNumber(p, high);
        if (!haveHigh) {
            if (fromCache)
                IniCheck(false, "ExtraData.dat is corrupted, please delete it");
            else if (!haveId)
                IniCheck(false, "could not find a gun id number for a gun in model file %s", modelFile);
            else if (!haveLow)
                IniCheck(false, "could not find min angle for a gun in model file %s", modelFile);
            else
                IniCheck(false, "could not find max angle for a gun in model file %s", modelFile);
            continue;
        }
        auto* mount = new BoatGunMount;
        gunMounts.Add(mount);
        mount->gunNode = gun;
        char gunName[64];
        std::snprintf(gunName, sizeof gunName, "Boat Gun %d", std::atoi(id.c_str()));
        AddLink(mount->gunType, gunName, BoatGunType::kCategory);
        mount->allowedYaw.Set(static_cast<float>(std::atof(low.c_str())) * kDegreesToRadians,
                              static_cast<float>(std::atof(high.c_str())) * kDegreesToRadians);
        mount->pitchArc.Set(0.0f, kTypeTwoPi);

        // 2. The barrel: the first drawn node of the subtree.
        int n = database.CacheInt([&] { return ModelForCache().GetNodeCount(); }, acceptCount);
        for (int j = gun + 1; j < n; ++j) {
            const int parent =
                database.CacheInt([&] { return ModelForCache().GetNodeParent(j); }, acceptNode);
            if (parent < gun)
                break;
            if (database.CacheInt([&] { return ModelForCache().IsNodeDrawable(j) ? 1 : 0; }, acceptFlag)) {
                mount->barrelNode = j;
                break;
            }
        }
        // 3. The muzzles: the subtree's nodes neither drawn nor collision geometry.
        n = database.CacheInt([&] { return ModelForCache().GetNodeCount(); }, acceptCount);
        for (int j = gun + 1; j < n; ++j) {
            const int parent =
                database.CacheInt([&] { return ModelForCache().GetNodeParent(j); }, acceptNode);
            if (parent < gun)
                break;
            if (database.CacheInt([&] { return ModelForCache().IsNodeDrawable(j) ? 1 : 0; }, acceptFlag))
                continue;
            if (!database.CacheInt([&] { return ModelForCache().IsCollisionNode(j) ? 1 : 0; }, acceptFlag))
                mount->muzzleNodes.push_back(j);
        }
        // 4. The gun's collision node.
        const bool collisionFromCache = database.CacheValid();
        mount->collisionNode =
            database.CacheInt([&] { return ModelForCache().FindNode("*", gun, true); }, acceptNode);
        if (mount->collisionNode < 0) {
            if (collisionFromCache && database.CacheValid())
                IniCheck(false, "please delete ExtraData.dat, it is corrupted");
            else
                ReportDefinitionError("collision object not found for a gun", *this);
        }
    }
}

void BoatType::LoadModel() {
    if (model)
        return;
    if (g_engine && g_engine->GetModelCache()) {
        model = g_engine->GetModelCache()->Load(modelFile);
    } else {
        model = new Model;
        model->SetPath(modelFile);
        model->Load();
    }
    FatalCondition(model != nullptr, "failed to load model %s, see file %s", modelFile, GetIniPath());
    // A model of this record alone takes every file in list order, so the indices are the stored ones. A
    // model shared with another record may hold animations already: that record's files, which this
    // record's boats must not play, and perhaps this record's own from an earlier load.
    const bool fresh = model->GetAnimationCount() <= 1;
    std::vector<int> loaded;
    for (const std::string& file : sinkAnimationFiles) {
        int index = fresh ? -1 : model->FindAnimation(file.c_str());
        if (index < 1)
            index = model->LoadAnimation(file.c_str());
        loaded.push_back(index);
    }
    for (int slot = 0; slot < 5; ++slot) {
        const int file = m_sinkFile[slot];
        const bool known = sinkAnimations[slot] >= 1 && file >= 0 && file < static_cast<int>(loaded.size());
        m_loadedSinkAnimations[slot] = known ? loaded[static_cast<size_t>(file)] : sinkAnimations[slot];
    }
}

int BoatType::SinkAnimation(int slot) const {
    if (slot < 0 || slot >= 5)
        return -1;
    return model ? m_loadedSinkAnimations[slot] : sinkAnimations[slot];
}

void BoatType::UnloadModel() {
    if (model) {
        model->Release();
        model = nullptr;
    }
}

void BoatType::Load() {
    LoadModel();
    TypeInfo::Load();
}

void BoatType::Unload() {
    UnloadModel();
    TypeInfo::Unload();
}

void RegisterBoatKinds(TypeDatabase& database) {
    database.RegisterKind(BoatGunType::kCategory, BoatGunType::Create);
    database.RegisterKind(BoatType::kCategory, BoatType::Create);
}
