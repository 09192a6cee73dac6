// Reading zk3 files into a Model: the model file itself and animation files merged by node name. Every
// count, length, slot and index read from the file is checked before use; a bad file fails the read.
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/model/Model.h"
#include "engine/model/Zk3Markers.h"
#include "platform/ByteReader.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t kMagicBits = 0xDAFA0000;
using namespace zk3markers;

// Limits beyond which a file is taken as damaged rather than read.
constexpr uint32_t kMaxNodeCount = kMaxModelNodes;
constexpr int kMaxDepth = 256;
constexpr uint32_t kMaxStringLength = 65536;
// The smallest encodings, used to reject counts the rest of the file cannot hold.
constexpr size_t kKeyBytes = 36;
constexpr size_t kFaceBytes = 16;
constexpr size_t kMinValueBytes = 9;
constexpr size_t kMinMaterialBytes = 10;
constexpr size_t kMinNodeBytes = 25;

uint8_t ToByte(float channel) {
    if (!(channel > 0))
        return 0;
    if (channel >= 1)
        return 255;
    return static_cast<uint8_t>(channel * 255);
}

} // namespace

bool g_loadModelTextures = true;
bool g_weldNormals = true;

struct Model::Reader {
    ByteReader in;
    int version = 0;
    uint32_t nodeCount = 0;
    const char* failure = nullptr;

    Reader(const uint8_t* data, size_t size) : in(data, size) {}
    size_t Remaining() const { return in.Remaining(); }
    bool Fail(const char* why) {
        if (!failure)
            failure = why;
        return false;
    }
    bool U32(uint32_t& out) { return in.ReadU32(out) || Fail("the file ends early"); }
    bool U8(uint8_t& out) { return in.ReadU8(out) || Fail("the file ends early"); }
    bool F32(float& out) { return in.ReadF32(out) || Fail("the file ends early"); }
    bool ExpectMarker(uint32_t marker) {
        uint32_t v;
        if (!U32(v))
            return false;
        return v == marker || Fail("a marker is wrong");
    }
    bool String(std::string& out) {
        uint32_t n;
        if (!U32(n))
            return false;
        if (n < 1 || n > kMaxStringLength)
            return Fail("a string length is out of range");
        const uint8_t* text = in.ReadBytes(n);
        if (!text)
            return Fail("the file ends early");
        if (text[n - 1] != 0)
            return Fail("a string lacks its terminating zero");
        out.assign(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), n));
        return true;
    }
    // A count of records of at least recordBytes each that must fit in what is left of the file.
    bool Count(uint32_t& out, size_t recordBytes) {
        if (!U32(out))
            return false;
        if (static_cast<uint64_t>(out) * recordBytes > Remaining())
            return Fail("a count exceeds the file");
        return true;
    }
    bool Key(AnimationKey& key) {
        float v[9];
        for (float& f : v)
            if (!F32(f))
                return false;
        key.time = v[0];
        key.position = {v[1], v[2], v[3]};
        key.rotation = {-v[4], -v[5], -v[6], v[7]};
        key.scale = v[8];
        return true;
    }
};

void Model::SetPath(const char* path) {
    m_path = path ? path : "";
    size_t cut = m_path.find_last_of("\\/");
    m_directory = cut == std::string::npos ? std::string(".\\") : m_path.substr(0, cut + 1);
}

void Model::Load() {
    Clear();
    Log("-Loading '%s'", m_path.c_str());
    if (!ReadFile(m_path.c_str()))
        FatalError("Failed to load model file '%s'", m_path.c_str());
}

int Model::LoadAnimation(const char* path) {
    if (!ReadFile(path))
        FatalError("Failed to load animation file '%s'", path);
    return m_animationCount - 1;
}

int Model::FindAnimation(const char* path) const {
    for (size_t i = 0; path && i < m_animationFiles.size(); ++i)
        if (strcasecmp(m_animationFiles[i].c_str(), path) == 0)
            return static_cast<int>(i);
    return -1;
}

bool Model::ReadFile(const char* path) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        Log("Cannot open model file '%s'", path);
        return false;
    }
    Reader reader(bytes.data(), bytes.size());
    const int animation = m_animationCount;

    uint32_t magic = 0, nodeCount = 0;
    float start = 0, end = 0;
    bool ok =
        reader.U32(magic) && ((magic & kMagicBits) == kMagicBits || reader.Fail("the magic is wrong")) &&
        reader.U32(nodeCount) && (nodeCount <= kMaxNodeCount || reader.Fail("the node count is absurd")) &&
        reader.F32(start) && reader.F32(end);
    reader.version = static_cast<int>(magic & 0xFFFF);
    reader.nodeCount = nodeCount;

    std::vector<ModelMaterial> materials;
    ok = ok && ReadMaterials(reader, animation, materials);
    if (ok && animation == 0)
        m_materials = std::move(materials);
    for (ModelMaterial& m : materials)
        ReleaseMaterialTexture(m);
    std::vector<MeshNode> nodes;
    ok = ok && ReadNodes(reader, animation, nodes);
    if (!ok) {
        Log("Model file '%s' is damaged: %s", path, reader.failure ? reader.failure : "unreadable");
        if (animation == 0)
            Clear();
        return false;
    }
    if (animation == 0) {
        m_nodes = std::move(nodes);
        m_animationStart.push_back(start);
        m_animationEnd.push_back(end);
        m_animationFiles.emplace_back(path);
        m_animationCount = 1;
        if (g_weldNormals)
            WeldNormals();
        for (MeshNode& node : m_nodes) {
            if (node.valid && node.faceCount > 0 && !CreateBuffers(node)) {
                Log("*%s FAILED TO LOAD", node.name.c_str());
                Clear();
                return false;
            }
        }
    } else {
        MergeAnimationKeys(nodes);
        m_animationStart.push_back(start);
        m_animationEnd.push_back(end);
        m_animationFiles.emplace_back(path);
        ++m_animationCount;
    }
    return true;
}

