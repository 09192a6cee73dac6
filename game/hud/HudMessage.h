// One scrolling message line of the HUD: its place, its text, its bullet and how long it still shows.
#pragma once

class Sprite;
class TextObject;

struct HudMessage {
    int x = 0;
    int y = 0;
    TextObject* text = nullptr;
    // Seconds of real time left.
    float life = 0;
    Sprite* bullet = nullptr;
};
