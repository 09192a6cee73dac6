// The projectile record: ballistics, damage, effects, own impact table, ribbon and visual.
#include "battlefield/bullets/BulletType.h"

#include "battlefield/bullets/ImpactsType.h"
#include "battlefield/effects/EffectType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/render/Texture.h"

#include <strings.h>

namespace {
void ReadOptionalFloat(IniFile& ini, const char* key, float& out) {
    if (ini.HasEntry(key))
        ini.GetFloat(key, out);
}
void ReadOptionalInt(IniFile& ini, const char* key, int& out) {
    if (ini.HasEntry(key))
        ini.GetInt(key, out);
}
void ReadOptionalBool(IniFile& ini, const char* key, bool& out) {
    if (ini.HasEntry(key))
        ini.GetBool(key, out);
}
} // namespace

Texture* LoadBulletTexture(const char* file, const TypeInfo& record) {
    Texture* texture = nullptr;
    // The texture manager stops the program on a file it cannot open: look first.
    if (g_engine && FileReadable(file))
        texture = g_engine->LoadTexture(file, false);
    IniCheck(texture != nullptr || !g_engine, "failed to load texture %s, see %s : %s", file,
             record.GetName().c_str(), record.GetIniPath());
    return texture;
}

Model* LoadBulletModel(const char* file) {
    ModelCache* cache = g_engine ? g_engine->GetModelCache() : nullptr;
    // The cache stops the program on a file it cannot read: look first.
    Model* model = cache && FileReadable(file) ? cache->Load(file) : nullptr;
    IniCheck(model != nullptr || !cache, "could not load model %s", file);
    return model;
}

float NodeRestScale(const Model& model, int node) {
    platform::Matrix local;
    float scale = 1;
    model.GetNodeLocalMatrix(node, local, scale, 0, 0);
    return scale;
}

BulletType::BulletType(IniFile& ini, TypeDatabase& database, bool readVisual) : TypeInfo(ini) {
    ini.GetFloat("gravity", gravity);
    ini.GetFloat("life", life);
    ini.GetFloat("damage", damage);
    ReadOptionalFloat(ini, "splashRadius", splashRadius);
    if (splashRadius > 0) {
        splashDamage = damage;
        damage = 0;
    }
    ReadOptionalBool(ini, "armorPiercing", armorPiercing);
    ReadOptionalFloat(ini, "drag", drag);
    if (ini.HasEntry("torpedoAccel")) {
        isTorpedo = true;
        ini.GetFloat("torpedoDepth", torpedoDepth);
        ini.GetFloat("torpedoAccel", torpedoAccel);
        ini.GetFloat("torpedoSpeed", torpedoSpeed);
    }
    const char* name = "";
    if (ini.HasEntry("trailEffect") && ini.GetString("trailEffect", name))
        AddLink(trailEffect, name, EffectType::kCategory);
    if (ini.HasEntry("explodeEffect") && ini.GetString("explodeEffect", name))
        AddLink(explodeEffect, name, EffectType::kCategory);

    // The own impact table reads the impact keys of this same section.
    impacts = new ImpactsType(ini);
    impacts->SetCategory(ImpactsType::kCategory);
    impacts->SetIniPath(ini.GetPath());
    database.AddAnonymous(impacts, kCustomImpactsName);
    AddLink(impacts, nullptr, nullptr);

    if (ini.HasEntry("ribbonTexture") && ini.GetString("ribbonTexture", name)) {
        ribbonTexture = LoadBulletTexture(name, *this);
        ReadOptionalInt(ini, "ribbonred", ribbonRed);
        ReadOptionalInt(ini, "ribbongreen", ribbonGreen);
        ReadOptionalInt(ini, "ribbonblue", ribbonBlue);
        ReadOptionalFloat(ini, "ribbonlength", ribbonLength);
        ribbonRenderInterval = ribbonLength * 0.2f;
        ReadOptionalFloat(ini, "ribbonrenderInterval", ribbonRenderInterval);
        if (ini.HasEntry("ribbonWidth")) {
            ini.GetFloat("ribbonWidth", ribbonStartWidth);
            ribbonEndWidth = ribbonStartWidth;
        } else {
            ReadOptionalFloat(ini, "ribbonstartWidth", ribbonStartWidth);
            ReadOptionalFloat(ini, "ribbonendWidth", ribbonEndWidth);
        }
        ReadOptionalBool(ini, "ribbonfaceCamera", ribbonFaceCamera);
        ReadOptionalBool(ini, "ribbonfadeAtEnd", ribbonFadeAtEnd);
        ReadOptionalFloat(ini, "ribbonuvScrollSpeed", ribbonUvScrollSpeed);
    }

    if (!readVisual)
        return;
    const char* type = "";
    if (!ini.GetString("type", type))
        return;
    if (strcasecmp(type, "SPRITE") == 0) {
        visual = kBulletSprite;
        if (ini.GetString("textureFile", name))
            texture = LoadBulletTexture(name, *this);
        ini.GetFloat("radius", radius);
    } else if (strcasecmp(type, "MODEL") == 0) {
        visual = kBulletModel;
        if (ini.GetString("modelFile", name))
            model = LoadBulletModel(name);
        if (ini.GetString("nodeName", name) && model) {
            node = model->FindNode(name, -1, false);
            IniCheck(node >= 0, "could not find nodeName %s, see %s : %s", name, GetName().c_str(),
                     ini.GetPath());
        }
        float factor = 1;
        ReadOptionalFloat(ini, "scale", factor);
        scale = (model && node >= 0 ? NodeRestScale(*model, node) : 1.0f) * factor;
    } else if (strcasecmp(type, "STRIP") == 0) {
        visual = kBulletStrip;
        if (ini.GetString("textureFile", name))
            texture = LoadBulletTexture(name, *this);
        ini.GetFloat("length", length);
        ini.GetFloat("width", width);
    } else {
        IniCheck(false, "invalid chunk type, see file %s", ini.GetPath());
    }
}

BulletType::~BulletType() {
    if (texture)
        texture->Release();
    if (model)
        model->Release();
    if (ribbonTexture)
        ribbonTexture->Release();
}

TypeInfo* BulletType::Create(IniFile& ini, TypeDatabase& database) {
    return new BulletType(ini, database, true);
}
