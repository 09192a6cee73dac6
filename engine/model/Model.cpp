// Model life cycle, node queries, key sampling, rest pose, bounds and normal welding.
#include "engine/model/Model.h"

#include "engine/model/ModelCache.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

using platform::Matrix;
using platform::Quat;
using platform::Vec3;

namespace {

bool PrefixMatches(const std::string& nodeName, const char* name, size_t length) {
    return nodeName.size() >= length && strncasecmp(nodeName.c_str(), name, length) == 0;
}

// Scale x rotation x translation as one matrix.
Matrix ComposeSrt(float scale, const Quat& rotation, const Vec3& position) {
    Matrix m = platform::RotationQuat(rotation);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= scale;
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    return m;
}

} // namespace

Model::Model() = default;

Model::~Model() {
    Clear();
}

void Model::Release() {
    if (--m_refCount > 0)
        return;
    if (m_cache)
        m_cache->Unlink(this);
    delete this;
}

void Model::Clear() {
    for (MeshNode& node : m_nodes)
        ReleaseNode(node);
    m_nodes.clear();
    for (ModelMaterial& m : m_materials)
        ReleaseMaterialTexture(m);
    m_materials.clear();
    m_animationStart.clear();
    m_animationEnd.clear();
    m_animationFiles.clear();
    m_animationCount = 0;
}

void Model::ReleaseNode(MeshNode& node) {
    node.vertexBuffer.reset();
    node.indexBuffer.reset();
    node = MeshNode{};
}

float Model::GetAnimationStart(int animation) const {
    return animation >= 0 && animation < static_cast<int>(m_animationStart.size())
               ? m_animationStart[animation]
               : 0.0f;
}

float Model::GetAnimationEnd(int animation) const {
    return animation >= 0 && animation < static_cast<int>(m_animationEnd.size()) ? m_animationEnd[animation]
                                                                                 : 0.0f;
}

bool Model::IsValidNode(int node) const {
    return node >= 0 && node < static_cast<int>(m_nodes.size()) && m_nodes[node].valid;
}

const MeshNode* Model::GetNode(int node) const {
    return IsValidNode(node) ? &m_nodes[node] : nullptr;
}

MeshNode* Model::GetNode(int node) {
    return IsValidNode(node) ? &m_nodes[node] : nullptr;
}

int Model::GetSubtreeEnd(int node) const {
    int end = node + 1;
    const int count = static_cast<int>(m_nodes.size());
    while (end < count && m_nodes[end].valid && m_nodes[end].parent >= node)
        ++end;
    return end;
}

int Model::FindNode(const char* name, int parent, bool wholeSubtree) const {
    if (!name)
        return -1;
    const size_t length = std::strlen(name);
    const int count = static_cast<int>(m_nodes.size());
    if (parent < 0) {
        for (int i = 0; i < count; ++i)
            if (m_nodes[i].valid && PrefixMatches(m_nodes[i].name, name, length))
                return i;
        return -1;
    }
    if (!IsValidNode(parent))
        return -1;
    const int end = GetSubtreeEnd(parent);
    if (wholeSubtree) {
        if (PrefixMatches(m_nodes[parent].name, name, length))
            return parent;
        for (int i = parent + 1; i < end; ++i)
            if (strcasecmp(m_nodes[i].name.c_str(), name) == 0)
                return i;
        return -1;
    }
    for (int i = parent + 1; i < end; ++i)
        if (m_nodes[i].parent == parent && PrefixMatches(m_nodes[i].name, name, length))
            return i;
    return -1;
}

int Model::GetNodeParent(int node) const {
    const MeshNode* n = GetNode(node);
    return n ? n->parent : -1;
}

bool Model::IsNodeDrawable(int node) const {
    const MeshNode* n = GetNode(node);
    return n && n->drawable;
}

bool Model::IsCollisionNode(int node) const {
    const MeshNode* n = GetNode(node);
    return n && n->collision;
}

const char* Model::GetNodeName(int node) const {
    const MeshNode* n = GetNode(node);
    return n ? n->name.c_str() : "";
}

int Model::GetNodeValueCount(int node) const {
    const MeshNode* n = GetNode(node);
    return n ? static_cast<int>(n->values.size()) : 0;
}

const NodeValue* Model::GetNodeValue(int node, int index) const {
    const MeshNode* n = GetNode(node);
    if (!n || index < 0 || index >= static_cast<int>(n->values.size()))
        return nullptr;
    return &n->values[index];
}

Texture* Model::GetNodeTexture(int node) const {
    const MeshNode* n = GetNode(node);
    return n && n->material ? n->material->texture : nullptr;
}

void Model::SetNodeAdditive(int node, bool additive) {
    if (MeshNode* n = GetNode(node))
        n->additive = additive;
}

void Model::GetNodeLocalMatrix(int node, Matrix& out, float& scale, float time, int animation) const {
    const MeshNode* n = GetNode(node);
    if (!n || n->keys.empty()) {
        out = Matrix::Identity();
        scale = 1;
        return;
    }
    if (animation >= 0 && animation < static_cast<int>(m_animationStart.size())) {
        if (time > m_animationEnd[animation])
            time = m_animationEnd[animation];
        if (time < m_animationStart[animation])
            time = m_animationStart[animation];
    }
    const AnimationKey* previous = nullptr;
    const AnimationKey* next = nullptr;
    for (const AnimationKey& key : n->keys) {
        if (key.animation != animation)
            continue;
        if (key.time == time) {
            previous = &key;
            next = nullptr;
            break;
        }
        if (key.time < time) {
            previous = &key;
        } else {
            next = &key;
            break;
        }
    }
    if (!previous && next)
        previous = next;
    else if (previous && !next)
        next = previous;
    else if (!previous && !next)
        previous = next = &n->keys.front();

    const float span = next->time - previous->time;
    const float f = span != 0 ? (time - previous->time) / span : 0.0f;
    Vec3 position = previous->position + (next->position - previous->position) * f;
    scale = (1 - f) * previous->scale + f * next->scale;
    Quat rotation = platform::Slerp(previous->rotation, next->rotation, f);
    out = ComposeSrt(scale, rotation, position);
}

