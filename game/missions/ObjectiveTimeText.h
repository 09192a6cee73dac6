// One objectiveTimeText entry of a special mission: a line shown while its wave runs, with the countdown's
// minutes and seconds.
#pragma once

#include <string>

struct ObjectiveTimeText {
    // 0-based wave.
    int wave = 0;
    std::string text;
};
