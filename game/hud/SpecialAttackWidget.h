// One of the HUD's three special-attack widgets: a ring with the attack's key icon, a radar sweep while it
// reloads, six lights and the key letter or the reload timer.
#pragma once

class Sprite;
class TextObject;

struct SpecialAttackWidget {
    static constexpr int kLightCount = 6;
    enum Mode { kHidden = 1, kReady = 2, kInFlight = 3, kReloading = 4 };

    Sprite* ring = nullptr;
    Sprite* radar = nullptr;
    Sprite* keyIcon = nullptr;
    Sprite* lights[kLightCount] = {};
    TextObject* keyLetter = nullptr;
    float radarAngle = 0;
    TextObject* timer = nullptr;
    int mode = kHidden;
};
