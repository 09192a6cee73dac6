// Registration of the projectile definition kinds.
#include "battlefield/bullets/BulletKinds.h"

#include "battlefield/bullets/BulletType.h"
#include "battlefield/bullets/ChunkExplosionType.h"
#include "battlefield/bullets/ImpactsType.h"
#include "engine/defs/TypeDatabase.h"

void RegisterBulletKinds(TypeDatabase& database) {
    database.RegisterKind(ImpactsType::kCategory, ImpactsType::Create);
    database.RegisterKind(BulletType::kCategory, BulletType::Create);
    database.RegisterKind(BulletType::kChunkCategory, BulletType::Create);
    database.RegisterKind(ChunkExplosionType::kCategory, ChunkExplosionType::Create);
}
