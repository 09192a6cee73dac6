// Model device side: textures of materials and the device buffers of meshes.
#include "engine/Log.h"
#include "engine/Model.h"

bool Model::TextureHasAlpha(const Texture*) {
    return false;
}

void Model::ReleaseMaterialTexture(ModelMaterial& material) {
    material.texture = nullptr;
}

void Model::LoadMaterialTexture(ModelMaterial& material) {
    material.texture = nullptr;
    Log("***FAILED to load texture '%s'", material.texturePath.c_str());
}

bool Model::CreateBuffers(MeshNode&) {
    return true;
}

void Model::ApplyMaterial(int, int, const NodeState*) {}

int Model::DrawNode(int node, const NodeState* state) {
    ApplyMaterial(node, 0, state);
    return DrawMesh(node, state);
}

int Model::DrawMesh(int, const NodeState*) {
    return 0;
}

bool Model::SetNodeTexture(int node, const char* file) {
    MeshNode* n = GetNode(node);
    if (!n || !n->material || !n->material->texture || !file)
        return false;
    return false;
}
