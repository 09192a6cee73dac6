// PlayerLink: what the battlefield's units may ask of the players. The player manager lives in the game
// layer; it implements this interface and Game::Init hands it over with SetPlayerLink before the type
// database loads (the unit definitions look their scoring groups up while they load).
#pragma once

#include "platform/math/MathTypes.h"

#include <cstdint>

struct ScoringGroup;

class PlayerLink {
public:
    virtual ~PlayerLink() = default;

    // The scoring group of the name (case-insensitive), null when there is none.
    virtual ScoringGroup* FindScoringGroup(const char* name) = 0;

    // Credits a kill of a unit of the group to the player with the network id killerId, 0 for the local
    // player. Only the machine that decides kills calls it (single player, or the host).
    virtual void CreditKill(ScoringGroup* group, uint32_t killerId) = 0;

    // The point the enemy's units aim at: the position of one of the players' seats.
    virtual platform::Vec3 PickEnemyAimPoint() = 0;

    // One support plane of the player's special attack in slot (0 air strike, 1 torpedo run, 2 bombing
    // run, 3 any other) has ended; shotDown when the enemy shot it down.
    virtual void SpecialAttackPlaneDone(int slot, bool shotDown) = 0;

    // Seconds left of the player's running air strike, 0 when none runs.
    virtual float AirStrikeTimeLeft() = 0;

    // The players' seats a hostile fighter strafes: how many there are and where each stands. None by
    // default.
    virtual int GetSeatCount() const { return 0; }
    virtual platform::Vec3 GetSeatPosition(int /*seat*/) const { return {}; }

    // The running mission's difficulty: 0 Recruit, 1 Soldier, 2 Veteran. Soldier by default.
    virtual int GetDifficulty() { return 1; }
};

// The link Game::Init handed over, null when there is none (a unit then asks nothing of the players).
PlayerLink* GetPlayerLink();
void SetPlayerLink(PlayerLink* link);
