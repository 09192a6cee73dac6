// One of the HUD's four player panels: two blended health pictures over a shadow, a health bar, the
// player's name and score.
#pragma once

class Sprite;
class TextObject;

struct HealthPanel {
    int x = 0;
    int y = 0;
    bool used = false;
    float healthFraction = 1.0f;
    int score = 0;
    Sprite* shadow = nullptr;
    Sprite* layer1 = nullptr;
    Sprite* layer2 = nullptr;
    TextObject* name = nullptr;
    Sprite* barBackground = nullptr;
    Sprite* bar = nullptr;
    TextObject* label = nullptr;
    TextObject* scoreText = nullptr;
};
