// TankType ("Tank"): one kind of tank: its model with the three damage zones (base, turret, barrel), its
// driving (speed, range band, path segments, pauses), its gun (shell, rate of fire, muzzle speed, turret
// turn rate), its sounds and effects, and its wreck (the charred twin of its texture, how long the wreck
// stays). Landing craft bring tanks ashore; the tanks themselves are Tank, owned by the TankManager.
//
// The values only the model gives (its box, the zone and muzzle nodes, the texture that gets a charred
// twin) are kept in the derived-data cache after the model's stamp; while they are valid the model is
// not read at start-up. The model and both textures are held only between Load and Unload.
#pragma once

#include "battlefield/tanks/TankZone.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"
#include "engine/math/AngleArc.h"
#include "platform/math/MathTypes.h"

#include <string>

class BulletType;
class EffectType;
class Model;
class PathType;
class SoundEffectType;
class Texture;
class TypeDatabase;
struct ScoringGroup;

struct TankZoneNodes {
    // The drawable node and its collision node; -1 when the model has none.
    int node = -1;
    int collisionNode = -1;
    float health = 0;
};

class TankType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Tank";
    static constexpr int kMaxMuzzles = 2;

    TankType(IniFile& ini, TypeDatabase& database);
    ~TankType() override;
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    // Loads the model through the model cache and takes both textures from the texture manager, unless
    // the model is loaded already. Each failure is fatal.
    void LoadModel();
    // Releases the model and both textures and clears the references; nothing when not loaded.
    void UnloadModel();
    // LoadModel, then the links.
    void Load() override;
    // UnloadModel, then the links.
    void Unload() override;

    float unitValue = 1.0f;
    // Null when no player link was handed over (a program without players asks nothing of them).
    ScoringGroup* scoringGroup = nullptr;
    std::string modelFile;
    Model* model = nullptr;
    // Empty when the model has no texture whose name contains "512".
    std::string normalTextureName;
    std::string charredTextureName;
    Texture* normalTexture = nullptr;
    Texture* charredTexture = nullptr;
    // The model's box: max corner, then min corner; whole numbers.
    platform::Vec3 boundsMax;
    platform::Vec3 boundsMin;
    TankZoneNodes zones[kTankZoneCount];
    int muzzleNodes[kMaxMuzzles] = {-1, -1};
    // Seconds the wreck stays, and the last part of it during which it fades out.
    float lifeTime = 0;
    float fadeTime = 0;
    // Seconds a landing craft waits between two tanks.
    float timeBetweenLaunches = 0;
    float speed = 0;
    // Distance band from the world origin within which the tank drives.
    FloatRange range;
    float pathSegmentTime = 0;
    // Radians.
    float pathSegmentVariation = 0;
    FloatRange timeTillPause;
    FloatRange pauseTime;
    float pauseSpeed = 0;
    PathType* pathType = nullptr;
    EffectType* turretExplodeEffect = nullptr;
    EffectType* baseExplodeEffect = nullptr;
    EffectType* totallyExplodeEffect = nullptr;
    SoundEffectType* engineSound = nullptr;
    SoundEffectType* idleSound = nullptr;
    EffectType* engineDying = nullptr;
    BulletType* bulletType = nullptr;
    // Seconds between shots; 0 fires every frame.
    float reloadTime = 0;
    // Muzzle speed of the shell.
    float velocity = 0;
    AngleArc turretArc;
    AngleArc barrelArc;
    // Radians per second; 0 turns turret and barrel onto their aim at once.
    float turnRate = 0;
    EffectType* fireEffect = nullptr;

private:
    // The cached values in their stored order; the model is loaded the first time one must be computed.
    void ReadCachedValues(TypeDatabase& database);
};

// The charred twin's name of a texture name: the file name (after the last '\' or '/') up to its first
// underscore, then "_Charred_512.tga", in the same folder. A file name without an underscore is cut
// before its "512" (or kept whole, without its extension, when it has none).
std::string CharredTextureName(const std::string& normalName);

// Registers the kind "Tank".
void RegisterTankKind(TypeDatabase& database);
