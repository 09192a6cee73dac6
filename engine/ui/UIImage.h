// One picture of the UI image table (UI.ini): a named rectangle of a texture.
#pragma once

class Texture;

struct UIImage {
    static constexpr int kNameSize = 32;
    static constexpr int kFileSize = 262;

    char name[kNameSize] = "";
    char file[kFileSize] = "";
    // One reference held by the UI manager; null when the file could not be found.
    Texture* texture = nullptr;
    int sourceX = 0, sourceY = 0, width = 0, height = 0;
};
