// How mouse movement along one axis turns into aim while a gun is in the hand: slow movements use factor,
// fast ones approach factorMax; between unitsMin and unitsMax of movement the factor follows t^power.
#pragma once

struct MouseCurve {
    float factor = 0;
    float factorMax = 0;
    float unitsMin = 0;
    float unitsMax = 100;
    float power = 2;

    // The factor for a movement of m units (either sign). With unitsMax equal to (or below) unitsMin the
    // curve is a step: factorMax from unitsMin on.
    float FactorFor(float m) const;
};
