// The mission manager's calls into the battlefield's managers, each made when the manager exists.
#include "game/missions/GameMissionBattlefield.h"

#include "battlefield/airplanes/Airplane.h"
#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"
#include "battlefield/boats/BoatManager.h"
#include "battlefield/boats/BoatType.h"
#include "battlefield/bullets/BulletManager.h"
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Sky.h"
#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"

bool GameMissionBattlefield::IsGunGuy(const TypeInfo& infantry) const {
    const InfantryInfo* type = dynamic_cast<const InfantryInfo*>(&infantry);
    return type && type->kind == GUN_GUY;
}

bool GameMissionBattlefield::IsMortarGuy(const TypeInfo& infantry) const {
    const InfantryInfo* type = dynamic_cast<const InfantryInfo*>(&infantry);
    return type && type->kind == MORTAR_GUY;
}

bool GameMissionBattlefield::AllInfantryDead() {
    return !g_infantryManager || g_infantryManager->AllDead();
}

void GameMissionBattlefield::ClearInfantry() {
    if (g_infantryManager)
        g_infantryManager->Clear();
}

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

bool GameMissionBattlefield::AllHostilesGone() {
    return !g_airplaneManager || g_airplaneManager->AllHostilesGone();
}

void GameMissionBattlefield::SpawnAirplanes(int count, TypeInfo* airplane) {
    if (auto* type = dynamic_cast<AirplaneType*>(airplane); type && g_airplaneManager)
        g_airplaneManager->SpawnGroup(count, type);
}

bool GameMissionBattlefield::FighterSpecialAttackCountdown(float& seconds) {
    if (!g_airplaneManager)
        return false;
    for (const Airplane* airplane : g_airplaneManager->GetAirplanes()) {
        const AirplaneType* type = airplane->GetType();
        if (airplane->IsAlive() && type->kind == FIGHTER && type->specialAttackTime != 0) {
            seconds = airplane->GetSpecialAttackTime();
            return true;
        }
    }
    return false;
}

void GameMissionBattlefield::DeleteAllAirplanes() {
    if (g_airplaneManager)
        g_airplaneManager->DeleteAll();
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
    if (const auto* airplane = dynamic_cast<const AirplaneType*>(&unit))
        return airplane->unitValue;
    if (const auto* soldier = dynamic_cast<const InfantryInfo*>(&unit))
        return soldier->unitValue;
    if (const auto* boat = dynamic_cast<const BoatType*>(&unit))
        return boat->unitValue;
    return MissionBattlefield::UnitValue(unit);
}

bool GameMissionBattlefield::AllTanksDead() {
    return !g_tankManager || g_tankManager->AllDead();
}

void GameMissionBattlefield::ClearTanks() {
    if (g_tankManager)
        g_tankManager->Clear();
}

bool GameMissionBattlefield::IsCarrier(const TypeInfo& boat) const {
    const auto* type = dynamic_cast<const BoatType*>(&boat);
    return type && type->kind == CARRIER;
}

int GameMissionBattlefield::CarrierLaunchNodes(const TypeInfo& carrier) const {
    const auto* type = dynamic_cast<const BoatType*>(&carrier);
    return type ? static_cast<int>(type->launchNodes.size()) : 0;
}

bool GameMissionBattlefield::AllBoatsDone() {
    return !g_boatManager || g_boatManager->AllBoatsDone();
}

int GameMissionBattlefield::AddBoats(int count, TypeInfo* boat) {
    auto* type = dynamic_cast<BoatType*>(boat);
    return g_boatManager && type ? g_boatManager->AddBoats(count, type) : -1;
}

void GameMissionBattlefield::SetCarrierPayload(int boat, int waves, int planesPerWave, TypeInfo* airplane) {
    if (g_boatManager)
        g_boatManager->SetCarrierPayload(boat, waves, planesPerWave, airplane);
}

void GameMissionBattlefield::PlaneLost(TypeInfo* airplane, bool killedByPlayer, int count) {
    if (g_boatManager)
        g_boatManager->PlaneLost(airplane, killedByPlayer, count);
}

void GameMissionBattlefield::ResetBoats() {
    if (g_boatManager)
        g_boatManager->Reset();
}
