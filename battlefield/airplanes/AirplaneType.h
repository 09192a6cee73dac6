// AirplaneType ("Airplane"): one kind of airplane as the data defines it: how it flies and attacks, its
// side, its model and the model nodes that matter (damage sections with their collision nodes, smoke,
// thrust, gun, bomb-bay, drop and bomb nodes), its health split over the sections, speeds per difficulty,
// the limits of its flight path, formation and attack timings, and its effects, impacts and sounds.
//
// What only the model file can tell is kept in the derived-data cache: while the model file and the cache
// match, the record is built without loading the model. The record also builds its own path definition
// ("Custum Path <n>"), which the database owns.
#pragma once

#include "battlefield/airplanes/AirplaneKind.h"
#include "engine/core/PtrArray.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

#include <functional>
#include <string>
#include <vector>

class AirplaneGunType;
class BulletType;
class EffectType;
class ImpactsType;
class Model;
class PathType;
class SoundEffectType;
class TypeDatabase;
struct ScoringGroup;

struct AirplaneSectionInfo {
    bool present = false;
    // The collision node that stands for the section in hit tests; -1 when absent.
    int collisionNode = -1;
    // The section node first, then its drawable direct children; empty for a good guy's one section.
    std::vector<int> nodes;
};

// The gun nodes of one number: they share the gun record and one fire timer.
struct AirplaneGunGroup {
    AirplaneGunType* gun = nullptr;
    int number = 0;
    std::vector<int> nodes;
};

class AirplaneType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Airplane";
    // The keys of the five sections, in AirplaneSection order.
    static const char* const kSectionKeys[kAirplaneSectionCount];
    // The share of the health each section of a hostile type starts with.
    static const float kHealthShares[kAirplaneSectionCount];

    // Reads the keys of every kind and of its own, computes or reads the model-derived values and builds
    // the path record. A missing scoring group is fatal.
    AirplaneType(IniFile& ini, TypeDatabase& database);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);
    // Releases the model when held.
    ~AirplaneType() override;

    // LoadModel, then the linked records.
    void Load() override;
    // UnloadModel, then the linked records.
    void Unload() override;
    // Takes the model from the model cache when none is held (a failure is fatal) and makes every thrust
    // node additive.
    void LoadModel();
    void UnloadModel();

    // The speed of a difficulty (0 Recruit, 1 Soldier, 2 Veteran; others clamp).
    float SpeedFor(int difficulty) const;
    // The start distance, 40000 when the data gives 0.
    float EntryDistance() const { return startDistance != 0 ? startDistance : 40000.0f; }
    bool HasValidKind() const { return kind != kAirplaneNoKind; }

    AirplaneKind kind = kAirplaneNoKind;
    float unitValue = 1.0f;
    bool goodGuy = false;
    char modelFile[260] = "";
    Model* model = nullptr;
    // Whole numbers, as the cache stores them.
    float boundsMax[3] = {};
    float boundsMin[3] = {};
    ScoringGroup* scoringGroup = nullptr;
    std::vector<int> thrustNodes;
    AirplaneSectionInfo sections[kAirplaneSectionCount];
    // Per section 1 to 4 (index 0 unused, -1).
    int smokeNodes[kAirplaneSectionCount] = {-1, -1, -1, -1, -1};
    float startHealth[kAirplaneSectionCount] = {};
    float formationScale = 0, formationHorzVar = 0, formationVertVar = 0, formationBreakDist = 0;
    float speed[3] = {};
    float startDistance = 0;
    float altitudeMin = 0, altitudeMax = 0;
    float rangeMin = 0, rangeMax = 0;
    FloatRange diveAltitude;
    FloatRange diveRange;
    float diveCloseRange = 0;
    // Radians.
    float diveYawRange = 0;
    float pathSegmentTime = 0;
    // Radians.
    float horizontalVariation = 0, verticalVariation = 0;
    float rollFactor = 1.0f;
    PathType* path = nullptr;
    EffectType* planeSmokeEffect = nullptr;
    EffectType* planeFireEffect = nullptr;
    EffectType* planeExplodeEffect = nullptr;
    EffectType* planeSputterEffect = nullptr;
    ImpactsType* bigImpacts = nullptr;
    ImpactsType* smallImpacts = nullptr;
    SoundEffectType* engineSound = nullptr;
    SoundEffectType* rumbleSound = nullptr;
    SoundEffectType* sputterSound = nullptr;
    // FIGHTER.
    float specialAttackTime = 0;
    FloatRange timeTillAttack;
    PtrArray<AirplaneGunGroup> gunGroups{true};
    // BOMBER.
    float rangeOpenDoors = 0;
    FloatRange rangeDropBombs;
    AirplaneGunType* bombBayGun = nullptr;
    int bayNode = -1;
    float doorOpenTime = 0;
    std::vector<int> dropPoints;
    EffectType* bombBayEffect = nullptr;
    // DIVE_BOMBER.
    FloatRange timeTillDive;
    int bombNode = -1;
    BulletType* diveBombBullet = nullptr;
    SoundEffectType* diveSound = nullptr;
    FloatRange rangeDropTorpedos;
    // KAMIKAZE.
    FloatRange timeTillKamikaze;
    // V1.
    float splashDamage = 0;
    float splashRadius = 0;

private:
    // The model, loaded on first need while the record is built (a cache that stops matching midway).
    Model* NeedModel();
    // Values through the cache, each held to its limits: a stored one outside them is computed anew.
    // A node index: -1 (none) or below the given count (the model's node count when none is given).
    int CacheNode(TypeDatabase& database, const std::function<int()>& compute, int below);
    int CacheNode(TypeDatabase& database, const std::function<int()>& compute);
    bool CacheFlag(TypeDatabase& database, const std::function<bool()>& compute);
    // The model's node count again: it must be the one read first.
    int CacheNodeCount(TypeDatabase& database);
    void ReadSections(IniFile& ini, TypeDatabase& database);
    void ReadGunNodes(TypeDatabase& database);
    void ReadBombBay(IniFile& ini, TypeDatabase& database);
    void ReadDiveBomb(IniFile& ini, TypeDatabase& database);
    void LinkOptional(IniFile& ini, const char* key, EffectType*& field);
    void LinkOptional(IniFile& ini, const char* key, ImpactsType*& field);
    void LinkOptional(IniFile& ini, const char* key, SoundEffectType*& field);
    bool IsThrustNode(int node) const;

    bool m_modelLoadedWhileBuilding = false;
    // The model's node count as the thrust walk read it; every cached node index lies below it.
    int m_nodeCount = 0;
};

// Both airplane kinds, registered with the type database before it reads the files.
void RegisterAirplaneKinds(TypeDatabase& database);
