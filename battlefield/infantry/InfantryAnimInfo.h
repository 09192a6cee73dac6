// InfantryAnimInfo: one trooper animation table ("TroopA.ini", "TroopB.ini", "TroopC.ini"). A soldier is a
// camera-facing sprite whose picture is one frame of a named strip; each frame is a rectangle of one of the
// table's textures with its own sprite scale and pivot. Strips play at 15 frames per second (Soldier).
//
// The three tables are shared by every infantry definition that names them (g_troopAnimInfo): the first
// definition of a number reads its table, the first one destroyed deletes it.
#pragma once

#include <string>
#include <vector>

class Texture;

struct StripFrame {
    // Index into the table's textures.
    int texture = 0;
    // The sprite's scale along the viewer's left and up, in units of the soldier's size.
    float sizeX = 0, sizeY = 0;
    // The sprite's pivot.
    float offsetX = 0, offsetY = 0;
    // The texture rectangle from left u, top v to right u, bottom v.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct InfantryStrip {
    std::string name;
    int frameCount = 0;
    std::vector<StripFrame> frames;
};

struct StripTexture {
    char fileName[260] = "";
    // Null while not loaded (or when the picture gave no texture).
    Texture* texture = nullptr;
};

class InfantryAnimInfo {
public:
    // Reads the trooper file (a missing file is fatal). Counts below 0, a strip without frames and a
    // texture number outside the file's list are data errors naming the file and the strip; such a frame
    // keeps its number and draws no texture.
    explicit InfantryAnimInfo(const char* path);
    // The same from ini text standing for the file at path.
    InfantryAnimInfo(const char* path, const std::string& text);
    // Releases the loaded textures.
    virtual ~InfantryAnimInfo();
    InfantryAnimInfo(const InfantryAnimInfo&) = delete;
    InfantryAnimInfo& operator=(const InfantryAnimInfo&) = delete;

    // Loads every texture that is not loaded yet through the engine's texture manager.
    void LoadTextures();
    // Releases every loaded texture and clears its reference.
    void ReleaseTextures();

    // The strip of that name (case-insensitive), -1 when there is none.
    int FindStrip(const char* name) const;
    // The strip of an index, null outside the table.
    const InfantryStrip* GetStrip(int index) const;
    // The texture of a frame's number, null outside the list or while not loaded.
    Texture* GetTexture(int index) const;

    int stripCount = 0;
    std::vector<InfantryStrip> strips;
    int textureCount = 0;
    std::vector<StripTexture> textures;

private:
    void Read(class IniFile& ini);
};

// The trooper files of the three tables, by number.
extern const char* const kTroopAnimFiles[3];
// The shared tables: 0 "TroopA.ini", 1 "TroopB.ini", 2 "TroopC.ini"; null until a definition reads one and
// after the first definition using it is destroyed.
extern InfantryAnimInfo* g_troopAnimInfo[3];
