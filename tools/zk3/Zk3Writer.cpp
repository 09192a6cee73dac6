// The zk3 writer and the parser of its text description.
#include "tools/zk3/Zk3Writer.h"

#include "engine/model/Zk3Markers.h"
#include "platform/ByteWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace zk3 {
namespace {

using namespace zk3markers;

// The length with the terminating zero counted, then the bytes and the zero.
void WriteString(ByteWriter& w, const std::string& s) {
    w.WriteU32(static_cast<uint32_t>(s.size() + 1));
    w.WriteBytes(s.c_str(), s.size() + 1);
}

void AssignSlotsFrom(Node& node, std::vector<bool>& used, int& next) {
    if (node.slot < 0) {
        while (next < static_cast<int>(used.size()) && used[next])
            ++next;
        node.slot = next;
        if (next < static_cast<int>(used.size()))
            used[next] = true;
        ++next;
    }
    for (Node& child : node.children)
        AssignSlotsFrom(child, used, next);
}

void MarkUsed(const Node& node, std::vector<bool>& used) {
    if (node.slot >= 0 && node.slot < static_cast<int>(used.size()))
        used[node.slot] = true;
    for (const Node& child : node.children)
        MarkUsed(child, used);
}

void WriteNode(ByteWriter& w, const Node& node, int version) {
    w.WriteU32(kNodeBegin);
    w.WriteU32(static_cast<uint32_t>(node.slot));
    w.WriteU32(node.type);
    WriteString(w, node.name);
    w.WriteU32(static_cast<uint32_t>(node.keys.size()));
    for (const Key& k : node.keys) {
        w.WriteF32(k.time);
        for (float p : k.position)
            w.WriteF32(p);
        for (float q : k.rotation)
            w.WriteF32(q);
        w.WriteF32(k.scale);
    }
    w.WriteU32(kKeysEnd);
    if (version >= 2) {
        w.WriteU32(static_cast<uint32_t>(node.values.size()));
        for (const NamedValue& v : node.values) {
            WriteString(w, v.name);
            w.WriteU32(v.value);
        }
        w.WriteU32(kValuesEnd);
    }
    if (node.type == kMeshNodeType) {
        if (version >= 5)
            w.WriteU32(kGeometryBegin);
        w.WriteU32(static_cast<uint32_t>(node.vertices.size()));
        for (const Vertex& v : node.vertices) {
            for (float p : v.position)
                w.WriteF32(p);
            for (float n : v.normal)
                w.WriteF32(n);
            if (version >= 4)
                w.WriteU32(v.color);
            w.WriteF32(v.u);
            w.WriteF32(v.v);
        }
        w.WriteU32(static_cast<uint32_t>(node.faces.size()));
        for (const Face& f : node.faces) {
            for (uint32_t i : f.index)
                w.WriteU32(i);
            w.WriteU32(f.extra);
        }
        if (version >= 5)
            w.WriteU32(kGeometryEnd);
        w.WriteU32(node.material);
        w.WriteU32(kMeshEnd);
    }
    w.WriteU32(static_cast<uint32_t>(node.children.size()));
    for (const Node& child : node.children)
        WriteNode(w, child, version);
}

void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Normalise(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

uint32_t AddVertex(Node& node, const float p[3], const float n[3], uint32_t color, float u, float v) {
    Vertex vx;
    std::memcpy(vx.position, p, sizeof vx.position);
    std::memcpy(vx.normal, n, sizeof vx.normal);
    vx.color = color;
    vx.u = u;
    vx.v = v;
    node.vertices.push_back(vx);
    return static_cast<uint32_t>(node.vertices.size() - 1);
}

void AddFace(Node& node, uint32_t a, uint32_t b, uint32_t c) {
    Face f;
    f.index[0] = a;
    f.index[1] = b;
    f.index[2] = c;
    node.faces.push_back(f);
}

// A flat quad a, b, c, d (counter-clockwise seen from the side its normal points to).
void AddQuad(Node& node, const float a[3], const float b[3], const float c[3], const float d[3],
             const float n[3], uint32_t color) {
    uint32_t i0 = AddVertex(node, a, n, color, 0, 1);
    uint32_t i1 = AddVertex(node, b, n, color, 1, 1);
    uint32_t i2 = AddVertex(node, c, n, color, 1, 0);
    uint32_t i3 = AddVertex(node, d, n, color, 0, 0);
    AddFace(node, i0, i1, i2);
    AddFace(node, i0, i2, i3);
}

} // namespace

int CountNodes(const Node& node) {
    int count = 1;
    for (const Node& child : node.children)
        count += CountNodes(child);
    return count;
}

void AssignSlots(File& file) {
    if (!file.hasRoot)
        return;
    std::vector<bool> used(CountNodes(file.root), false);
    MarkUsed(file.root, used);
    int next = 0;
    AssignSlotsFrom(file.root, used, next);
}

std::vector<uint8_t> Write(File file) {
    AssignSlots(file);
    int version = file.version > 5 ? 5 : file.version;
    ByteWriter w;
    w.WriteU32(file.magic != 0 ? file.magic : 0xDAFA0000u | static_cast<uint32_t>(file.version & 0xFFFF));
    int64_t count = file.nodeCount >= 0 ? file.nodeCount : (file.hasRoot ? CountNodes(file.root) : 0);
    w.WriteU32(static_cast<uint32_t>(count));
    w.WriteF32(file.start);
    w.WriteF32(file.end);
    w.WriteU32(kMaterialsBegin);
    w.WriteU32(static_cast<uint32_t>(file.materials.size()));
    for (const Material& m : file.materials) {
        w.WriteU32(m.id);
        if (version >= 3) {
            for (float c : m.ambient)
                w.WriteF32(c);
            for (float c : m.diffuse)
                w.WriteF32(c);
            for (float c : m.specular)
                w.WriteF32(c);
            w.WriteU8(m.emissiveFromDiffuse ? 1 : 0);
            w.WriteU8(m.twoSided ? 1 : 0);
        }
        WriteString(w, m.texture);
        w.WriteU8(m.linear ? 1 : 0);
    }
    w.WriteU32(kMaterialsEnd);
    w.WriteU32(kNodesBegin);
    if (file.hasRoot)
        WriteNode(w, file.root, version);
    w.WriteU32(kNodesEnd);
    return w.Take();
}

bool WriteFile(const File& file, const std::string& path) {
    std::vector<uint8_t> bytes = Write(file);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void AxisAngle(float ax, float ay, float az, float radians, float out[4]) {
    float axis[3] = {ax, ay, az};
    Normalise(axis);
    float s = std::sin(radians * 0.5f);
    out[0] = axis[0] * s;
    out[1] = axis[1] * s;
    out[2] = axis[2] * s;
    out[3] = std::cos(radians * 0.5f);
}

void FileRotation(const float programRotation[4], float out[4]) {
    out[0] = -programRotation[0];
    out[1] = -programRotation[1];
    out[2] = -programRotation[2];
    out[3] = programRotation[3];
}

void AddBox(Node& node, const float c[3], const float size[3], uint32_t color) {
    node.type = kMeshNodeType;
    float h[3] = {size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f};
    auto corner = [&](int sx, int sy, int sz, float out[3]) {
        out[0] = c[0] + sx * h[0];
        out[1] = c[1] + sy * h[1];
        out[2] = c[2] + sz * h[2];
    };
    // Each face: the axis and the sign of its normal; corners listed counter-clockwise seen from outside.
    struct Side {
        int corners[4][3];
        float normal[3];
    } sides[6] = {
        {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, {1, 0, 0}},
        {{{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}}, {-1, 0, 0}},
        {{{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}, {0, 1, 0}},
        {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {0, -1, 0}},
        {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {0, 0, 1}},
        {{{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}, {0, 0, -1}},
    };
    for (const Side& s : sides) {
        float p[4][3];
        for (int i = 0; i < 4; ++i)
            corner(s.corners[i][0], s.corners[i][1], s.corners[i][2], p[i]);
        AddQuad(node, p[0], p[1], p[2], p[3], s.normal, color);
    }
}

void AddCylinder(Node& node, const float a[3], const float b[3], float radiusA, float radiusB, int segments,
                 uint32_t color) {
    node.type = kMeshNodeType;
    if (segments < 3)
        segments = 3;
    float axis[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    Normalise(axis);
    float helper[3] = {0, 0, 1};
    if (std::fabs(axis[2]) > 0.9f) {
        helper[0] = 1;
        helper[2] = 0;
    }
    float u[3], v[3];
    Cross(axis, helper, u);
    Normalise(u);
    Cross(axis, u, v);
    const float kPi = 3.14159265358979f;
    for (int i = 0; i < segments; ++i) {
        float t0 = 2 * kPi * i / segments, t1 = 2 * kPi * (i + 1) / segments;
        float d0[3], d1[3], p[4][3];
        for (int k = 0; k < 3; ++k) {
            d0[k] = std::cos(t0) * u[k] + std::sin(t0) * v[k];
            d1[k] = std::cos(t1) * u[k] + std::sin(t1) * v[k];
        }
        for (int k = 0; k < 3; ++k) {
            p[0][k] = a[k] + d0[k] * radiusA;
            p[1][k] = a[k] + d1[k] * radiusA;
            p[2][k] = b[k] + d1[k] * radiusB;
            p[3][k] = b[k] + d0[k] * radiusB;
        }
        // Side quad: the normals point outwards, smooth around the axis.
        uint32_t i0 = AddVertex(node, p[0], d0, color, 0, 1);
        uint32_t i1 = AddVertex(node, p[1], d1, color, 1, 1);
        uint32_t i2 = AddVertex(node, p[2], d1, color, 1, 0);
        uint32_t i3 = AddVertex(node, p[3], d0, color, 0, 0);
        // u x v = axis, so angles grow counter-clockwise seen from b; seen from outside the side the order
        // a0, a1, b1 turns counter-clockwise when the angle grows.
        float e1[3], e2[3], n[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = p[1][k] - p[0][k];
            e2[k] = p[2][k] - p[0][k];
        }
        Cross(e1, e2, n);
        if (n[0] * d0[0] + n[1] * d0[1] + n[2] * d0[2] >= 0) {
            AddFace(node, i0, i1, i2);
            AddFace(node, i0, i2, i3);
        } else {
            AddFace(node, i0, i2, i1);
            AddFace(node, i0, i3, i2);
        }
        // Caps as fans.
        if (radiusA > 0)
            AddTriangle(node, a, p[1], p[0], color);
        if (radiusB > 0)
            AddTriangle(node, b, p[3], p[2], color);
    }
}

void AddTriangle(Node& node, const float a[3], const float b[3], const float c[3], uint32_t color) {
    node.type = kMeshNodeType;
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3];
    Cross(e1, e2, n);
    Normalise(n);
    uint32_t i0 = AddVertex(node, a, n, color, 0, 0);
    uint32_t i1 = AddVertex(node, b, n, color, 1, 0);
    uint32_t i2 = AddVertex(node, c, n, color, 0, 1);
    AddFace(node, i0, i1, i2);
}

namespace {

struct PendingNode {
    Node node;
    int parent = -1;
};

bool ReadFloats(std::istringstream& in, float* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            return false;
    return true;
}

// A name: one word, or words in double quotes ("tank exit").
bool ReadName(std::istringstream& in, std::string& out) {
    if (!(in >> out))
        return false;
    if (out.empty() || out[0] != '"')
        return true;
    out.erase(0, 1);
    while (out.empty() || out.back() != '"') {
        std::string word;
        if (!(in >> word))
            return false;
        out += ' ';
        out += word;
    }
    out.pop_back();
    return true;
}

bool ReadU32(std::istringstream& in, uint32_t& out) {
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    if (*end != 0 || v > 0xFFFFFFFFull)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

Node BuildTree(std::vector<PendingNode>& pending, int index) {
    Node node = std::move(pending[index].node);
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i].parent == index)
            node.children.push_back(BuildTree(pending, static_cast<int>(i)));
    return node;
}

} // namespace

bool ParseDescription(std::string_view text, File& out, std::string& error) {
    out = File{};
    std::vector<PendingNode> nodes;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word))
            continue;
        Node* current = nodes.empty() ? nullptr : &nodes.back().node;
        if (word == "version") {
            if (!(in >> out.version) || out.version < 1)
                return fail("version needs a number from 1");
        } else if (word == "magic") {
            if (!ReadU32(in, out.magic))
                return fail("magic needs a number");
        } else if (word == "nodes") {
            if (!(in >> out.nodeCount) || out.nodeCount < 0)
                return fail("nodes needs a count");
        } else if (word == "time") {
            if (!(in >> out.start >> out.end))
                return fail("time needs start and end");
        } else if (word == "material") {
            Material m;
            if (!ReadU32(in, m.id))
                return fail("material needs an id");
            std::string option;
            while (in >> option) {
                if (option == "ambient" && ReadFloats(in, m.ambient, 3)) {
                } else if (option == "diffuse" && ReadFloats(in, m.diffuse, 3)) {
                } else if (option == "specular" && ReadFloats(in, m.specular, 3)) {
                } else if (option == "emissive") {
                    m.emissiveFromDiffuse = true;
                } else if (option == "twosided") {
                    m.twoSided = true;
                } else if (option == "nearest") {
                    m.linear = false;
                } else if (option == "texture" && (in >> m.texture)) {
                } else {
                    return fail("bad material option '" + option + "'");
                }
            }
            out.materials.push_back(m);
        } else if (word == "node") {
            PendingNode p;
            if (!ReadName(in, p.node.name))
                return fail("node needs a name");
            std::string option;
            bool hasParent = false;
            while (in >> option) {
                if (option == "parent") {
                    std::string parentName;
                    if (!ReadName(in, parentName))
                        return fail("parent needs a name");
                    p.parent = -1;
                    for (size_t i = 0; i < nodes.size(); ++i)
                        if (nodes[i].node.name == parentName) {
                            p.parent = static_cast<int>(i);
                            break;
                        }
                    if (p.parent < 0)
                        return fail("unknown parent '" + parentName + "'");
                    hasParent = true;
                } else if (option == "slot") {
                    if (!(in >> p.node.slot))
                        return fail("slot needs a number");
                } else if (option == "type") {
                    if (!ReadU32(in, p.node.type))
                        return fail("type needs a number");
                } else if (option == "mesh") {
                    p.node.type = kMeshNodeType;
                    if (!ReadU32(in, p.node.material))
                        return fail("mesh needs a material id");
                } else {
                    return fail("bad node option '" + option + "'");
                }
            }
            if (!hasParent && !nodes.empty())
                return fail("only the first node may lack a parent");
            nodes.push_back(std::move(p));
        } else if (!current) {
            return fail("'" + word + "' before any node");
        } else if (word == "key" || word == "turn") {
            Key k;
            if (!(in >> k.time) || !ReadFloats(in, k.position, 3))
                return fail(word + " needs time and position");
            if (word == "key") {
                if (!ReadFloats(in, k.rotation, 4) || !(in >> k.scale))
                    return fail("key needs rotation x y z w and scale");
            } else {
                float axis[3], degrees;
                if (!ReadFloats(in, axis, 3) || !(in >> degrees >> k.scale))
                    return fail("turn needs axis, degrees and scale");
                float q[4];
                AxisAngle(axis[0], axis[1], axis[2], degrees * 3.14159265358979f / 180.0f, q);
                FileRotation(q, k.rotation);
            }
            current->keys.push_back(k);
        } else if (word == "value") {
            NamedValue v;
            if (!(in >> v.name) || !ReadU32(in, v.value))
                return fail("value needs a name and a number");
            current->values.push_back(v);
        } else if (word == "vertex") {
            Vertex v;
            if (!ReadFloats(in, v.position, 3) || !ReadFloats(in, v.normal, 3) || !ReadU32(in, v.color) ||
                !(in >> v.u >> v.v))
                return fail("vertex needs x y z nx ny nz colour u v");
            current->type = kMeshNodeType;
            current->vertices.push_back(v);
        } else if (word == "face") {
            Face f;
            if (!ReadU32(in, f.index[0]) || !ReadU32(in, f.index[1]) || !ReadU32(in, f.index[2]))
                return fail("face needs three indices");
            ReadU32(in, f.extra);
            current->type = kMeshNodeType;
            current->faces.push_back(f);
        } else if (word == "box") {
            float c[3], s[3];
            uint32_t color;
            if (!ReadFloats(in, c, 3) || !ReadFloats(in, s, 3) || !ReadU32(in, color))
                return fail("box needs centre, size and colour");
            AddBox(*current, c, s, color);
        } else if (word == "cylinder") {
            float a[3], b[3], r[2];
            int segments;
            uint32_t color;
            if (!ReadFloats(in, a, 3) || !ReadFloats(in, b, 3) || !ReadFloats(in, r, 2) ||
                !(in >> segments) || !ReadU32(in, color))
                return fail("cylinder needs two ends, two radii, segments and colour");
            AddCylinder(*current, a, b, r[0], r[1], segments, color);
        } else if (word == "triangle") {
            float a[3], b[3], c[3];
            uint32_t color;
            if (!ReadFloats(in, a, 3) || !ReadFloats(in, b, 3) || !ReadFloats(in, c, 3) ||
                !ReadU32(in, color))
                return fail("triangle needs three corners and colour");
            AddTriangle(*current, a, b, c, color);
        } else {
            return fail("unknown word '" + word + "'");
        }
    }
    if (!nodes.empty()) {
        out.hasRoot = true;
        out.root = BuildTree(nodes, 0);
    }
    return true;
}

} // namespace zk3
