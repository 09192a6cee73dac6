// One process-wide list of candidates from which one is drawn at random (a target among those in range,
// say). Lives for the whole run; PickAndClear empties it for the next choice.
#pragma once

class RandomPicker {
public:
    // Appends a candidate; returns the new count. The list grows by 100 entries when full.
    static int Add(int value);
    // A random entry (index GameRand() mod count), or -1 when the list is empty; the list is emptied.
    static int PickAndClear();
    static int GetCount();
};
