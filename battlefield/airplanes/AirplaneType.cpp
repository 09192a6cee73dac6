// The airplane record: the keys of every kind and of its own, the model-derived values through the
// derived-data cache, and its path record.
#include "battlefield/airplanes/AirplaneType.h"

#include "battlefield/airplanes/AirplaneGunType.h"
#include "battlefield/bullets/BulletType.h"
#include "battlefield/bullets/ImpactsType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "battlefield/mission/PlayerLink.h"
#include "battlefield/paths/PathType.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/MathUtil.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const char* const AirplaneType::kSectionKeys[kAirplaneSectionCount] = {"fuselage", "rightWing", "leftWing",
                                                                       "nose", "tail"};
const float AirplaneType::kHealthShares[kAirplaneSectionCount] = {0.35f, 0.1f, 0.1f, 0.25f, 0.2f};

namespace {

const char* const kKindKeywords[kAirplaneKindCount] = {"FIGHTER",     "TRANSPORT", "BOMBER",
                                                       "DIVE_BOMBER", "KAMIKAZE",  "V1"};

// The number of a gun or bay node's name: read from its first digit, '-' or '.' on; false when it has
// none of them.
bool NodeNumber(const std::string& name, int& number) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
            number = std::atoi(name.c_str() + i);
            return true;
        }
    }
    number = 0;
    return false;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

} // namespace

const char* AirplaneKindKeyword(int kind) {
    return kind >= 0 && kind < kAirplaneKindCount ? kKindKeywords[kind] : nullptr;
}

AirplaneKind AirplaneKindFromKeyword(const char* keyword) {
    if (!keyword)
        return kAirplaneNoKind;
    for (int k = 0; k < kAirplaneKindCount; ++k)
        if (std::strcmp(keyword, kKindKeywords[k]) == 0)
            return static_cast<AirplaneKind>(k);
    return kAirplaneNoKind;
}

