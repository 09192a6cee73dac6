// Registration of the effect definition kinds.
#include "battlefield/effects/EffectKinds.h"

#include "battlefield/effects/AmbientSoundsType.h"
#include "battlefield/effects/BubblySoundEffectType.h"
#include "battlefield/effects/EffectType.h"
#include "battlefield/effects/ParticleEffectType.h"
#include "battlefield/effects/RippleEffectType.h"
#include "battlefield/effects/SoundEffectType.h"
#include "engine/defs/TypeDatabase.h"

void RegisterEffectKinds(TypeDatabase& database) {
    database.RegisterKind(ParticleEffectType::kCategory, ParticleEffectType::Create);
    database.RegisterKind(SoundEffectType::kCategory, SoundEffectType::Create);
    database.RegisterKind(BubblySoundEffectType::kCategory, BubblySoundEffectType::Create);
    database.RegisterKind(AmbientSoundsType::kCategory, AmbientSoundsType::Create);
    database.RegisterKind(RippleEffectType::kCategory, RippleEffectType::Create);
    database.RegisterKind(EffectType::kCategory, EffectType::Create);
}
