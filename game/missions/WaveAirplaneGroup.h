// One airplaneType entry of a mission wave: how many airplanes of an Airplane definition the wave sends
// and the quota of their kills.
#pragma once

class TypeInfo;

struct WaveAirplaneGroup {
    int count = 0;
    int quota = 0;
    TypeInfo* airplane = nullptr;
};
