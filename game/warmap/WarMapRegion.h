// One region of the campaign map: a province (0-11) or the enemy island (12), its model parts and flags,
// its colour and the state that animates it.
#pragma once

namespace warmap {
constexpr int kMaxRegionParts = 20;
}

// What a region does each frame; see WarMapModel::Update.
enum class RegionState {
    kIdle = 0,
    kDone = 1,
    kHeld = 2,
    kEnemy = 3,
    kBeingTakenBack = 4,
    kFlash = 5,
    kFalling = 6,
    kFallen = 7,
    kLowering = 8,
    kIslandReddening = 9,
    kFreeing = 10,
    kFreed = 11,
    kStill = 12,
    kNextProvince = 13,
};

struct WarMapRegion {
    int parts[warmap::kMaxRegionParts] = {};
    int partCount = 0;
    // Node indices; -1 for the island and a province without them.
    int alliedFlag = -1;
    int enemyFlag = -1;
    // The allied flag's origin in the model's first pose.
    float flagPosition[3] = {0, 0, 0};
    float colour[3] = {1, 1, 1};
    RegionState state = RegionState::kIdle;
    // Seconds before progress starts running.
    float delay = 0;
    float progress = 0;
    // Seconds for progress 0 to 1.
    float duration = 1;
};
