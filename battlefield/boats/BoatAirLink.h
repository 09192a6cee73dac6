// BoatAirLink: what the boats ask of the airplanes: a carrier's planes (made on its deck, carried, launched
// along it, killed with it) and the players' airplanes its anti-aircraft guns pick as targets. The airplane
// manager implements it and Game::Init hands it to the boat manager; without one a carrier launches
// nothing and anti-aircraft guns find no target.
#pragma once

#include "platform/math/MathTypes.h"

#include <vector>

class Airplane;
class SplinePath;
class TypeInfo;
struct ScoringGroup;

struct BoatAirTarget {
    Airplane* plane = nullptr;
    platform::Vec3 position;
    platform::Vec3 velocity;
};

class BoatAirLink {
public:
    virtual ~BoatAirLink() = default;

    // A new plane of the type waiting on the deck of the carrier with that boat index (no start delay).
    virtual Airplane* CreateCarrierPlane(TypeInfo* planeType, int carrierIndex) = 0;
    // In play (not killed, not flown away).
    virtual bool IsAlive(Airplane* plane) = 0;
    virtual bool IsFlying(Airplane* plane) = 0;
    // From here on the plane flies its own path.
    virtual void SetFlying(Airplane* plane) = 0;
    virtual void Kill(Airplane* plane, bool credited) = 0;
    virtual void Deactivate(Airplane* plane) = 0;
    virtual SplinePath* GetPath(Airplane* plane) = 0;
    // Places a plane that rides on the deck: its model's root matrix and its motion values.
    virtual void Ride(Airplane* plane, const platform::Matrix& root, const platform::Vec3& position,
                      const platform::Vec3& direction, float bank, const platform::Vec3& velocity,
                      float speed) = 0;
    // The players' airplanes (good guys) in play, with where they are and how they move.
    virtual void GetFriendlyPlanes(std::vector<BoatAirTarget>& out) = 0;
    // The scoring group of an airplane definition.
    virtual ScoringGroup* GetScoringGroup(TypeInfo* planeType) = 0;
};
