// One of the HUD's ten objective lines: a text with a bullet before it.
#pragma once

class Sprite;
class TextObject;

struct ObjectiveLine {
    int x = 0;
    int y = 0;
    TextObject* text = nullptr;
    Sprite* bullet = nullptr;
};
