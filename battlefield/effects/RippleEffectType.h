// RippleEffectType ("Ripple Effect"): an expanding, fading ring on the water. Its texture is loaded when
// the record is built and held while the record lives.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

class Texture;
class TypeDatabase;

class RippleEffectType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Ripple Effect";

    explicit RippleEffectType(IniFile& ini);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);
    // Releases the texture.
    ~RippleEffectType() override;

    // Random ranges: half the side of the ring's square, its growth per second, its life and the seconds
    // it fades over at the end of its life.
    FloatRange startSize;
    FloatRange expandRate;
    FloatRange lifeTime;
    FloatRange fadeTime;
    // One reference; null when the texture could not be made.
    Texture* texture = nullptr;
};
