// The kinds of the player's guns and the kinds of their ammunition. AmmoKind indexes the player's
// ammunition counts, a mission's loadout and the blocks of the mission statistics file.
#pragma once

enum GunKind : int {
    MACHINE_GUN = 0,
    BAZOOKA = 1,
    ARTILLERY = 2,
    GRENADE = 3,
};

enum AmmoKind : int {
    kAmmo30cal = 0,
    kAmmo45cal = 1,
    kAmmo50cal = 2,
    kAmmo40mm = 3,
    kAmmo105mm = 4,
    kAmmo155mm = 5,
    kAmmo203mm = 6,
    kAmmoBazooka = 7,
    kAmmoSuperBazooka = 8,
    kAmmoGrenade = 9,
};

inline constexpr int kAmmoKinds = 10;

// "30cal" ... "Grenade", as the data writes them; "" outside 0-9.
const char* AmmoKindName(int kind);
// The kind whose name equals text without regard to case; -1 for none.
int ParseAmmoKind(const char* text);
// "MACHINE_GUN", "BAZOOKA", "ARTILLERY" or "GRENADE" without regard to case; -1 for anything else.
int ParseGunKind(const char* text);
