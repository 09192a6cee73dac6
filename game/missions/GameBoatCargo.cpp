#include "game/missions/GameBoatCargo.h"

#include "battlefield/infantry/InfantryInfo.h"
#include "battlefield/infantry/InfantryManager.h"
#include "battlefield/tanks/Tank.h"
#include "battlefield/tanks/TankManager.h"
#include "battlefield/tanks/TankType.h"

int GameBoatCargo::SpawnGroup(int gunGuys, int mortarGuys, const platform::Vec3& position,
                              const platform::Vec3& direction, float forwardSpread, float sideSpread) {
    if (!g_infantryManager)
        return -1;
    return g_infantryManager->SpawnGroup(gunGuys, mortarGuys, position, direction, forwardSpread, sideSpread);
}

void GameBoatCargo::DeployGroup(int group) {
    if (g_infantryManager && group >= 0)
        g_infantryManager->DeployGroup(group);
}

ScoringGroup* GameBoatCargo::GetScoringGroup(TypeInfo* infantryType) {
    const auto* infantry = dynamic_cast<const InfantryInfo*>(infantryType);
    return infantry ? infantry->scoringGroup : nullptr;
}

void GameBoatCargo::SpawnTank(TypeInfo* tankType, int boatIndex) {
    if (auto* type = dynamic_cast<TankType*>(tankType); type && g_tankManager)
        g_tankManager->SpawnTank(type, boatIndex);
}

const char* GameBoatCargo::GetTankTypeName(Tank* tank) {
    return tank && tank->GetType() ? tank->GetType()->GetName().c_str() : "";
}

bool GameBoatCargo::IsOnLand(Tank* tank) {
    return tank && tank->IsOnLand();
}

void GameBoatCargo::Kill(Tank* tank, bool credited) {
    if (tank)
        tank->Kill(credited);
}

void GameBoatCargo::Deactivate(Tank* tank) {
    if (tank)
        tank->SetActive(false);
}

SplinePath* GameBoatCargo::GetPath(Tank* tank) {
    return tank ? tank->GetPath() : nullptr;
}

void GameBoatCargo::Disembark(Tank* tank, float seconds) {
    if (tank)
        tank->Disembark(seconds);
}

float GameBoatCargo::GetTimeBetweenLaunches(Tank* tank) {
    return tank && tank->GetType() ? tank->GetType()->timeBetweenLaunches : 0.0f;
}

void GameBoatCargo::Ride(Tank* tank, const platform::Matrix& root, const platform::Vec3& position,
                         const platform::Vec3& direction, float bank, const platform::Vec3& velocity,
                         float speed) {
    if (tank)
        tank->RideAboard(root, position, direction, bank, velocity, speed);
}
