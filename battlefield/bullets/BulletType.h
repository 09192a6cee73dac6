// BulletType ("Bullet", "Chunk"): one kind of projectile, from a rifle bullet to a torpedo or a piece of
// debris: its ballistics, its damage, how it is drawn, its trail and explosion effects, its ribbon and its
// own impact table. The bullet manager flies it; the guns of every side name it.
#pragma once

#include "battlefield/bullets/BulletVisual.h"
#include "engine/defs/TypeInfo.h"

class EffectType;
class ImpactsType;
class IniFile;
class Model;
class Texture;
class TypeDatabase;

class BulletType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Bullet";
    static constexpr const char* kChunkCategory = "Chunk";
    // The name of each projectile's own impact table, followed by a running number.
    static constexpr const char* kCustomImpactsName = "Custom Impacts";

    // Reads the projectile keys of the reader's current category in key order and builds the own impact
    // table (registered with the database). With readVisual the visual keys are read as well; a piece of a
    // chunk explosion gets its visual from the explosion instead. Bad or missing values, textures, models
    // and nodes are data errors; the run goes on with a null texture or model.
    BulletType(IniFile& ini, TypeDatabase& database, bool readVisual);
    // Releases the sprite or strip texture, the model reference and the ribbon texture.
    ~BulletType() override;
    // "Bullet" and "Chunk" categories: with the visual.
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    // Downward acceleration is gravity x 300 units per second squared.
    float gravity = 0;
    float life = 0;
    // Direct-hit damage; 0 for a projectile with a splash radius, whose damage is its splash damage.
    float damage = 0;
    float splashDamage = 0;
    float splashRadius = 0;
    bool armorPiercing = true;
    // Horizontal slowing, units per second per second, above 100 units per second.
    float drag = 0;
    bool isTorpedo = false;
    float torpedoDepth = 0;
    float torpedoAccel = 0;
    float torpedoSpeed = 0;
    EffectType* trailEffect = nullptr;
    EffectType* explodeEffect = nullptr;
    ImpactsType* impacts = nullptr;

    // The ribbon trail: the arguments of the TrailStrip each shot gets; no ribbon without a texture.
    Texture* ribbonTexture = nullptr;
    int ribbonRed = 255;
    int ribbonGreen = 255;
    int ribbonBlue = 255;
    float ribbonLength = 1;
    float ribbonRenderInterval = 0.2f;
    float ribbonStartWidth = 50;
    float ribbonEndWidth = 50;
    bool ribbonFaceCamera = true;
    bool ribbonFadeAtEnd = true;
    float ribbonUvScrollSpeed = 0;

    BulletVisual visual = kBulletSprite;
    // SPRITE and STRIP.
    Texture* texture = nullptr;
    // SPRITE.
    float radius = 0;
    // MODEL: one reference on the model; node -1 when it was not found.
    Model* model = nullptr;
    int node = -1;
    // MODEL: the node's own scale at time 0 of the first animation times key "scale"; 1 for the others,
    // so that a spinning sprite or strip keeps unit rows.
    float scale = 1;
    // STRIP.
    float length = 0;
    float width = 0;
};

// The texture of a file through the engine's texture manager; a file that cannot be read is the data error
// "failed to load texture %s, see %s : %s" (file, record, ini path) and gives null, as does having no
// engine.
Texture* LoadBulletTexture(const char* file, const TypeInfo& record);
// The model of a file through the engine's model cache, one reference for the caller; a file that cannot
// be read is the data error "could not load model %s" and gives null, as does having no engine.
Model* LoadBulletModel(const char* file);
// The node's own scale at time 0 of the model's first animation.
float NodeRestScale(const Model& model, int node);
