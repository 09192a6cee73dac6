// What the mission manager asks of the player manager: the local player's loadout, health and ammunition,
// the statistics, the special attacks, the seats and the networked players' ready flags, and the ammunition
// kind of a Gun definition. The base class answers as a game without a player manager: no local player
// (health and ammunition read 0, writes change nothing), no guns with ammunition, every player ready.
// Game::Init hands the mission manager the player manager's; tests hand it their own.
#pragma once

#include <cstdint>

class TypeInfo;

class MissionPlayers {
public:
    virtual ~MissionPlayers() = default;

    // The AmmoKind (0-9) of a Gun definition; -1 when unknown (its rounds are then not counted).
    virtual int AmmoType(const TypeInfo& /*gun*/) const { return -1; }

    virtual void StartSinglePlayer() {}
    virtual void ClearKills() {}
    virtual void ClearScores() {}
    virtual void RemoveAllGuns() {}
    virtual void AddGun(TypeInfo* /*gun*/) {}
    virtual void ClearHealth() {}
    virtual void SetMissionOver(bool /*over*/) {}

    // The local player (none: 0 and no change).
    virtual float LocalHealth() const { return 0; }
    virtual void SetLocalHealth(float /*health*/) {}
    // Rounds of an AmmoKind the local player holds (PlayerManager::AmmoCount: in god mode an empty kind
    // reads 1).
    virtual int AmmoCount(int /*kind*/) const { return 0; }
    virtual void SetLocalAmmo(int /*kind*/, int /*rounds*/) {}
    virtual void AddLocalAmmo(int /*kind*/, int /*rounds*/) {}
    // The resupply statistics of the mission.
    virtual void AddHealthResupplied(float /*amount*/) {}
    virtual void AddAmmoResupplied(int /*kind*/, int /*rounds*/) {}

    // Special attack 0 (air strike), 1 (torpedo run) or 2 (bombing run).
    virtual void SetSpecialAttack(int /*slot*/, TypeInfo* /*airplane*/, int /*planes*/, float /*reloadTime*/,
                                  float /*attackTime*/) {}
    virtual void SnapshotStats() {}
    // Whether the local player's artillery, and any other gun, has ammunition.
    virtual void GetGunKindsWithAmmo(bool& artillery, bool& other) const { artillery = other = false; }
    // Single player: the profile's level count reaches the mission (saves the player file).
    virtual void EnsureLevelCount(int /*missionIndex*/) {}
    virtual void WriteMissionStats() {}

    // Networked sessions.
    virtual void ClearSeats() {}
    virtual void StartHostGame() {}
    virtual void ClearMissionReady() {}
    // The player of that network id gets its ready flag; an id that is no player changes nothing.
    virtual void SetMissionReady(uint32_t /*playerId*/) {}
    virtual bool AllMissionReady() const { return true; }
};
