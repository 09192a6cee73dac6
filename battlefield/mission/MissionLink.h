// MissionLink: what the battlefield may ask of the mission that is being played. The mission manager lives
// in the game layer; it implements this interface and Game::Init hands it to the battlefield's managers.
// A manager that was given none behaves as if no mission were running.
#pragma once

class TypeInfo;

class MissionLink {
public:
    virtual ~MissionLink() = default;

    // True while the mission is in its Running state (waves under way, not loading, fading or scoring).
    virtual bool IsMissionRunning() const = 0;

    // Reports units that left play, once per unit or per group: killed (killedByPlayer), or landed, sailed
    // or flown away (killedByPlayer false). isResupplyUnit is set for the transport airplane and the cargo
    // ship, whose kill delivers a resupply to the player.
    virtual void OnUnitKilled(TypeInfo* definition, bool killedByPlayer, bool isResupplyUnit, int count) = 0;

    // The cargo of the landing craft: the running mission's riflemen, mortar men and tanks. A mission that
    // names none of the kind asked for is fatal (the data sends a landing craft it cannot fill).
    virtual TypeInfo* GetGunGuys() = 0;
    virtual TypeInfo* GetMortarGuys() = 0;
    virtual TypeInfo* GetTanks() = 0;
};
