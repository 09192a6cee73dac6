// InfantryInfo ("Infantry"): one kind of soldier: the trooper table it draws from, rifleman or mortar man,
// speed, health, sprite size, ranges and timings, and per SoldierState the strips it may play. Riflemen
// also name their rifle bullet and grenade, mortar men their shell; either may name a scream, two thuds
// and a muzzle flash. Nothing of it goes into the derived-data cache.
#pragma once

#include "battlefield/infantry/SoldierState.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

#include <vector>

class BulletType;
class EffectType;
class InfantryAnimInfo;
class SoundEffectType;
class TypeDatabase;
struct ScoringGroup;

enum InfantryKind : int {
    GUN_GUY = 0,
    MORTAR_GUY = 1,
    // A definition whose type was neither (a data error).
    kInfantryKindInvalid = -1,
};

struct StripChoice {
    // For the dying lists: the frame (at 15 per second) at which the falling body reaches the ground.
    int thudFrame = 3;
    // Index into the trooper table's strips; -1 when the name was not found.
    int strip = -1;
};

class InfantryInfo : public TypeInfo {
public:
    static constexpr const char* kCategory = "Infantry";
    // Frames at which a body lands when the entry does not say.
    static constexpr int kDefaultThudFrame = 3;

    // Reads the definition; the first definition of a trooper table number reads the table. A scoring
    // group the players do not have is fatal.
    explicit InfantryInfo(IniFile& ini);
    // The first definition of a table destroyed releases its textures and deletes it for all.
    ~InfantryInfo() override;
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    // The table's textures, then the linked bullets, sounds and effect.
    void Load() override;
    // Releases the table's textures (for every definition sharing it), then the links.
    void Unload() override;

    // The shared table, null when it does not exist (an invalid number, or deleted already).
    InfantryAnimInfo* GetAnimInfo() const;
    const std::vector<StripChoice>& GetStrips(int state) const { return stripLists[state]; }

    int animInfo = 0;
    InfantryKind kind = kInfantryKindInvalid;
    float unitValue = 1.0f;
    ScoringGroup* scoringGroup = nullptr;
    float walkSpeed = 0;
    float health = 0;
    float size = 0;
    float offsetZ = 0;
    FloatRange range;
    FloatRange activeTime;
    FloatRange inactiveTime;
    FloatRange timeTillGrenade;
    FloatRange timeTillSetup;
    FloatRange timeTillFire;
    std::vector<StripChoice> stripLists[kSoldierStateCount];
    BulletType* shotBulletType = nullptr;
    std::vector<int> shotFrames;
    std::vector<float> shotOffsetsX;
    std::vector<float> shotOffsetsY;
    BulletType* grenadeBulletType = nullptr;
    // Radians per second.
    FloatRange grenadeSpinRate;
    FloatRange grenadeAirTime;
    int grenadeFrame = 0;
    float grenadeOffsetX = 0, grenadeOffsetY = 0;
    BulletType* mortarBulletType = nullptr;
    FloatRange mortarAirTime{4, 4};
    int mortarFireFrame = 0;
    float mortarOffsetX = 0, mortarOffsetY = 0;
    SoundEffectType* screamSoundEffect = nullptr;
    SoundEffectType* softThudSoundEffect = nullptr;
    SoundEffectType* hardThudSoundEffect = nullptr;
    EffectType* fireEffect = nullptr;

private:
    // One strip list: every entry of the key, in the form its first entry has.
    void ReadStripList(IniFile& ini, const char* key, int state);
    void ReadGunGuy(IniFile& ini);
    void ReadMortarGuy(IniFile& ini);
    void LinkBullet(IniFile& ini, const char* key, BulletType*& field);
    void LinkSound(IniFile& ini, const char* key, SoundEffectType*& field);
};
