// One particle system definition from particle.dat: names, texture, timing, blending, frame grid and the
// 26 curves that shape emission and every particle's life.
#pragma once

#include "engine/model/KeyframeCurve.h"

#include <string>

class Texture;

// The curves of a definition, in file order. System curves are evaluated at the emitter's age, particle
// curves at the particle's age (both 0..1 over the respective life).
enum ParticleCurve : int {
    kCurveDiscRadius = 0,      // system: start on a random point of a disc of this radius
    kCurveTiltX = 1,           // system: degrees of random tilt of the start direction about x
    kCurveTiltY = 2,           // system: the same about y
    kCurveSpeed = 3,           // system: start speed
    kCurveSpeedSpread = 4,     // system
    kCurveLife = 5,            // system: seconds
    kCurveLifeSpread = 6,      // system
    kCurveRate = 7,            // system: particles per second
    kCurveRateSpread = 8,      // system
    kCurveDragX = 9,           // particle
    kCurveDragY = 10,          // particle
    kCurveDragZ = 11,          // particle
    kCurveGravity = 12,        // particle
    kCurveSize = 13,           // particle
    kCurveSizeSpread = 14,     // particle
    kCurveAlpha = 15,          // particle, 0..1
    kCurveUnused = 16,         // stored, no effect
    kCurveRed = 17,            // particle, 0..255
    kCurveGreen = 18,          // particle
    kCurveBlue = 19,           // particle
    kCurveSpin = 20,           // particle, degrees per second
    kCurveSpinSpread = 21,     // particle
    kCurveFrame = 22,          // particle: animation frame index
    kCurveInherit = 23,        // system: share of the emitter's velocity
    kCurveRotationSpread = 24, // system: degrees
    kCurveAlign = 25,          // particle at age 0: align to the motion on screen when not 0
    kParticleCurveCount = 26
};

struct ParticleSystemDef {
    static constexpr size_t kMaxName = 32;
    static constexpr size_t kMaxTextureName = 259;
    static constexpr size_t kMaxNodeName = 66;

    std::string name;
    std::string textureName;
    std::string nodeName;       // empty: not attached to a model node
    Texture* texture = nullptr; // one reference, held by the particle manager
    float startDelay = 0;       // seconds
    float emitterLife = 0;      // seconds; 0 or less = endless
    uint8_t additive = 0;
    KeyframeCurve curves[kParticleCurveCount];
    int frameCount = 1; // 1, 4, 16 or 64
};
