// The ripple record: four ranges and the texture.
#include "battlefield/effects/RippleEffectType.h"

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

RippleEffectType::RippleEffectType(IniFile& ini) : TypeInfo(ini) {
    ini.GetRange("startSize", startSize);
    ini.GetRange("expandRate", expandRate);
    ini.GetRange("lifeTime", lifeTime);
    ini.GetRange("fadeTime", fadeTime);
    const char* file = "";
    if (ini.GetString("textureFile", file) && g_engine)
        texture = g_engine->LoadTexture(file, false);
}

RippleEffectType::~RippleEffectType() {
    if (texture)
        texture->Release();
}

TypeInfo* RippleEffectType::Create(IniFile& ini, TypeDatabase&) {
    return new RippleEffectType(ini);
}