AirplaneType::AirplaneType(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
    const char* iniPath = ini.GetPath();
    const char* name = GetName().c_str();
    Log("Started to load %s in %s", name, iniPath);

    const char* kindText = nullptr;
    if (ini.GetString("type", kindText)) {
        kind = AirplaneKindFromKeyword(kindText);
        IniCheck(kind != kAirplaneNoKind, "invalid airplane type %s, see %s : %s", kindText, name, iniPath);
    }

    if (ini.HasEntry("unitValue"))
        ini.GetFloat("unitValue", unitValue);
    const char* groupName = nullptr;
    if (ini.GetString("scoringGroup", groupName)) {
        // Without a player link (a program that has no players) nothing is scored and nothing looked up.
        if (PlayerLink* players = GetPlayerLink()) {
            scoringGroup = players->FindScoringGroup(groupName);
            FatalCondition(scoringGroup != nullptr, "Airplane type %s: couldn't find scoring groups %s", name,
                           groupName);
        }
    }

    if (ini.HasEntry("goodGuy"))
        ini.GetBool("goodGuy", goodGuy);
    const char* file = nullptr;
    if (ini.GetString("modelFile", file))
        std::snprintf(modelFile, sizeof modelFile, "%s", file);

    if (!database.StampFile(modelFile)) {
        LoadModel();
        m_modelLoadedWhileBuilding = model != nullptr;
    }

    // Bounds: the model's box as whole numbers, in the order min x, min y, min z, max x, max y, max z.
    float box[6] = {};
    bool boxComputed = false;
    auto bound = [&](int index) {
        return static_cast<float>(database.CacheBound([&] {
            if (!boxComputed) {
                if (Model* m = NeedModel())
                    m->GetBounds(box[0], box[3], box[1], box[4], box[2], box[5]);
                boxComputed = true;
            }
            return box[index];
        }));
    };
    boundsMin[0] = bound(0);
    boundsMin[1] = bound(1);
    boundsMin[2] = bound(2);
    boundsMax[0] = bound(3);
    boundsMax[1] = bound(4);
    boundsMax[2] = bound(5);

    // Thrust nodes. Every count, node index and flag read back from the cache is held to what a model can
    // give: one outside it turns the cache invalid there and the rest of the record is computed anew.
    const int nodeCount = database.CacheInt(
        [&] {
            Model* m = NeedModel();
            return m ? m->GetNodeCount() : 0;
        },
        [](int32_t n) { return n >= 0 && n <= kMaxModelNodes; });
    m_nodeCount = nodeCount;
    for (int n = 0; n < nodeCount; ++n) {
        const int isThrust = CacheFlag(database, [&] {
            Model* m = NeedModel();
            const char* nodeName = m ? m->GetNodeName(n) : nullptr;
            return nodeName && strcasecmp(nodeName, "thrust") == 0;
        });
        if (isThrust)
            thrustNodes.push_back(n);
    }

    ReadSections(ini, database);

    float health = 0;
    ini.GetFloat("health", health);
    if (goodGuy) {
        startHealth[kSectionFuselage] = health;
    } else {
        for (int s = 0; s < kAirplaneSectionCount; ++s)
            startHealth[s] = health * kHealthShares[s];
    }

    if (kind == FIGHTER || kind == BOMBER || kind == DIVE_BOMBER) {
        formationScale = 500;
        formationHorzVar = 100;
        formationVertVar = 100;
        formationBreakDist = 5000;
        if (ini.HasEntry("formationScale"))
            ini.GetFloat("formationScale", formationScale);
        if (ini.HasEntry("formationHorzVar"))
            ini.GetFloat("formationHorzVar", formationHorzVar);
        if (ini.HasEntry("formationVertVar"))
            ini.GetFloat("formationVertVar", formationVertVar);
        if (ini.HasEntry("formationBreakDist"))
            ini.GetFloat("formationBreakDist", formationBreakDist);
    }

    if (ini.HasEntry("speed")) {
        float all = 0;
        ini.GetFloat("speed", all);
        speed[0] = speed[1] = speed[2] = all;
    }
    if (ini.HasEntry("speedR"))
        ini.GetFloat("speedR", speed[0]);
    if (ini.HasEntry("speedS"))
        ini.GetFloat("speedS", speed[1]);
    if (ini.HasEntry("speedV"))
        ini.GetFloat("speedV", speed[2]);

    if (ini.HasEntry("startDist"))
        ini.GetFloat("startDist", startDistance);
    ini.GetMinMax("altitude", altitudeMin, altitudeMax);
    ini.GetMinMax("range", rangeMin, rangeMax);
    if (kind == BOMBER) {
        rangeMin = 0;
        rangeMax = 1000000;
    }

    if (kind == FIGHTER || kind == DIVE_BOMBER || kind == KAMIKAZE) {
        ini.GetRange("diveAltitude", diveAltitude);
        ini.GetRange("diveRange", diveRange);
        ini.GetFloat("diveCloseRange", diveCloseRange);
        float degrees = 0;
        if (ini.GetFloat("diveYawRange", degrees))
            diveYawRange = degrees * kDegreesToRadians;
    } else if (kind == V1) {
        ini.GetRange("diveRange", diveRange);
    }

    ini.GetFloat("pathSegmentTime", pathSegmentTime);
    float degrees = 0;
    if (ini.GetFloat("horizontalVariation", degrees))
        horizontalVariation = degrees * kDegreesToRadians;
    degrees = 0;
    if (ini.GetFloat("verticalVariation", degrees))
        verticalVariation = degrees * kDegreesToRadians;
    if (ini.HasEntry("rollFactor"))
        ini.GetFloat("rollFactor", rollFactor);

    PathValues values;
    values.speed = speed[0];
    values.segmentTime = pathSegmentTime;
    values.turnLimit = horizontalVariation;
    values.climbLimit = verticalVariation;
    values.minRange = rangeMin;
    values.maxRange = rangeMax;
    values.minAltitude = altitudeMin;
    values.maxAltitude = altitudeMax;
    values.enforceMaxRange = kind == FIGHTER || kind == DIVE_BOMBER || kind == KAMIKAZE ? 1 : 0;
    AddOwnedPathType(*this, path, database, kAirplaneBoatPathText, values);

    LinkOptional(ini, "planeSmokeEffect", planeSmokeEffect);
    LinkOptional(ini, "planeFireEffect", planeFireEffect);
    LinkOptional(ini, "planeExplodeEffect", planeExplodeEffect);
    LinkOptional(ini, "planeSputterEffect", planeSputterEffect);
    LinkOptional(ini, "bigImpacts", bigImpacts);
    LinkOptional(ini, "smallImpacts", smallImpacts);
    LinkOptional(ini, "engineSound", engineSound);
    LinkOptional(ini, "rumbleSound", rumbleSound);
    LinkOptional(ini, "sputterSound", sputterSound);

    switch (kind) {
    case FIGHTER:
        if (ini.HasEntry("specialAttackTime"))
            ini.GetFloat("specialAttackTime", specialAttackTime);
        ini.GetRange("timeTillAttack", timeTillAttack);
        ReadGunNodes(database);
        break;
    case BOMBER:
        ReadBombBay(ini, database);
        break;
    case DIVE_BOMBER:
        ReadDiveBomb(ini, database);
        break;
    case KAMIKAZE:
        ini.GetRange("timeTillKamikaze", timeTillKamikaze);
        break;
    case V1:
        ini.GetFloat("splashDamage", splashDamage);
        ini.GetFloat("splashRadius", splashRadius);
        break;
    default:
        break;
    }

    IniCheck(HasValidKind(), "airplane type invalid, see file %s", iniPath);

    if (m_modelLoadedWhileBuilding) {
        UnloadModel();
        m_modelLoadedWhileBuilding = false;
    }
    Log("Finished loading %s in %s", name, iniPath);
}