bool Model::ReadMaterials(Reader& reader, int animation, std::vector<ModelMaterial>& materials) {
    uint32_t count;
    if (!reader.ExpectMarker(kMaterialsBegin) || !reader.Count(count, kMinMaterialBytes))
        return false;
    materials.resize(count);
    for (ModelMaterial& m : materials) {
        float ambient[3] = {1, 1, 1}, diffuse[3] = {1, 1, 1}, specular[3] = {1, 1, 1};
        uint8_t emissive = 0, twoSided = 0, linear = 0;
        if (!reader.U32(m.id))
            return false;
        if (reader.version >= 3) {
            for (float* c : {ambient, diffuse, specular})
                for (int i = 0; i < 3; ++i)
                    if (!reader.F32(c[i]))
                        return false;
            if (!reader.U8(emissive) || !reader.U8(twoSided))
                return false;
        }
        std::string texture;
        if (!reader.String(texture) || !reader.U8(linear))
            return false;
        m.ambient = {ambient[0], ambient[1], ambient[2], 1};
        m.diffuse = {diffuse[0], diffuse[1], diffuse[2], 1};
        m.specular = {specular[0], specular[1], specular[2], 1};
        m.emissiveFromDiffuse = emissive != 0;
        m.emissive = m.emissiveFromDiffuse ? m.diffuse : platform::ColorValue{0, 0, 0, 1};
        m.power = 0;
        m.twoSided = twoSided != 0;
        m.linear = linear != 0;
        if (animation == 0 && !texture.empty()) {
            m.hasTexturePath = true;
            m.texturePath = m_directory;
            if (m.texturePath.empty() || (m.texturePath.back() != '\\' && m.texturePath.back() != '/'))
                m.texturePath += '\\';
            m.texturePath += texture;
            LoadMaterialTexture(m);
        }
    }
    if (animation != 0)
        materials.clear();
    return reader.ExpectMarker(kMaterialsEnd);
}

bool Model::ReadNodes(Reader& reader, int animation, std::vector<MeshNode>& nodes) {
    if (!reader.ExpectMarker(kNodesBegin))
        return false;
    nodes.clear();
    nodes.resize(reader.nodeCount);
    if (reader.nodeCount >= 1 && !ReadNode(reader, animation, nodes, -1, 0)) {
        for (MeshNode& n : nodes)
            ReleaseNode(n);
        return false;
    }
    return reader.ExpectMarker(kNodesEnd);
}

bool Model::ReadNode(Reader& reader, int animation, std::vector<MeshNode>& nodes, int parent, int depth) {
    uint32_t slot, type, keyCount;
    if (depth > kMaxDepth)
        return reader.Fail("the nodes nest too deeply");
    if (!reader.ExpectMarker(kNodeBegin) || !reader.U32(slot))
        return false;
    if (slot >= nodes.size())
        return reader.Fail("a node slot is beyond the node count");
    MeshNode& node = nodes[slot];
    if (node.valid)
        return reader.Fail("a node slot is named twice");
    std::string name;
    if (!reader.U32(type) || !reader.String(name))
        return false;
    node.valid = true;
    node.type = type;
    node.name = std::move(name);
    node.parent = parent;
    node.depth = depth;
    auto failed = [&]() {
        Log("*%s FAILED TO LOAD", node.name.c_str());
        return false;
    };
    if (!reader.Count(keyCount, kKeyBytes))
        return failed();
    node.keys.resize(keyCount);
    for (AnimationKey& key : node.keys) {
        key.animation = animation;
        reader.Key(key);
    }
    if (!reader.ExpectMarker(kKeysEnd))
        return failed();
    if (reader.version >= 2) {
        uint32_t valueCount;
        if (!reader.Count(valueCount, kMinValueBytes))
            return failed();
        node.values.resize(valueCount);
        for (NodeValue& v : node.values)
            if (!reader.String(v.name) || !reader.U32(v.value))
                return failed();
        if (!reader.ExpectMarker(kValuesEnd))
            return failed();
    }
    const bool starred = !node.name.empty() && node.name[0] == '*';
    node.collision = starred;
    node.drawable = !starred;
    if (type == kMeshNodeType) {
        if (!ReadMesh(reader, node))
            return failed();
    } else {
        node.drawPass = 0;
    }
    if (node.vertexCount == 0 || node.faceCount == 0) {
        node.collision = false;
        node.drawable = false;
    }
    uint32_t childCount;
    if (!reader.Count(childCount, kMinNodeBytes))
        return failed();
    for (uint32_t i = 0; i < childCount; ++i)
        if (!ReadNode(reader, animation, nodes, static_cast<int>(slot), depth + 1))
            return failed();
    return true;
}

