// ChunkExplosionType ("Chunk Explosion"): a burst of debris. Every drawable node of a model becomes one
// piece, a projectile record of its own ("Custum Chunk <n>") that reads the explosion's projectile keys
// anew; the bullet manager throws the pieces at a speed within magnitude.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"

#include <vector>

class BulletType;
class TypeDatabase;

class ChunkExplosionType : public TypeInfo {
public:
    static constexpr const char* kCategory = "Chunk Explosion";
    // The name of each piece, followed by a running number (spelt as the data files have always had it).
    static constexpr const char* kPieceName = "Custum Chunk";

    // Builds a piece for every drawable node of "chunksFile", in node order, then reads magnitude and
    // explodeUp. A chunks file that cannot be read is the data error "could not load model %s" and gives
    // no pieces.
    ChunkExplosionType(IniFile& ini, TypeDatabase& database);
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database);

    FloatRange magnitude;
    // Every piece flies upward.
    bool explodeUp = false;
    // Linked records owned by the database, in node order.
    std::vector<BulletType*> chunks;
};
