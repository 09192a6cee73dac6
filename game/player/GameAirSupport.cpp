// The special attacks handed to the airplane manager.
#include "game/player/GameAirSupport.h"

#include "battlefield/airplanes/AirplaneManager.h"
#include "battlefield/airplanes/AirplaneType.h"

namespace {

AirplaneType* AsAirplane(TypeInfo* record) {
    return g_airplaneManager ? dynamic_cast<AirplaneType*>(record) : nullptr;
}

} // namespace

int GameAirSupport::AirStrike(int planes, TypeInfo* airplane) {
    AirplaneType* type = AsAirplane(airplane);
    return type ? g_airplaneManager->SpecialAttackAirStrike(planes, type) : 0;
}

int GameAirSupport::TorpedoRun(int planes, TypeInfo* airplane, const platform::Vec3& direction) {
    AirplaneType* type = AsAirplane(airplane);
    return type ? g_airplaneManager->SpecialAttackTorpedoRun(planes, type, direction) : 0;
}

int GameAirSupport::BombingRun(int planes, TypeInfo* airplane, const platform::Vec3& direction) {
    AirplaneType* type = AsAirplane(airplane);
    return type ? g_airplaneManager->SpecialAttackBombingRun(planes, type, direction) : 0;
}
