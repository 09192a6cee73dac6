// The chunk explosion record: one projectile record per drawable node of its model.
#include "battlefield/bullets/ChunkExplosionType.h"

#include "battlefield/bullets/BulletType.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/model/Model.h"

ChunkExplosionType::ChunkExplosionType(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
    const char* file = "";
    Model* model = nullptr;
    if (ini.GetString("chunksFile", file))
        model = LoadBulletModel(file);
    if (model) {
        for (int node = 0; node < model->GetNodeCount(); ++node) {
            if (!model->IsNodeDrawable(node))
                continue;
            // Each piece reads the same keys anew; the name is taken first so that the piece does not.
            ini.ResetEntriesUsed();
            const char* name = "";
            ini.GetString("name", name);
            BulletType* piece = new BulletType(ini, database, false);
            piece->SetCategory(BulletType::kChunkCategory);
            piece->visual = kBulletModel;
            model->AddRef();
            piece->model = model;
            piece->node = node;
            float factor = 1;
            if (ini.HasEntry("scale"))
                ini.GetFloat("scale", factor);
            piece->scale = NodeRestScale(*model, node) * factor;
            database.AddAnonymous(piece, kPieceName);
            chunks.push_back(piece);
        }
        // The pieces are stored first, so that the links point at entries that no longer move.
        for (BulletType*& piece : chunks)
            AddLink(piece, nullptr, nullptr);
        model->Release();
    }
    if (!ini.IsEntryUsed("chunksFile"))
        ini.GetString("chunksFile", file);
    ini.GetRange("magnitude", magnitude);
    if (ini.HasEntry("explodeUp"))
        ini.GetBool("explodeUp", explodeUp);
}

TypeInfo* ChunkExplosionType::Create(IniFile& ini, TypeDatabase& database) {
    return new ChunkExplosionType(ini, database);
}
