// The mission manager's calls into the battlefield's managers, each made when the manager exists.
#include "game/missions/GameMissionBattlefield.h"

#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Sky.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"

void GameMissionBattlefield::ClearBullets() {
    if (g_bulletManager)
        g_bulletManager->Clear();
}

void GameMissionBattlefield::LoadDefaultImpacts() {
    if (g_bulletManager)
        g_bulletManager->LoadDefaultImpacts();
}

void GameMissionBattlefield::UnloadDefaultImpacts() {
    if (g_bulletManager)
        g_bulletManager->UnloadDefaultImpacts();
}

void GameMissionBattlefield::StopAllEffects() {
    if (g_effectManager)
        g_effectManager->StopAll();
}

void GameMissionBattlefield::LoadAmbientSounds() {
    if (g_effectManager)
        g_effectManager->LoadAmbientSounds();
}

void GameMissionBattlefield::UnloadAmbientSounds() {
    if (g_effectManager)
        g_effectManager->UnloadAmbientSounds();
}

void GameMissionBattlefield::LoadSky(int sky, int clouds) {
    if (g_sky)
        g_sky->Load(sky, clouds);
}

float GameMissionBattlefield::UnitValue(const TypeInfo& unit) const {
    if (const auto* tank = dynamic_cast<const TankType*>(&unit))
        return tank->unitValue;
    return MissionBattlefield::UnitValue(unit);
}

bool GameMissionBattlefield::AllTanksDead() {
    return !g_tankManager || g_tankManager->AllDead();
}

void GameMissionBattlefield::ClearTanks() {
    if (g_tankManager)
        g_tankManager->Clear();
}
