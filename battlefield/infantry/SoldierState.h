// SoldierState: what a soldier is doing; also the index of its definition's strip list to play.
#pragma once

enum SoldierState : int {
    kSoldierIdle = 0,
    kSoldierWalkingLeft = 1,
    kSoldierWalkingFastLeft = 2,
    kSoldierWalkingRight = 3,
    kSoldierWalkingFastRight = 4,
    kSoldierThrowingGrenade = 5,
    kSoldierAiming = 6,
    kSoldierUnaiming = 7,
    kSoldierFiring = 8,
    kSoldierSettingUpMortar = 9,
    kSoldierReloadingAndFiring = 10,
    kSoldierIdlingWhileSetup = 11,
    kSoldierDyingFromShot = 12,
    kSoldierDyingFromShotLeft = 13,
    kSoldierDyingFromShotRight = 14,
    kSoldierDyingFromExplosion = 15,
    kSoldierDyingWhileSetupFromShot = 16,
    kSoldierDyingWhileSetupFromExplosion = 17,
    kSoldierDyingWhileStandingFromShot = 18,
    kSoldierDyingWhileStandingFromExplosion = 19,
    kSoldierStateCount = 20,
};

inline bool IsWalkingState(int state) {
    return state >= kSoldierWalkingLeft && state <= kSoldierWalkingFastRight;
}

inline bool IsDyingState(int state) {
    return state >= kSoldierDyingFromShot;
}

// The mortar man's set-up states (setting up, reloading and firing, idling).
inline bool IsSetUpState(int state) {
    return state >= kSoldierSettingUpMortar && state <= kSoldierIdlingWhileSetup;
}
