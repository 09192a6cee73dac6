// GunInfo: one of the player's guns, the definition of a category "Gun". A gun is a machine gun (barrels,
// belt, shell casings, view shake), a bazooka, an artillery piece (its elevation shown by scrubbing the
// model's animation, a recoil animation on one node) or the thrown grenade (no gun model; an aiming light
// on the ground shows where it lands). The record holds the model and its nodes, the projectile, the rate
// of fire, the sounds, the mouse curves and the aim limits.
//
// Node indices are taken at start-up through the derived-data cache, so the model is held only while the
// gun is in the player's hands (Load to Unload). The grenade's aiming light exists from construction to
// destruction, as a child of the player manager.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"
#include "game/player/GunKind.h"
#include "game/player/MouseCurve.h"
#include "platform/math/MathTypes.h"

class Model;
class ModelInstance;
class SoundEffectType;
class TypeDatabase;

struct GunBarrel {
    int endOfBarrel = -1;
    int flash = -1;
    int subFlash = -1;
};

class GunInfo : public TypeInfo {
public:
    static constexpr const char* kCategory = "Gun";
    static constexpr int kMaxBarrels = 11;
    // Crosshair pictures "Crosshair1.tga" ... "Crosshair12.tga"; any other number shows none.
    static constexpr int kMaxCrosshair = 12;

    // Reads the category's keys in order, takes the node indices through the database's cache (loading
    // the model only when the cache cannot answer) and releases the model again.
    GunInfo(IniFile& ini, TypeDatabase& database);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);
    ~GunInfo() override;

    // Loads the model and its instance, marks the flash nodes additive, hides the shell node, then the
    // links (projectile and sounds). A shell node index the model does not have is fatal (a damaged
    // cache).
    void Load() override;
    void Unload() override;
    // Every kind but GRENADE: the model from the model cache (a missing file is fatal) and one instance of
    // it (projector passes, speed 0, looping), when none is held.
    void LoadModel();
    void ReleaseModel();

    // The node a barrel's shots leave from: its endOfBarrel node, the model's root when it has none.
    int MuzzleNode(int barrel) const;

    GunKind kind = MACHINE_GUN;
    int ammoType = 0;
    int crosshair = 0;
    // The "Bullet" record of key bulletType.
    TypeInfo* bullet = nullptr;
    float firePeriod = 0;
    MouseCurve mouseX;
    MouseCurve mouseY;
    FloatRange pitch;
    platform::Vec3 gunOffset;
    SoundEffectType* fireSound = nullptr;
    SoundEffectType* shellSound = nullptr;
    SoundEffectType* beltSound = nullptr;
    SoundEffectType* outOfAmmoSound = nullptr;
    char modelFile[260] = "";
    Model* model = nullptr;
    ModelInstance* modelInstance = nullptr;
    int numBarrels = 0;
    GunBarrel barrels[kMaxBarrels];
    float flashTime = 0;
    float velocity = 0;
    int baseNode = -1;
    bool alternateBarrels = false;
    bool hasShellNode = false;
    int shellNode = -1;
    int shellExpenderNode = -1;
    float maxPitchShake = 0;
    float shakeVariance = 0;
    int recoilNode = -1;
    float recoilStart = 0;
    float recoilEnd = 0;
    ModelInstance* aimingLight = nullptr;
    FloatRange aimingRange;
    FloatRange aimingPitch;
    FloatRange timeInAir;

private:
    void ReadModelNodes(IniFile& ini, TypeDatabase& database);
    void ReadArtilleryValues(IniFile& ini, TypeDatabase& database);
    void ReadAimingLight(IniFile& ini);
    // The model's node whose name begins with name (any case), -1 for none; loads the model first.
    int LookUpNode(const char* name);

    Model* m_aimingLightModel = nullptr;
};

// Registers the kind "Gun" with the database (before LoadAll).
void RegisterGunKind(TypeDatabase& database);
