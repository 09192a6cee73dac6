// What the mission manager asks of the battlefield: the unit managers (airplanes, boats, infantry, tanks),
// the bullets, effects and sky, and the fields of the unit definitions it reads. The base class answers as
// a battlefield without those managers: every unit is gone, nothing spawns, nothing is cleared, and a
// definition is no carrier, no rifleman or mortar man, worth 1 point. Game::Init hands the mission manager
// one that forwards to the managers the game has; tests hand it their own.
#pragma once

class TypeInfo;

class MissionBattlefield {
public:
    virtual ~MissionBattlefield() = default;

    // Definitions.
    // Whether a Boat definition is of kind CARRIER (it takes a carrierWaves payload), and how many planes
    // its model's launch nodes hold at once.
    virtual bool IsCarrier(const TypeInfo& /*boat*/) const { return false; }
    virtual int CarrierLaunchNodes(const TypeInfo& /*carrier*/) const { return 0; }
    // Whether an Infantry definition is of kind GUN_GUY, or MORTAR_GUY.
    virtual bool IsGunGuy(const TypeInfo& /*infantry*/) const { return false; }
    virtual bool IsMortarGuy(const TypeInfo& /*infantry*/) const { return false; }
    // The unitValue of an Airplane, Boat, Infantry or Tank definition.
    virtual float UnitValue(const TypeInfo& /*unit*/) const { return 1.0f; }

    // Whether every enemy of each force is gone (dead or out of play).
    virtual bool AllHostilesGone() { return true; }
    virtual bool AllBoatsDone() { return true; }
    virtual bool AllInfantryDead() { return true; }
    virtual bool AllTanksDead() { return true; }

    // Spawning. AddBoats returns the index of the first new boat, -1 when none was made.
    virtual void SpawnAirplanes(int /*count*/, TypeInfo* /*airplane*/) {}
    virtual int AddBoats(int /*count*/, TypeInfo* /*boat*/) { return -1; }
    virtual void SetCarrierPayload(int /*boat*/, int /*waves*/, int /*planesPerWave*/,
                                   TypeInfo* /*airplane*/) {}
    // An airplane left play: the carriers count their own planes (BoatManager::PlaneLost).
    virtual void PlaneLost(TypeInfo* /*airplane*/, bool /*killedByPlayer*/, int /*count*/) {}
    // Time left until the special attack of the first live FIGHTER whose definition has one; false when
    // there is none.
    virtual bool FighterSpecialAttackCountdown(float& /*seconds*/) { return false; }

    // Clearing at the end of a mission.
    virtual void ClearBullets() {}
    virtual void ResetBoats() {}
    virtual void ClearInfantry() {}
    virtual void DeleteAllAirplanes() {}
    virtual void ClearTanks() {}
    virtual void StopAllEffects() {}

    // Per-mission resources besides the definitions.
    virtual void LoadAmbientSounds() {}
    virtual void UnloadAmbientSounds() {}
    virtual void LoadDefaultImpacts() {}
    virtual void UnloadDefaultImpacts() {}
    virtual void LoadSky(int /*sky*/, int /*clouds*/) {}
};
