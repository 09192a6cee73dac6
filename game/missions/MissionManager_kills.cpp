// MissionManager's accounting of every unit that leaves play (wave score, quota counters, must-kill
// objectives), the resupply a shot-down resupply unit delivers, and the landing craft's cargo.
#include "game/missions/MissionManager.h"

#include "engine/core/FatalError.h"
#include "engine/core/GameText.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/defs/TypeInfo.h"
#include "engine/math/GameRandom.h"
#include "game/missions/MissionBattlefield.h"
#include "game/missions/MissionPlayers.h"
#include "game/missions/MissionScreens.h"

#include <algorithm>

namespace {
bool IsUnitCategory(const TypeInfo* definition) {
    for (const char* category : {"Airplane", "Boat", "Infantry", "Tank"})
        if (TypeDatabase::IsCategory(definition, category))
            return true;
    return false;
}
} // namespace

void MissionManager::OnUnitKilled(TypeInfo* definition, bool killedByPlayer, bool isResupplyUnit, int count) {
    if (!definition)
        return;
    int index = definition->GetIndex();
    if (index >= 0 && index < static_cast<int>(m_typeCounters.size()))
        m_typeCounters[static_cast<size_t>(index)] += count;
    if (!isResupplyUnit) {
        // Escaped units count for the wave score and the quotas just as killed ones do.
        float value = IsUnitCategory(definition) ? m_battlefield->UnitValue(*definition) : 1.0f;
        if (TypeDatabase::IsCategory(definition, "Airplane"))
            m_battlefield->PlaneLost(definition, killedByPlayer, count);
        m_waveScore += static_cast<float>(count) * value;
    } else if (killedByPlayer) {
        DeliverResupply();
    }
    if (!m_current)
        return;
    size_t objectives =
        std::min(m_objectiveCounters.size(), static_cast<size_t>(m_current->objectives.Count()));
    for (size_t k = 0; k < objectives; ++k) {
        if (!m_current->objectives[static_cast<int>(k)]->Matches(definition))
            continue;
        if (killedByPlayer)
            m_objectiveCounters[k].killed += count;
        else
            m_objectiveCounters[k].escaped += count;
        m_refreshObjectives = true;
    }
}

void MissionManager::DeliverResupply() {
    if (!m_current)
        return;
    const Mission& mission = *m_current;
    m_screens->AddMessage(GetGameText(GameTextId::kResupplyDelivered));

    float r = Uniform(mission.resupplyHealth.min, mission.resupplyHealth.max);
    float current = m_players->LocalHealth();
    // Never more than the mission's health, and never taken away from a player above it.
    float amount = std::max(0.0f, std::min(r * mission.playerHealth, mission.playerHealth - current));
    if (current > 0) {
        m_players->AddHealthResupplied(amount);
        m_players->SetLocalHealth(current + amount);
    }
    for (int kind = 0; kind < kAmmoKindCount; ++kind) {
        float share = Uniform(mission.resupplyAmmo.min, mission.resupplyAmmo.max);
        // The room below the mission's rounds; a kind held above them (an empty kind reads 1 in god mode
        // when the mission gives none) gets nothing rather than losing rounds.
        int room = mission.ammo[kind] - m_players->AmmoCount(kind);
        int add = static_cast<int>(
            std::min(static_cast<float>(mission.ammo[kind]) * share, static_cast<float>(room)));
        if (add < 0)
            add = 0;
        m_players->AddAmmoResupplied(kind, add);
        m_players->AddLocalAmmo(kind, add);
    }
}

TypeInfo* MissionManager::GetGunGuys() {
    const char* name = m_current ? m_current->name.c_str() : "";
    FatalCondition(m_current && m_current->gunGuys,
                   "Higgins boat in a mission where gunGuys was not specified, see mission %s", name);
    return m_current ? m_current->gunGuys : nullptr;
}

TypeInfo* MissionManager::GetMortarGuys() {
    const char* name = m_current ? m_current->name.c_str() : "";
    FatalCondition(m_current && m_current->mortarGuys,
                   "Higgins boat in a mission where mortarGuys was not specified, see mission %s", name);
    return m_current ? m_current->mortarGuys : nullptr;
}

TypeInfo* MissionManager::GetTanks() {
    const char* name = m_current ? m_current->name.c_str() : "";
    FatalCondition(m_current && m_current->tanks,
                   "LCT or LST in a mission where tanks was not specified, see mission %s", name);
    return m_current ? m_current->tanks : nullptr;
}