bool Model::ReadMesh(Reader& reader, MeshNode& node) {
    if (reader.version >= 5 && !reader.ExpectMarker(kGeometryBegin))
        return false;
    uint32_t vertexCount, faceCount;
    const size_t vertexBytes = reader.version >= 4 ? 36 : 32;
    if (!reader.Count(vertexCount, vertexBytes))
        return false;
    node.vertexCount = static_cast<int>(vertexCount);
    node.positions.resize(vertexCount);
    node.normals.resize(vertexCount);
    node.colors.assign(vertexCount, 0xFFFFFFFF);
    node.uvs.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        platform::Vec3& p = node.positions[i];
        platform::Vec3& n = node.normals[i];
        reader.F32(p.x), reader.F32(p.y), reader.F32(p.z);
        reader.F32(n.x), reader.F32(n.y), reader.F32(n.z);
        if (reader.version >= 4)
            reader.U32(node.colors[i]);
        reader.F32(node.uvs[i].x), reader.F32(node.uvs[i].y);
    }
    if (!reader.Count(faceCount, kFaceBytes))
        return false;
    node.faceCount = static_cast<int>(faceCount);
    node.indices.resize(static_cast<size_t>(faceCount) * 3);
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint32_t v[4] = {0, 0, 0, 0};
        for (uint32_t& x : v)
            reader.U32(x);
        for (int k = 0; k < 3; ++k)
            if ((v[k] & 0xFFFF) >= vertexCount)
                return reader.Fail("a face index is beyond the vertices");
        node.indices[f * 3 + 0] = static_cast<uint16_t>(v[0]);
        node.indices[f * 3 + 1] = static_cast<uint16_t>(v[2]);
        node.indices[f * 3 + 2] = static_cast<uint16_t>(v[1]);
    }
    uint32_t materialId;
    if (reader.version >= 5 && !reader.ExpectMarker(kGeometryEnd))
        return false;
    if (!reader.U32(materialId) || !reader.ExpectMarker(kMeshEnd))
        return false;
    node.material = FindMaterial(materialId);

    for (platform::Argb c : node.colors) {
        if (c != 0xFFFFFFFF)
            node.vertexColors = true;
        if ((c >> 24) < 255)
            node.vertexAlpha = true;
    }
    platform::Vec3 centre;
    for (const platform::Vec3& p : node.positions)
        centre += p;
    if (vertexCount > 0)
        centre = centre / static_cast<float>(vertexCount);
    float radiusSq = 0;
    for (const platform::Vec3& p : node.positions) {
        platform::Vec3 d = p - centre;
        radiusSq = std::max(radiusSq, d.x * d.x + d.y * d.y + d.z * d.z);
    }
    node.sphereCentre = centre;
    node.sphereRadius = std::sqrt(radiusSq);
    bool textureAlpha = node.material && node.material->texture && TextureHasAlpha(node.material->texture);
    node.drawPass = textureAlpha || node.vertexAlpha ? 4 : 2;
    if (!node.vertexColors && node.material && !node.collision) {
        const platform::ColorValue& d = node.material->diffuse;
        platform::Argb c = static_cast<platform::Argb>(ToByte(d.a)) << 24 |
                           static_cast<platform::Argb>(ToByte(d.r)) << 16 |
                           static_cast<platform::Argb>(ToByte(d.g)) << 8 | ToByte(d.b);
        node.colors.assign(vertexCount, c);
    }
    node.layout = FvfLayout(node.collision ? kCollisionVertexFormat : kModelVertexFormat);
    return true;
}

ModelMaterial* Model::FindMaterial(uint32_t id) {
    for (ModelMaterial& m : m_materials)
        if (m.id == id)
            return &m;
    return nullptr;
}

void Model::MergeAnimationKeys(std::vector<MeshNode>& fileNodes) {
    for (MeshNode& slot : fileNodes) {
        if (!slot.valid)
            continue;
        MeshNode* match = nullptr;
        for (MeshNode& node : m_nodes)
            if (node.valid && strcasecmp(node.name.c_str(), slot.name.c_str()) == 0) {
                match = &node;
                break;
            }
        if (match) {
            match->keys.insert(match->keys.end(), slot.keys.begin(), slot.keys.end());
        } else {
            Log("**No match for node %s", slot.name.c_str());
            if (slot.keys.size() > 1)
                Log("WARNING: can't find match for animation object '%s'; it will NOT be visible",
                    slot.name.c_str());
        }
    }
    for (MeshNode& slot : fileNodes)
        ReleaseNode(slot);
}
