// The battlefield the mission manager plays on in the game: it forwards to the battlefield's managers of
// g_game (the airplanes, the boats, the bullets, the soldiers, the tanks, the effect manager, the sky); a
// manager that is not there (before Init made it, after Shutdown) answers as MissionBattlefield does: every
// unit gone, nothing spawned.
#pragma once

#include "game/missions/MissionBattlefield.h"

class GameMissionBattlefield : public MissionBattlefield {
public:
    float UnitValue(const TypeInfo& unit) const override;
    bool AllTanksDead() override;
    void ClearBullets() override;
    void ClearTanks() override;
    bool AllHostilesGone() override;
    void SpawnAirplanes(int count, TypeInfo* airplane) override;
    bool FighterSpecialAttackCountdown(float& seconds) override;
    void DeleteAllAirplanes() override;
    bool IsGunGuy(const TypeInfo& infantry) const override;
    bool IsMortarGuy(const TypeInfo& infantry) const override;
    bool AllInfantryDead() override;
    void ClearInfantry() override;
    bool IsCarrier(const TypeInfo& boat) const override;
    int CarrierLaunchNodes(const TypeInfo& carrier) const override;
    bool AllBoatsDone() override;
    int AddBoats(int count, TypeInfo* boat) override;
    void SetCarrierPayload(int boat, int waves, int planesPerWave, TypeInfo* airplane) override;
    void PlaneLost(TypeInfo* airplane, bool killedByPlayer, int count) override;
    void ResetBoats() override;
    void StopAllEffects() override;
    void LoadAmbientSounds() override;
    void UnloadAmbientSounds() override;
    void LoadDefaultImpacts() override;
    void UnloadDefaultImpacts() override;
    void LoadSky(int sky, int clouds) override;
};
