// Names of the gun and ammunition kinds.
#include "game/player/GunKind.h"

#include <strings.h>

namespace {
const char* const kAmmoNames[kAmmoKinds] = {"30cal", "45cal", "50cal",   "40mm",         "105mm",
                                            "155mm", "203mm", "Bazooka", "SuperBazooka", "Grenade"};
const char* const kGunKindNames[] = {"MACHINE_GUN", "BAZOOKA", "ARTILLERY", "GRENADE"};
} // namespace

const char* AmmoKindName(int kind) {
    return kind >= 0 && kind < kAmmoKinds ? kAmmoNames[kind] : "";
}

int ParseAmmoKind(const char* text) {
    for (int kind = 0; text && kind < kAmmoKinds; ++kind)
        if (strcasecmp(text, kAmmoNames[kind]) == 0)
            return kind;
    return -1;
}

int ParseGunKind(const char* text) {
    for (int kind = 0; text && kind < 4; ++kind)
        if (strcasecmp(text, kGunKindNames[kind]) == 0)
            return kind;
    return -1;
}