TypeInfo* AirplaneType::Create(IniFile& ini, TypeDatabase& database) {
    return new AirplaneType(ini, database);
}

AirplaneType::~AirplaneType() {
    UnloadModel();
}

void AirplaneType::Load() {
    LoadModel();
    TypeInfo::Load();
}

void AirplaneType::Unload() {
    UnloadModel();
    TypeInfo::Unload();
}

void AirplaneType::LoadModel() {
    if (model)
        return;
    ModelCache* cache = g_engine ? g_engine->GetModelCache() : nullptr;
    model = cache ? cache->Load(modelFile) : nullptr;
    FatalCondition(model != nullptr, "failed to load model %s, see file %s", modelFile, GetIniPath());
    if (!model)
        return;
    for (int node : thrustNodes)
        model->SetNodeAdditive(node, true);
}

void AirplaneType::UnloadModel() {
    if (model) {
        model->Release();
        model = nullptr;
    }
}

float AirplaneType::SpeedFor(int difficulty) const {
    return speed[std::clamp(difficulty, 0, 2)];
}

Model* AirplaneType::NeedModel() {
    if (!model) {
        LoadModel();
        m_modelLoadedWhileBuilding = model != nullptr;
    }
    return model;
}

int AirplaneType::CacheNode(TypeDatabase& database, const std::function<int()>& compute, int below) {
    return database.CacheInt(compute, [below](int32_t node) { return node >= -1 && node < below; });
}

int AirplaneType::CacheNode(TypeDatabase& database, const std::function<int()>& compute) {
    return CacheNode(database, compute, m_nodeCount);
}

bool AirplaneType::CacheFlag(TypeDatabase& database, const std::function<bool()>& compute) {
    return database.CacheInt([&] { return compute() ? 1 : 0; },
                             [](int32_t flag) { return flag == 0 || flag == 1; });
}

int AirplaneType::CacheNodeCount(TypeDatabase& database) {
    return database.CacheInt(
        [&] {
            Model* m = NeedModel();
            return m ? m->GetNodeCount() : 0;
        },
        [this](int32_t n) { return n == m_nodeCount; });
}

bool AirplaneType::IsThrustNode(int node) const {
    return std::find(thrustNodes.begin(), thrustNodes.end(), node) != thrustNodes.end();
}

