// One boatType entry of a mission wave: how many boats of a Boat definition the wave sends, the quota of
// their kills, and what a carrier among them launches.
#pragma once

class TypeInfo;

struct WaveBoatGroup {
    int count = 0;
    // Kills of this definition needed before the wave may end on quotas (0: none).
    int quota = 0;
    TypeInfo* boat = nullptr;
    // For a CARRIER only (from its carrierWaves entry): launch waves, planes per launch wave and the
    // Airplane definition launched; the airplane stays null for any other boat.
    int carrierWaves = 0;
    int planesPerCarrierWave = 0;
    TypeInfo* carrierAirplane = nullptr;
};
