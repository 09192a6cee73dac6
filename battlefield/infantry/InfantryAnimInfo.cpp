// Reading a trooper animation table and its textures.
#include "battlefield/infantry/InfantryAnimInfo.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/render/Texture.h"

#include <cstdio>
#include <strings.h>

const char* const kTroopAnimFiles[3] = {"TroopA.ini", "TroopB.ini", "TroopC.ini"};
InfantryAnimInfo* g_troopAnimInfo[3] = {};

InfantryAnimInfo::InfantryAnimInfo(const char* path) {
    Log("Started to load infantry anim info, see file new.ini");
    IniFile ini(path);
    Read(ini);
    Log("Finished loading infantry anim info, see file new.ini");
}

InfantryAnimInfo::InfantryAnimInfo(const char* path, const std::string& text) {
    Log("Started to load infantry anim info, see file new.ini");
    IniFile ini(path, text);
    Read(ini);
    Log("Finished loading infantry anim info, see file new.ini");
}

InfantryAnimInfo::~InfantryAnimInfo() {
    ReleaseTextures();
}

void InfantryAnimInfo::Read(IniFile& ini) {
    const char* path = ini.GetPath();
    ini.FindCategory("Strips");
    ini.GetInt("numStrips", stripCount);
    IniCheck(stripCount >= 0, "numStrips %d is negative, see %s", stripCount, path);
    if (stripCount < 0)
        stripCount = 0;
    strips.resize(static_cast<size_t>(stripCount));
    for (InfantryStrip& strip : strips)
        ini.GetStringCopy("strip", strip.name);
    ini.GetInt("numTextures", textureCount);
    IniCheck(textureCount >= 0, "numTextures %d is negative, see %s", textureCount, path);
    if (textureCount < 0)
        textureCount = 0;
    textures.resize(static_cast<size_t>(textureCount));
    char key[32];
    for (int i = 0; i < textureCount; ++i) {
        std::snprintf(key, sizeof key, "texture%d", i);
        const char* file = "";
        if (ini.GetString(key, file))
            std::snprintf(textures[static_cast<size_t>(i)].fileName, sizeof textures[0].fileName, "%s", file);
    }
    for (InfantryStrip& strip : strips) {
        if (!ini.FindCategory(strip.name.c_str()))
            continue;
        int count = 0;
        ini.GetInt("numFrames", count);
        IniCheck(count >= 0, "strip %s: numFrames %d is negative, see %s", strip.name.c_str(), count, path);
        IniCheck(count != 0, "strip %s has no frames, see %s", strip.name.c_str(), path);
        strip.frameCount = count > 0 ? count : 0;
        strip.frames.resize(static_cast<size_t>(strip.frameCount));
        for (int k = 0; k < strip.frameCount; ++k) {
            StripFrame& frame = strip.frames[static_cast<size_t>(k)];
            std::snprintf(key, sizeof key, "t%d", k);
            if (ini.GetInt(key, frame.texture))
                IniCheck(frame.texture >= 0 && frame.texture < textureCount,
                         "strip %s frame %d: texture %d is not one of the %d textures, see %s",
                         strip.name.c_str(), k, frame.texture, textureCount, path);
            std::snprintf(key, sizeof key, "s%d", k);
            ini.GetPair(key, frame.sizeX, frame.sizeY);
            std::snprintf(key, sizeof key, "o%d", k);
            ini.GetPair(key, frame.offsetX, frame.offsetY);
            std::snprintf(key, sizeof key, "u%d", k);
            ini.GetMinMax(key, frame.u0, frame.u1);
            std::snprintf(key, sizeof key, "v%d", k);
            ini.GetMinMax(key, frame.v0, frame.v1);
        }
    }
}

void InfantryAnimInfo::LoadTextures() {
    for (StripTexture& texture : textures)
        if (!texture.texture && g_engine)
            texture.texture = g_engine->LoadTexture(texture.fileName, false);
}

void InfantryAnimInfo::ReleaseTextures() {
    for (StripTexture& texture : textures)
        if (texture.texture) {
            texture.texture->Release();
            texture.texture = nullptr;
        }
}

int InfantryAnimInfo::FindStrip(const char* name) const {
    for (size_t i = 0; i < strips.size(); ++i)
        if (strcasecmp(strips[i].name.c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

const InfantryStrip* InfantryAnimInfo::GetStrip(int index) const {
    if (index < 0 || index >= static_cast<int>(strips.size()))
        return nullptr;
    return &strips[static_cast<size_t>(index)];
}

Texture* InfantryAnimInfo::GetTexture(int index) const {
    if (index < 0 || index >= static_cast<int>(textures.size()))
        return nullptr;
    return textures[static_cast<size_t>(index)].texture;
}