void AirplaneType::ReadSections(IniFile& ini, TypeDatabase& database) {
    const char* iniPath = ini.GetPath();
    const char* name = GetName().c_str();

    if (goodGuy) {
        AirplaneSectionInfo& fuselage = sections[kSectionFuselage];
        fuselage.present = true;
        const int node = CacheNode(database, [&] {
            Model* m = NeedModel();
            return m ? m->FindNode("*", -1, false) : -1;
        });
        fuselage.collisionNode = node;
        IniCheck(node != -1, "failed to find collision node '*' for good guy airplane %s, see %s", name,
                 iniPath);
        return;
    }

    for (int s = 0; s < kAirplaneSectionCount; ++s) {
        const char* key = kSectionKeys[s];
        if (!ini.HasEntry(key))
            continue;
        std::string nodeName;
        ini.GetStringCopy(key, nodeName);
        AirplaneSectionInfo& section = sections[s];
        section.present = true;

        const int sectionNode = CacheNode(database, [&] {
            Model* m = NeedModel();
            return m ? m->FindNode(nodeName.c_str(), -1, false) : -1;
        });
        if (sectionNode == -1) {
            // Nothing of the section can be found without its node; nothing more is cached for it.
            IniCheck(false, "airplane section %s not found, see %s : %s", key, name, iniPath);
            continue;
        }
        section.nodes.push_back(sectionNode);

        const int collision = CacheNode(database, [&] {
            Model* m = NeedModel();
            return m ? m->FindNode("*", sectionNode, true) : -1;
        });
        section.collisionNode = collision;
        IniCheck(collision != -1, "failed to find collision node for %s, in model %s, see file %s", key,
                 modelFile, iniPath);

        if (s != kSectionFuselage) {
            const std::string smokeName = "smoke" + nodeName;
            // Smoke points lie under the fuselage's node; a type without one seeks them in the whole model.
            const int fuselageNode = sections[kSectionFuselage].nodes.empty() ? -1 : sections[0].nodes[0];
            const int smoke = CacheNode(database, [&] {
                Model* m = NeedModel();
                return m ? m->FindNode(smokeName.c_str(), fuselageNode, fuselageNode >= 0) : -1;
            });
            smokeNodes[s] = smoke;
            IniCheck(smoke != -1, "failed to load smoke node for %s, see file %s", key, iniPath);
        }

        const int count = CacheNodeCount(database);
        for (int n = sectionNode + 1; n < count; ++n) {
            // Parents come before their children.
            const int parent = CacheNode(
                database,
                [&] {
                    Model* m = NeedModel();
                    return m ? m->GetNodeParent(n) : -1;
                },
                n);
            if (parent != sectionNode)
                break;
            if (IsThrustNode(n))
                continue;
            const bool drawable = CacheFlag(database, [&] {
                Model* m = NeedModel();
                return m && m->IsNodeDrawable(n);
            });
            if (drawable)
                section.nodes.push_back(n);
        }
    }
}

void AirplaneType::ReadGunNodes(TypeDatabase& database) {
    const int count = CacheNodeCount(database);
    for (int n = 0; n < count; ++n) {
        const std::string nodeName = database.CacheName([&] {
            Model* m = NeedModel();
            const char* text = m ? m->GetNodeName(n) : nullptr;
            return std::string(text ? text : "");
        });
        if (!StartsWithNoCase(nodeName, "gun"))
            continue;
        int number = 0;
        NodeNumber(nodeName, number);
        AirplaneGunGroup* group = nullptr;
        for (int g = 0; g < gunGroups.Count(); ++g)
            if (gunGroups.Get(g)->number == number)
                group = gunGroups.Get(g);
        if (!group) {
            group = new AirplaneGunGroup;
            group->number = number;
            gunGroups.Add(group);
            char gunName[64];
            std::snprintf(gunName, sizeof gunName, AirplaneGunType::kNameFormat, number);
            AddLink(group->gun, gunName, AirplaneGunType::kCategory);
        }
        group->nodes.push_back(n);
    }
}

