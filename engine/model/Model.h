// A loaded zk3 model: a tree of named nodes stored as an array of slots (depth-first, parents before their
// children), each with keyframes of every animation merged into it, named values, an optional triangle mesh
// and its material. Models are shared through the ModelCache; every per-object state (time, node matrices,
// overrides) lives in a ModelInstance, so sampling and drawing never change the model.
//
// Node slots come from the file's header count; slots the file does not fill stay empty (valid false) and
// every query on them, or on an index outside the array, answers as for an empty node.
#pragma once

#include "engine/render/FvfLayout.h"
#include "platform/graphics/GraphicsDevice.h"
#include "platform/math/MathTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ModelCache;
class Texture;
struct NodeState;
struct Projector;

// Read by the reader; set from the settings of the same names when the model cache is made (both default
// on). Process-wide, live for the whole run.
extern bool g_loadModelTextures;
extern bool g_weldNormals;

constexpr uint32_t kMeshNodeType = 0xF00F0002;
// The most nodes the reader takes from a file; a larger count marks the file as damaged.
constexpr int32_t kMaxModelNodes = 65536;
constexpr float kNoHeight = -3.4028235e38f;

struct AnimationKey {
    int animation = 0;
    float time = 0;
    platform::Vec3 position;
    platform::Quat rotation; // the program's convention (the file stores the conjugate)
    float scale = 1;
};

struct NodeValue {
    std::string name;
    uint32_t value = 0;
};

struct ModelMaterial {
    uint32_t id = 0;
    platform::ColorValue diffuse{1, 1, 1, 1};
    platform::ColorValue ambient{1, 1, 1, 1};
    platform::ColorValue specular{1, 1, 1, 1};
    platform::ColorValue emissive{0, 0, 0, 1};
    float power = 0;
    bool emissiveFromDiffuse = false;
    bool twoSided = false;
    bool hasTexturePath = false;
    std::string texturePath;
    bool linear = false;
    Texture* texture = nullptr; // one reference held
};

struct MeshNode {
    bool valid = false;
    uint32_t type = 0;
    std::string name;
    std::vector<AnimationKey> keys;
    std::vector<NodeValue> values;
    int parent = -1;
    int depth = 0;

    // Geometry as read, kept for welding, bounds and the hit tests; indices already turned around (0, 2, 1)
    // and cut to 16 bits, three per face.
    std::vector<platform::Vec3> positions;
    std::vector<platform::Vec3> normals;
    std::vector<platform::Argb> colors;
    std::vector<platform::Vec2> uvs;
    std::vector<uint16_t> indices;
    int vertexCount = 0;
    int faceCount = 0;
    std::unique_ptr<platform::VertexBuffer> vertexBuffer;
    std::unique_ptr<platform::IndexBuffer> indexBuffer;
    VertexLayout layout;

    ModelMaterial* material = nullptr;
    bool additive = false;
    bool noProjection = false;
    platform::Vec3 sphereCentre;
    float sphereRadius = 0;
    int drawPass = 0;
    bool collision = false;
    bool drawable = false;
    bool vertexColors = false;
    bool vertexAlpha = false;
};

class Model {
public:
    Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    // Derived models (islands, the war map) are destroyed through Release, hence virtual.
    virtual ~Model();

    // Sets material, texture and blend states of a node for drawing on the given texture stage.
    virtual void ApplyMaterial(int node, int stage, const NodeState* state);
    // ApplyMaterial on stage 0, then DrawMesh; returns the primitives drawn.
    virtual int DrawNode(int node, const NodeState* state);

    // Stores the path and derives the folder: up to and including the last '\' or '/', else ".\".
    void SetPath(const char* path);
    const std::string& GetPath() const { return m_path; }
    const std::string& GetDirectory() const { return m_directory; }

    // Empties the model and reads the file as animation 0; a failed read is fatal ("Failed to load model
    // file '%s'").
    void Load();
    // Reads another file as the next animation; returns its index. A failed read is fatal.
    int LoadAnimation(const char* path);
    // Reads one file as the next animation (the model itself when none was read yet). False when the file
    // cannot be opened or anything in it is wrong; the model then stays as it was before the call.
    bool ReadFile(const char* path);
    // Releases every node, material and animation range.
    void Clear();

    int GetAnimationCount() const { return m_animationCount; }
    // The animation read from the file (the path as given, compared without regard to case); -1 when none
    // was. Lets records that share a model find the animations another record read into it.
    int FindAnimation(const char* path) const;
    float GetAnimationStart(int animation) const;
    float GetAnimationEnd(int animation) const;

