// BoatType ("Boat"): one kind of enemy boat or ship: its model and the data derived from it (box, fire
// nodes, collision nodes, sink animations, landing-craft and carrier nodes, gun mounts), its path, its
// health, burning and sinking, its engine and the values of its kind. The model data go through the
// derived-data cache, so a start whose cache matches never reads the model.
#pragma once

#include "battlefield/boats/BoatGunMount.h"
#include "battlefield/boats/BoatKind.h"
#include "engine/core/PtrArray.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

#include <string>
#include <vector>

class BubblySoundEffectType;
class EffectType;
class Model;
class PathType;
class SoundEffectType;
class TypeDatabase;
struct ScoringGroup;

// Indices into BoatType::sinkAnimations.
enum SinkAnimationSlot : int {
    kSinkHullLeft = 0,
    kSinkHullRight = 1,
    kSinkSternLeft = 2,
    kSinkSternRight = 3,
    kSinkShore = 4,
};

class BoatType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Boat";

    BoatType(IniFile& ini, TypeDatabase& database);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);
    ~BoatType() override;

    // LoadModel, then the links.
    void Load() override;
    // Releases the model, then the links.
    void Unload() override;
    // When no model is loaded: the model from the model cache, then every sink animation file in list
    // order that the model does not hold yet (a model shared with another record may hold some). A second
    // call while loaded does nothing; UnloadModel gives the model back.
    void LoadModel();
    void UnloadModel();
    // The animation of the loaded model that plays the sink slot: the stored index where the model is this
    // record's alone, the index of the same file where another record read animations into it first.
    // -1 when the slot has none.
    int SinkAnimation(int slot) const;

    bool HasStern() const { return sternCollisionNode >= 0; }

    // kNoBoatKind when the `type` text names no kind (a data error).
    BoatKind kind = PATROL_BOAT;
    float unitValue = 1.0f;
    ScoringGroup* scoringGroup = nullptr;
    char modelFile[260] = "";
    Model* model = nullptr;
    // The path clearance box, whole units, in the boat's frame (the model turned half a circle).
    float boxMax[3] = {0, 0, 0};
    float boxMin[3] = {0, 0, 0};
    // Drawable nodes, where fires start.
    std::vector<int> fireNodes;
    int hullNode = -1;
    // "*hull", or "*bow" for a two-part hull.
    int hullCollisionNode = -1;
    // "*stern"; -1 for a one-part hull.
    int sternCollisionNode = -1;
    int sinkAnimations[5] = {-1, -1, -1, -1, -1};
    std::vector<std::string> sinkAnimationFiles;
    FloatRange sinkRate{1, 1};
    float timeBeforeStopToStartSinking = 0;
    float health = 0;
    float startHealthFraction = 1;
    float specialDeathHealthFraction = 0;
    float lifeTime = 0;
    float fadeTime = 0;
    float speed = 0;
    float startDistance = 0;
    float rangeMin = 0, rangeMax = 0;
    float pathSegmentTime = 0;
    // Radians.
    float pathSegmentVariation = 0;
    float rollFactor = 0;
    // Radians.
    float maxPitch = 0;
    bool slowDown = false;
    float slowDownRange = 0, slowDownSpeed = 0;
    bool sailHome = false;
    PathType* pathType = nullptr;
    BubblySoundEffectType* bubblySound = nullptr;
    EffectType* smallBurnEffect = nullptr;
    EffectType* bigBurnEffect = nullptr;
    float beginBurnHealthFraction = 0;
    FloatRange beginBurnFrequency, endBurnFrequency, bigBurnFrequency;
    SoundEffectType* engineSound = nullptr;
    EffectType* engineDying = nullptr;
    float timeTillPause[2] = {0, 0};
    float pauseTime[2] = {0, 0};
    float pauseSpeed = 0;
    float timeTillUTurn[2] = {0, 0};
    float depth = 0;
    FloatRange timeTillSailHome;
    int numTroops = 12;
    FloatRange gunGuyFraction{0.4f, 0.7f};
    float driftSpeed = 0;
    float landRange[2] = {0, 0};
    // Slot k (from 1) at index k - 1.
    std::vector<int> tankSlotNodes;
    int tankExitNode = -1;
    FloatRange activeRange;
    float deckLength = 0, planeElevatorDepth = 0, planeElevatorTime = 0, timeBetweenLaunches = 0;
    // Launch node k (from 1) at index k - 1.
    std::vector<int> launchNodes;
    float speedThresholdForGuns = 0;
    PtrArray<BoatGunMount> gunMounts{true};

private:
    // The values derived from the model, in the cache's order.
    void DeriveModelData(IniFile& ini, TypeDatabase& database);
    void ReadSinkAnimationKeys(IniFile& ini, TypeDatabase& database);
    void ReadKindKeys(IniFile& ini);
    void DeriveTankNodes(TypeDatabase& database);
    void DeriveLaunchNodes(TypeDatabase& database);
    void DeriveGunMounts(TypeDatabase& database);
    // The model read for the cache's sake, kept until the end of the constructor.
    Model& ModelForCache();

    Model* m_cacheModel = nullptr;
    int m_cachedNodeCount = 0;
    // Per sink slot: the position of its file in sinkAnimationFiles (-1: none), and the animation that
    // file is in the loaded model.
    int m_sinkFile[5] = {-1, -1, -1, -1, -1};
    int m_loadedSinkAnimations[5] = {-1, -1, -1, -1, -1};
};

// Registers "Boat Gun" and "Boat" with the database.
void RegisterBoatKinds(TypeDatabase& database);