void Model::GetNodeWorldMatrixAt(int node, Matrix& out, float& scale, float time, int animation) const {
    GetNodeLocalMatrix(node, out, scale, time, animation);
    int depthGuard = static_cast<int>(m_nodes.size());
    for (int p = GetNodeParent(node); p >= 0 && depthGuard-- > 0; p = GetNodeParent(p)) {
        Matrix parent;
        float parentScale;
        GetNodeLocalMatrix(p, parent, parentScale, time, animation);
        out = out * parent;
    }
}

void Model::GetNodeRestMatrix(int node, Matrix& out, float& scale) const {
    out = Matrix::Identity();
    scale = 1;
    int depthGuard = static_cast<int>(m_nodes.size());
    for (int p = node; p >= 0 && depthGuard-- > 0; p = GetNodeParent(p)) {
        const MeshNode* n = GetNode(p);
        if (!n)
            break;
        if (n->keys.empty())
            continue;
        const AnimationKey& k = n->keys.front();
        out = out * ComposeSrt(k.scale, k.rotation, k.position);
        scale *= k.scale;
    }
}

void Model::GetBounds(float& minX, float& maxX, float& minY, float& maxY, float& minZ, float& maxZ) const {
    minX = minY = minZ = 3.4028235e38f;
    maxX = maxY = maxZ = -3.4028235e38f;
    for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i) {
        const MeshNode& n = m_nodes[i];
        if (!n.valid || n.positions.empty())
            continue;
        Matrix world;
        float scale;
        GetNodeWorldMatrixAt(i, world, scale, 0, 0);
        for (const Vec3& p : n.positions) {
            Vec3 w = platform::TransformPoint(p, world);
            minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
            minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
            minZ = std::min(minZ, w.z), maxZ = std::max(maxZ, w.z);
        }
    }
}

void Model::WeldNormals() {
    const int count = static_cast<int>(m_nodes.size());
    std::vector<size_t> byX, matches;
    for (int i = 0; i < count; ++i) {
        MeshNode& a = m_nodes[i];
        if (!a.valid || !a.drawable)
            continue;
        Matrix mi, invI;
        float si;
        GetNodeRestMatrix(i, mi, si);
        platform::Invert(mi, invI);
        const Vec3 centreI = platform::TransformPoint(a.sphereCentre, mi);
        for (int j = i + 1; j < count; ++j) {
            MeshNode& b = m_nodes[j];
            if (!b.valid || !b.drawable)
                continue;
            Matrix mj, invJ;
            float sj;
            GetNodeRestMatrix(j, mj, sj);
            const Vec3 centreJ = platform::TransformPoint(b.sphereCentre, mj);
            const Vec3 d = centreJ - centreI;
            const float reach = a.sphereRadius * si + b.sphereRadius * sj;
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > reach)
                continue;
            platform::Invert(mj, invJ);
            std::vector<Vec3> placedB(b.positions.size());
            for (size_t k = 0; k < b.positions.size(); ++k)
                placedB[k] = platform::TransformPoint(b.positions[k], mj);
            // b's vertices by x, so that each of a's is compared only with those near it in x; the
            // matches of one vertex of a are then taken in b's order, as a pass over all of b takes them
            // (each averaging works on the normals the one before left). A vertex whose x is not a number
            // matches nothing.
            byX.clear();
            for (size_t k = 0; k < placedB.size(); ++k)
                if (!std::isnan(placedB[k].x))
                    byX.push_back(k);
            std::sort(byX.begin(), byX.end(),
                      [&placedB](size_t l, size_t r) { return placedB[l].x < placedB[r].x; });
            for (size_t va = 0; va < a.positions.size(); ++va) {
                const Vec3 pa = platform::TransformPoint(a.positions[va], mi);
                if (std::isnan(pa.x))
                    continue;
                // Wider than the match itself, rounding of the bounds included.
                const float window = 0.00002f + std::fabs(pa.x) * 0.000001f;
                auto near = std::lower_bound(byX.begin(), byX.end(), pa.x - window,
                                             [&placedB](size_t k, float x) { return placedB[k].x < x; });
                matches.clear();
                for (; near != byX.end() && placedB[*near].x <= pa.x + window; ++near) {
                    const Vec3 pb = placedB[*near];
                    if (std::fabs(pa.x - pb.x) < 0.00001f && std::fabs(pa.y - pb.y) < 0.00001f &&
                        std::fabs(pa.z - pb.z) < 0.00001f)
                        matches.push_back(*near);
                }
                std::sort(matches.begin(), matches.end());
                for (size_t vb : matches) {
                    const Vec3 na = platform::TransformDirection(a.normals[va], mi);
                    const Vec3 nb = platform::TransformDirection(b.normals[vb], mj);
                    const Vec3 n = (na + nb) * 0.5f;
                    a.normals[va] = platform::TransformDirection(n, invI);
                    b.normals[vb] = platform::TransformDirection(n, invJ);
                }
            }
        }
    }
}