    // Reference counting: a model starts with one reference; the last Release unlinks it from its cache
    // and destroys it.
    void AddRef() { ++m_refCount; }
    void Release();
    int GetRefCount() const { return m_refCount; }

    // Node queries; every one answers as for an empty node when the slot is empty or out of range.
    int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
    bool IsValidNode(int node) const;
    const MeshNode* GetNode(int node) const;
    MeshNode* GetNode(int node);
    // Finds a node by name without regard to case: parent -1 searches every slot by prefix; with a parent
    // and wholeSubtree, the parent itself by prefix or a descendant by the exact name; without wholeSubtree
    // a direct child by prefix. Returns the slot or -1.
    int FindNode(const char* name, int parent, bool wholeSubtree) const;
    int GetNodeParent(int node) const;
    bool IsNodeDrawable(int node) const;
    bool IsCollisionNode(int node) const;
    const char* GetNodeName(int node) const;
    int GetNodeValueCount(int node) const;
    const NodeValue* GetNodeValue(int node, int index) const;
    Texture* GetNodeTexture(int node) const;
    // Replaces the texture of the node's textured material (for every instance); false when the node has
    // no textured material, model textures are off (the material is then left untextured) or loading
    // fails. A material the file gave a texture stays textured in this sense when its texture was cleared.
    bool SetNodeTexture(int node, const char* file);
    // Leaves the node's textured material without a texture (drawn untextured, for every instance), under
    // the name of the file it lacks; false when the node has no textured material.
    bool ClearNodeTexture(int node, const char* file);
    void SetNodeAdditive(int node, bool additive);
    // The last slot of the node's subtree plus one: slots after the node up to the first empty slot or the
    // first slot whose parent is above the node.
    int GetSubtreeEnd(int node) const;

    // Sampling: the local matrix (scale x rotation x translation) of the node at a time of an animation.
    void GetNodeLocalMatrix(int node, platform::Matrix& out, float& scale, float time, int animation) const;
    // The local matrix times every ancestor's; scale is the node's own local scale.
    void GetNodeWorldMatrixAt(int node, platform::Matrix& out, float& scale, float time, int animation) const;
    // The pose of every node's first key, chained to the root; scale is the product along the chain.
    void GetNodeRestMatrix(int node, platform::Matrix& out, float& scale) const;
    // Model-space box of every vertex at time 0 of animation 0; +/-3.4028235e38 when there is none.
    void GetBounds(float& minX, float& maxX, float& minY, float& maxY, float& minZ, float& maxZ) const;
    // Averages the normals of coinciding vertices of different drawable nodes (rest pose).
    void WeldNormals();

    // Drawing, with the per-instance state of the node.
    int RenderNode(int node, const NodeState* state, bool projectorPasses);
    int DrawMesh(int node, const NodeState* state);
    void ApplyProjector(int node, const Projector* projector, const NodeState* state, int stage);
    // The device material of the node's material; white (as its vertices are) for a node without one.
    platform::Material GetDeviceMaterial(int node) const;

    ModelCache* m_cache = nullptr;
    Model* m_next = nullptr;

private:
    struct Reader;
    bool ReadNodes(Reader& reader, int animation, std::vector<MeshNode>& nodes);
    bool ReadNode(Reader& reader, int animation, std::vector<MeshNode>& nodes, int parent, int depth);
    bool ReadMesh(Reader& reader, MeshNode& node);
    bool ReadMaterials(Reader& reader, int animation, std::vector<ModelMaterial>& materials);
    void LoadMaterialTexture(ModelMaterial& material);
    void MergeAnimationKeys(std::vector<MeshNode>& fileNodes);
    bool CreateBuffers(MeshNode& node);
    bool WriteVertices(MeshNode& node);
    ModelMaterial* FindMaterial(uint32_t id);
    static void ReleaseNode(MeshNode& node);
    static void ReleaseMaterialTexture(ModelMaterial& material);
    static bool TextureHasAlpha(const Texture* texture);

    std::string m_path;
    std::string m_directory;
    std::vector<MeshNode> m_nodes;
    std::vector<ModelMaterial> m_materials;
    std::vector<float> m_animationStart;
    std::vector<float> m_animationEnd;
    // The file each animation was read from, by animation.
    std::vector<std::string> m_animationFiles;
    int m_animationCount = 0;
    int m_refCount = 1;
};