void AirplaneType::ReadBombBay(IniFile& ini, TypeDatabase& database) {
    const char* iniPath = ini.GetPath();
    ini.GetFloat("rangeOpenDoors", rangeOpenDoors);
    ini.GetRange("rangeDropBombs", rangeDropBombs);

    const int bay = CacheNode(database, [&] {
        Model* m = NeedModel();
        return m ? m->FindNode("bay", -1, false) : -1;
    });
    // Without its node the bay has no name, number or drop points; nothing more is cached for it.
    const bool bayUsable = bay != -1;
    IniCheck(bayUsable, "failed to find bomb bay node in model %s", modelFile);

    if (bayUsable) {
        bayNode = bay;
        const std::string bayName = database.CacheName([&] {
            Model* m = NeedModel();
            const char* text = m ? m->GetNodeName(bay) : nullptr;
            return std::string(text ? text : "");
        });
        int number = 0;
        if (NodeNumber(bayName, number)) {
            char gunName[64];
            std::snprintf(gunName, sizeof gunName, AirplaneGunType::kNameFormat, number);
            AddLink(bombBayGun, gunName, AirplaneGunType::kCategory);
        } else {
            IniCheck(false, "failed to find bomb bay id number for a bomb bay in model file %s", modelFile);
        }
    }

    doorOpenTime = database.CacheFloat([&] {
        Model* m = NeedModel();
        return m ? m->GetAnimationEnd(0) : 0.0f;
    });

    if (bayUsable) {
        for (int n = bay + 1;; ++n) {
            const int count = CacheNodeCount(database);
            if (n >= count)
                break;
            const int parent = CacheNode(
                database,
                [&] {
                    Model* m = NeedModel();
                    return m ? m->GetNodeParent(n) : -1;
                },
                n);
            if (parent < bay)
                break;
            const bool drawable = CacheFlag(database, [&] {
                Model* m = NeedModel();
                return m && m->IsNodeDrawable(n);
            });
            bool collision = false;
            if (!drawable)
                collision = CacheFlag(database, [&] {
                    Model* m = NeedModel();
                    return m && m->IsCollisionNode(n);
                });
            if (!drawable && !collision)
                dropPoints.push_back(n);
        }
        IniCheck(!dropPoints.empty(), "a bomber did not have any drop point nodes, see %s : %s : %s",
                 modelFile, GetName().c_str(), iniPath);
    }

    LinkOptional(ini, "bombBayEffect", bombBayEffect);
}

void AirplaneType::ReadDiveBomb(IniFile& ini, TypeDatabase& database) {
    const char* iniPath = ini.GetPath();
    ini.GetRange("timeTillDive", timeTillDive);
    const int bomb = CacheNode(database, [&] {
        Model* m = NeedModel();
        return m ? m->FindNode("bomb", -1, false) : -1;
    });
    bombNode = bomb;
    IniCheck(bomb != -1, "could not find a bomb node for a DiveBomber, see %s : %s : %s", modelFile,
             GetName().c_str(), iniPath);
    const char* bullet = nullptr;
    if (ini.GetString("diveBombBulletType", bullet))
        AddLink(diveBombBullet, bullet, BulletType::kCategory);
    LinkOptional(ini, "diveSound", diveSound);
    if (goodGuy)
        ini.GetRange("rangeDropTorpedos", rangeDropTorpedos);
}

void AirplaneType::LinkOptional(IniFile& ini, const char* key, EffectType*& field) {
    const char* value = nullptr;
    if (ini.HasEntry(key) && ini.GetString(key, value))
        AddLink(field, value, EffectType::kCategory);
}

void AirplaneType::LinkOptional(IniFile& ini, const char* key, ImpactsType*& field) {
    const char* value = nullptr;
    if (ini.HasEntry(key) && ini.GetString(key, value))
        AddLink(field, value, ImpactsType::kCategory);
}

void AirplaneType::LinkOptional(IniFile& ini, const char* key, SoundEffectType*& field) {
    const char* value = nullptr;
    if (ini.HasEntry(key) && ini.GetString(key, value))
        AddLink(field, value, SoundEffectType::kCategory);
}

void RegisterAirplaneKinds(TypeDatabase& database) {
    database.RegisterKind(AirplaneGunType::kCategory, AirplaneGunType::Create);
    database.RegisterKind(AirplaneType::kCategory, AirplaneType::Create);
}
