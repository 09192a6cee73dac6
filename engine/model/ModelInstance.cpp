// Model instances: time and animation, lazy node matrices, overrides, draw items and hit tests.
#include "engine/model/ModelInstance.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProfileCounter.h"
#include "engine/math/Geometry.h"
#include "engine/model/Model.h"
#include "engine/render/RenderItem.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::Matrix;
using platform::Vec3;

namespace {

constexpr float kHuge = 3.4028235e38f;

} // namespace

ModelInstance* CreateModelInstance(Model* model, bool projectorPasses) {
    return new ModelInstance(model, projectorPasses);
}

ModelInstance::ModelInstance(Model* model, bool projectorPasses)
    : m_model(model), m_nodeCount(model ? model->GetNodeCount() : 0), m_states(m_nodeCount),
      m_projectorPasses(projectorPasses) {
    m_time = model ? model->GetAnimationStart(0) : 0.0f;
}

ModelInstance::~ModelInstance() {
    for (NodeState& s : m_states) {
        if (s.drawItem && g_engine)
            g_engine->RemoveRenderItem(s.drawItem);
        s.drawItem = nullptr;
    }
}

void ModelInstance::Update(float dt) {
    AdvanceTime(dt * m_speed);
    for (int i = 0; i < m_nodeCount; ++i)
        UpdateNodeItem(i);
}

int ModelInstance::Render(RenderItem* item) {
    if (!item)
        return 0;
    const int node = static_cast<int>(item->ownerValue);
    if (!InRange(node))
        return 0;
    ComputeNodeMatrix(node);
    return m_model->RenderNode(node, &m_states[node], m_projectorPasses);
}

void ModelInstance::AdvanceTime(float delta) {
    const float before = m_time;
    const float s = m_model->GetAnimationStart(m_animation);
    const float e = m_model->GetAnimationEnd(m_animation);
    m_time += delta;
    if (m_loop) {
        if (m_time > e)
            m_time = s;
        if (m_time < s)
            m_time = e;
    } else {
        if (m_time > e)
            m_time = e;
        if (m_time < s)
            m_time = s;
    }
    if (std::fabs(m_time - before) >= 0.00001f)
        InvalidateAll();
}

void ModelInstance::SetAnimation(int index) {
    if (index < 0 || index >= m_model->GetAnimationCount()) {
        Log("Model '%s' has no animation %d", m_model->GetPath().c_str(), index);
        return;
    }
    m_animation = index;
    m_time = m_model->GetAnimationStart(index);
    InvalidateAll();
}

int ModelInstance::GetAnimationCount() const {
    return m_model->GetAnimationCount();
}

bool ModelInstance::IsAtAnimationStart() const {
    return std::fabs(m_time - m_model->GetAnimationStart(m_animation)) < 0.001f;
}

bool ModelInstance::IsAtAnimationEnd() const {
    return std::fabs(m_time - m_model->GetAnimationEnd(m_animation)) < 0.001f;
}

float ModelInstance::GetAnimationDuration() const {
    if (m_speed == 0)
        return 0;
    return (m_model->GetAnimationEnd(m_animation) - m_model->GetAnimationStart(m_animation)) / m_speed;
}

NodeOverride* ModelInstance::GetNodeOverride(int node, bool create) {
    if (!InRange(node))
        return nullptr;
    NodeState& s = m_states[node];
    if (!s.override && create) {
        s.override = std::make_unique<NodeOverride>();
        const MeshNode* n = m_model->GetNode(node);
        s.override->twoSided = n && n->material && n->material->twoSided;
    }
    return s.override.get();
}

void ModelInstance::ClearOverrides() {
    for (NodeState& s : m_states)
        s.override.reset();
    InvalidateAll();
}

void ModelInstance::SetNodeTime(int node, float time, bool wholeSubtree) {
    if (!InRange(node))
        return;
    const int end = wholeSubtree ? m_model->GetSubtreeEnd(node) : node + 1;
    for (int i = node; i < end && i < m_nodeCount; ++i) {
        NodeOverride* o = GetNodeOverride(i, true);
        o->fixedTimeOn = true;
        o->fixedTime = time;
    }
    InvalidateNode(node);
}

float ModelInstance::GetNodeTime(int node) {
    NodeOverride* o = GetNodeOverride(node, false);
    return o && o->fixedTimeOn ? o->fixedTime : 0.0f;
}

bool ModelInstance::CountsAsAttached(int node) const {
    const NodeOverride* o = m_states[node].override.get();
    if (o && o->attachOverride)
        return o->attached;
    return m_model->IsValidNode(node);
}

bool ModelInstance::IsNodeAttached(int node) {
    return InRange(node) && CountsAsAttached(node);
}

void ModelInstance::SetNodeIdentity(int node, bool on) {
    if (NodeOverride* o = GetNodeOverride(node, true)) {
        o->identity = on;
        InvalidateNode(node);
    }
}

void ModelInstance::SetNodeNoRotation(int node, bool on) {
    if (NodeOverride* o = GetNodeOverride(node, true)) {
        o->noRotation = on;
        InvalidateNode(node);
    }
}

void ModelInstance::SetNodeMatrix(int node, const Matrix& matrix) {
    if (NodeOverride* o = GetNodeOverride(node, true)) {
        o->customMatrixOn = true;
        o->customMatrix = matrix;
        InvalidateNode(node);
    }
}

void ModelInstance::GetNodeMatrix(int node, Matrix& out) {
    NodeOverride* o = GetNodeOverride(node, true);
    if (!o) {
        out = Matrix::Identity();
        return;
    }
    o->customMatrixOn = true;
    out = o->customMatrix;
}

void ModelInstance::ResetNodeMatrix(int node) {
    SetNodeMatrix(node, Matrix::Identity());
}

void ModelInstance::RotateNodeX(int node, float radians) {
    if (NodeOverride* o = GetNodeOverride(node, true)) {
        o->customMatrixOn = true;
        o->customMatrix = o->customMatrix * platform::RotationX(radians);
        InvalidateNode(node);
    }
}

void ModelInstance::RotateNodeY(int node, float radians) {
    if (NodeOverride* o = GetNodeOverride(node, true)) {
        o->customMatrixOn = true;
        o->customMatrix = o->customMatrix * platform::RotationY(radians);
        InvalidateNode(node);
    }
}

void ModelInstance::RotateNodeZ(int node, float radians) {
    if (NodeOverride* o = GetNodeOverride(node, true)) {
        o->customMatrixOn = true;
        o->customMatrix = o->customMatrix * platform::RotationZ(radians);
        InvalidateNode(node);
    }
}

void ModelInstance::TranslateNode(int node, float x, float y, float z) {
    if (NodeOverride* o = GetNodeOverride(node, true)) {
        o->customMatrixOn = true;
        o->customMatrix = o->customMatrix * platform::Translation(x, y, z);
        InvalidateNode(node);
    }
}

void ModelInstance::DetachNode(int node) {
    if (!InRange(node))
        return;
    if (!m_states[node].computed)
        ComputeNodeMatrix(node);
    NodeOverride* o = GetNodeOverride(node, true);
    o->customMatrixOn = true;
    o->customMatrix = m_states[node].world;
    o->attachOverride = true;
    o->attached = false;
    InvalidateNode(node);
}

void ModelInstance::SetNodeTwoSided(int node, bool twoSided) {
    if (NodeOverride* o = GetNodeOverride(node, true))
        o->twoSided = twoSided;
}

void ModelInstance::SetNodeCollidable(int node, bool collidable) {
    if (NodeOverride* o = GetNodeOverride(node, true))
        o->collidable = collidable;
}

void ModelInstance::SetAlpha(float alpha) {
    for (int i = 0; i < m_nodeCount; ++i) {
        NodeOverride* o = GetNodeOverride(i, true);
        o->alphaOn = true;
        o->alpha = alpha;
        if (RenderItem* item = m_states[i].drawItem) {
            const MeshNode* n = m_model->GetNode(i);
            item->mode = alpha != 1.0f ? kRenderTranslucent : (n ? n->drawPass : kRenderOpaque);
        }
    }
}

void ModelInstance::ReplaceTexture(Texture* oldTexture, Texture* newTexture) {
    for (int i = 0; i < m_nodeCount; ++i) {
        const MeshNode* n = m_model->GetNode(i);
        if (n && n->material && n->material->texture == oldTexture) {
            NodeOverride* o = GetNodeOverride(i, true);
            o->textureOn = true;
            o->texture = newTexture;
        }
    }
}

void ModelInstance::SetBlendMode(int pass) {
    for (int i = 0; i < m_nodeCount; ++i)
        SetNodeBlendMode(i, pass);
}

void ModelInstance::SetNodeBlendMode(int node, int pass) {
    MeshNode* n = m_model->GetNode(node);
    if (n && n->drawable)
        n->drawPass = pass;
}

void ModelInstance::InvalidateNode(int node) {
    if (!InRange(node))
        return;
    m_states[node].valid = false;
    for (int i = node + 1; i < m_nodeCount; ++i) {
        if (m_model->GetNodeParent(i) < node)
            break;
        m_states[i].valid = false;
    }
}

void ModelInstance::InvalidateAll() {
    for (NodeState& s : m_states)
        s.valid = false;
}

bool ModelInstance::ChainValid(int node) const {
    for (int n = node, guard = m_nodeCount; guard-- > 0;) {
        if (!m_states[n].valid)
            return false;
        const int parent = m_model->GetNodeParent(n);
        if (parent < 0 || !CountsAsAttached(n))
            return true;
        n = parent;
    }
    return true;
}

void ModelInstance::ComputeNodeMatrix(int node) {
    if (InRange(node))
        ComputeNode(node, 0);
}

void ModelInstance::ComputeNode(int node, int depth) {
    if (ChainValid(node) || depth > m_nodeCount)
        return;
    NodeState& s = m_states[node];
    const NodeOverride* o = s.override.get();
    Matrix matrix;
    if (o && o->identity) {
        matrix = Matrix::Identity();
    } else {
        const float time = o && o->fixedTimeOn ? o->fixedTime : m_time;
        m_model->GetNodeLocalMatrix(node, matrix, s.localScale, time, m_animation);
        if (o && o->noRotation) {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    matrix.m[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
    if (o && o->customMatrixOn)
        matrix = o->customMatrix * matrix;
    float worldScale = s.localScale;
    const int parent = m_model->GetNodeParent(node);
    const bool attached = parent >= 0 && CountsAsAttached(node);
    if (attached) {
        ComputeNode(parent, depth + 1);
        matrix = matrix * m_states[parent].world;
        worldScale *= m_states[parent].worldScale;
    } else if (o && o->identity) {
        // A loose node under the identity keeps its world matrix in the custom one, the ancestors' scale
        // included, so its scale stays as last computed as well; restarting from its own scale would
        // shrink the sphere the culling uses.
        worldScale = s.worldScale;
    }
    s.world = matrix;
    s.worldScale = worldScale;
    const MeshNode* n = m_model->GetNode(node);
    s.sphereCentre = platform::TransformPoint(n ? n->sphereCentre : Vec3{}, matrix);
    s.sphereRadius = (n ? n->sphereRadius : 0.0f) * worldScale;
    g_nodeMatrixCounter.Add(1);
    s.valid = true;
    s.computed = true;
}

void ModelInstance::UpdateNodeItem(int node) {
    NodeState& s = m_states[node];
    if (s.hidden && s.drawItem) {
        g_engine->RemoveRenderItem(s.drawItem);
        s.drawItem = nullptr;
    }
    const MeshNode* n = m_model->GetNode(node);
    if (!s.hidden && !s.drawItem && n && n->drawable && g_engine) {
        s.drawItem = g_engine->AddRenderItem(this);
        s.drawItem->texture = n->material ? n->material->texture : nullptr;
        s.drawItem->mode = n->drawPass;
        s.drawItem->ownerValue = node;
    }
    if (!s.drawItem)
        return;
    ComputeNodeMatrix(node);
    if (n && n->drawPass == kRenderSky) {
        s.drawItem->position = {s.world.m[3][0], s.world.m[3][1], s.world.m[3][2]};
        s.drawItem->cullType = 0;
    } else {
        s.drawItem->position = s.sphereCentre;
        s.drawItem->cullType = kCullSphere;
    }
    s.drawItem->radius = s.sphereRadius;
}

const NodeState* ModelInstance::GetNodeState(int node) const {
    return InRange(node) ? &m_states[node] : nullptr;
}

void ModelInstance::GetNodeWorldMatrix(int node, Matrix& out) {
    if (!InRange(node)) {
        out = Matrix::Identity();
        return;
    }
    ComputeNodeMatrix(node);
    out = m_states[node].world;
}

void ModelInstance::GetNodePosition(int node, Vec3& out) {
    Matrix m;
    GetNodeWorldMatrix(node, m);
    out = {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void ModelInstance::GetNodeSphere(int node, float* radius, Vec3* centre) {
    float r = 0;
    Vec3 c;
    if (InRange(node)) {
        ComputeNodeMatrix(node);
        r = m_states[node].sphereRadius;
        c = m_states[node].sphereCentre;
    }
    if (radius)
        *radius = r;
    if (centre)
        *centre = c;
}

void ModelInstance::ShowNode(int node, bool show) {
    if (InRange(node))
        m_states[node].hidden = !show;
}

bool ModelInstance::IsNodeVisible(int node) const {
    return InRange(node) && !m_states[node].hidden;
}

bool ModelInstance::GetNodeBounds(int node, float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                                  float& maxZ) {
    minX = minY = minZ = kHuge;
    maxX = maxY = maxZ = -kHuge;
    const MeshNode* n = m_model->GetNode(node);
    if (!n || n->positions.empty())
        return false;
    ComputeNodeMatrix(node);
    const Matrix& world = m_states[node].world;
    for (const Vec3& p : n->positions) {
        const Vec3 w = platform::TransformPoint(p, world);
        minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
        minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
        minZ = std::min(minZ, w.z), maxZ = std::max(maxZ, w.z);
    }
    return true;
}

// The first triangle of the node hit by the world segment, in node space; false when the segment misses the
// node's sphere or every triangle.
bool ModelInstance::SegmentHitsNode(int node, const Vec3& p0, const Vec3& p1, Vec3& hit) {
    const MeshNode* n = m_model->GetNode(node);
    ComputeNodeMatrix(node);
    const NodeState& s = m_states[node];
    if (!SegmentHitsSphere(p0, p1, s.sphereCentre, s.sphereRadius))
        return false;
    Matrix inverse;
    if (!platform::Invert(s.world, inverse))
        return false;
    const Vec3 a = platform::TransformPoint(p0, inverse);
    const Vec3 b = platform::TransformPoint(p1, inverse);
    g_collisionTriangleCounter.Add(static_cast<float>(n->faceCount));
    for (int f = 0; f < n->faceCount; ++f) {
        const uint16_t* i = &n->indices[f * 3];
        if (SegmentHitsTriangle(a, b, n->positions[i[0]], n->positions[i[1]], n->positions[i[2]], &hit))
            return true;
    }
    return false;
}

bool ModelInstance::TakesPartInCollision(int node) const {
    if (!m_model->IsCollisionNode(node))
        return false;
    const NodeOverride* o = m_states[node].override.get();
    return !o || o->collidable;
}

bool ModelInstance::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, int* node,
                                     Vec3* point) {
    const Vec3 p0{x0, y0, z0}, p1{x1, y1, z1};
    for (int i = 0; i < m_nodeCount; ++i) {
        if (!TakesPartInCollision(i))
            continue;
        Vec3 hit;
        if (SegmentHitsNode(i, p0, p1, hit)) {
            if (node)
                *node = i;
            if (point)
                *point = hit;
            return true;
        }
    }
    return false;
}

bool ModelInstance::IntersectSegmentNearest(float x0, float y0, float z0, float x1, float y1, float z1,
                                            int* node, Vec3* point) {
    const Vec3 p0{x0, y0, z0}, p1{x1, y1, z1};
    bool found = false;
    float best = 0;
    for (int i = 0; i < m_nodeCount; ++i) {
        if (!TakesPartInCollision(i))
            continue;
        Vec3 hit;
        if (!SegmentHitsNode(i, p0, p1, hit))
            continue;
        // Distances compare in world space; the point stays in the node's own space.
        const Vec3 d = platform::TransformPoint(hit, m_states[i].world) - p0;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!found || distance < best) {
            found = true;
            best = distance;
            if (node)
                *node = i;
            if (point)
                *point = hit;
        }
    }
    return found;
}

bool ModelInstance::IntersectSphere(int node, const Vec3& centre, float radius, Vec3* point, float* depth) {
    // Any node with triangles takes the test, drawn ones too: splash damage is measured against the
    // visible hull, whose positions and indices stay in memory like those of the collision meshes.
    const MeshNode* n = InRange(node) ? m_model->GetNode(node) : nullptr;
    if (!n || n->faceCount <= 0)
        return false;
    ComputeNodeMatrix(node);
    const NodeState& s = m_states[node];
    if (!SpheresOverlap(centre, radius, s.sphereCentre, s.sphereRadius))
        return false;
    Matrix inverse;
    if (!platform::Invert(s.world, inverse))
        return false;
    const Vec3 c = platform::TransformPoint(centre, inverse);
    g_collisionTriangleCounter.Add(static_cast<float>(n->faceCount));
    bool hit = false;
    float bestDepth = -1;
    for (int f = 0; f < n->faceCount; ++f) {
        const uint16_t* i = &n->indices[f * 3];
        Vec3 contact;
        float d;
        if (SphereHitsTriangle(c, radius, n->positions[i[0]], n->positions[i[1]], n->positions[i[2]],
                               &contact, &d) &&
            d > bestDepth) {
            hit = true;
            bestDepth = d;
            if (point)
                *point = contact;
            if (depth)
                *depth = d;
        }
    }
    return hit;
}

float ModelInstance::GetHeightAt(int node, float x, float y) {
    const MeshNode* n = m_model->GetNode(node);
    if (!n || !n->collision)
        return kNoHeight;
    ComputeNodeMatrix(node);
    const NodeState& s = m_states[node];
    const float dx = x - s.sphereCentre.x, dy = y - s.sphereCentre.y;
    if (std::sqrt(dx * dx + dy * dy) > s.sphereRadius)
        return kNoHeight;
    Matrix inverse;
    if (!platform::Invert(s.world, inverse))
        return kNoHeight;
    const Vec3 top = platform::TransformPoint({x, y, s.sphereCentre.z + 1.1f * s.sphereRadius}, inverse);
    const Vec3 bottom = platform::TransformPoint({x, y, s.sphereCentre.z - 1.1f * s.sphereRadius}, inverse);
    g_collisionTriangleCounter.Add(static_cast<float>(n->faceCount));
    float highest = kNoHeight;
    for (int f = 0; f < n->faceCount; ++f) {
        const uint16_t* i = &n->indices[f * 3];
        Vec3 hit;
        if (SegmentHitsTriangle(top, bottom, n->positions[i[0]], n->positions[i[1]], n->positions[i[2]],
                                &hit)) {
            const float z = platform::TransformPoint(hit, s.world).z;
            if (z > highest)
                highest = z;
        }
    }
    return highest;
}

namespace {

// An axis-aligned box in a node's own space.
struct SpaceBox {
    Vec3 lo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vec3 hi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    void Add(const Vec3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    bool Overlaps(const SpaceBox& other) const {
        return lo.x <= other.hi.x && other.lo.x <= hi.x && lo.y <= other.hi.y && other.lo.y <= hi.y &&
               lo.z <= other.hi.z && other.lo.z <= hi.z;
    }
};

// A triangle's box, widened far beyond the rounding of the segment test, so that a segment whose box misses
// it can never be reported as hitting the triangle.
SpaceBox TriangleBox(const Vec3& a, const Vec3& b, const Vec3& c) {
    SpaceBox box;
    box.Add(a);
    box.Add(b);
    box.Add(c);
    float size = std::max({box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z});
    float magnitude = std::max({std::fabs(box.lo.x), std::fabs(box.lo.y), std::fabs(box.lo.z),
                                std::fabs(box.hi.x), std::fabs(box.hi.y), std::fabs(box.hi.z)});
    float margin = 0.01f * size + 0.001f * magnitude + 0.001f;
    box.lo = {box.lo.x - margin, box.lo.y - margin, box.lo.z - margin};
    box.hi = {box.hi.x + margin, box.hi.y + margin, box.hi.z + margin};
    return box;
}

} // namespace

void ModelInstance::GetHeightsAt(int node, const float* xs, int columns, const float* ys, int rows,
                                 float* out) {
    if (columns <= 0 || rows <= 0)
        return;
    std::fill(out, out + static_cast<size_t>(columns) * static_cast<size_t>(rows), kNoHeight);
    const MeshNode* n = m_model->GetNode(node);
    if (!n || !n->collision)
        return;
    ComputeNodeMatrix(node);
    const NodeState& s = m_states[node];
    Matrix inverse;
    if (!platform::Invert(s.world, inverse))
        return;
    std::vector<SpaceBox> triangles(static_cast<size_t>(n->faceCount));
    for (int f = 0; f < n->faceCount; ++f) {
        const uint16_t* i = &n->indices[f * 3];
        triangles[static_cast<size_t>(f)] =
            TriangleBox(n->positions[i[0]], n->positions[i[1]], n->positions[i[2]]);
    }
    struct Segment {
        int column;
        Vec3 top, bottom;
        SpaceBox box;
    };
    std::vector<Segment> segments;
    std::vector<int> candidates;
    for (int row = 0; row < rows; ++row) {
        // The segments GetHeightAt would test in this row, and the box around all of them.
        segments.clear();
        SpaceBox rowBox;
        const float y = ys[row];
        for (int column = 0; column < columns; ++column) {
            const float x = xs[column];
            const float dx = x - s.sphereCentre.x, dy = y - s.sphereCentre.y;
            if (std::sqrt(dx * dx + dy * dy) > s.sphereRadius)
                continue;
            Segment segment;
            segment.column = column;
            segment.top = platform::TransformPoint({x, y, s.sphereCentre.z + 1.1f * s.sphereRadius}, inverse);
            segment.bottom =
                platform::TransformPoint({x, y, s.sphereCentre.z - 1.1f * s.sphereRadius}, inverse);
            segment.box.Add(segment.top);
            segment.box.Add(segment.bottom);
            rowBox.Add(segment.top);
            rowBox.Add(segment.bottom);
            segments.push_back(segment);
        }
        if (segments.empty())
            continue;
        // In face order, as GetHeightAt meets them, so that equal heights resolve alike.
        candidates.clear();
        for (int f = 0; f < n->faceCount; ++f)
            if (triangles[static_cast<size_t>(f)].Overlaps(rowBox))
                candidates.push_back(f);
        for (const Segment& segment : segments) {
            g_collisionTriangleCounter.Add(static_cast<float>(n->faceCount));
            float highest = kNoHeight;
            for (int f : candidates) {
                if (!triangles[static_cast<size_t>(f)].Overlaps(segment.box))
                    continue;
                const uint16_t* i = &n->indices[f * 3];
                Vec3 hit;
                if (SegmentHitsTriangle(segment.top, segment.bottom, n->positions[i[0]], n->positions[i[1]],
                                        n->positions[i[2]], &hit)) {
                    const float z = platform::TransformPoint(hit, s.world).z;
                    if (z > highest)
                        highest = z;
                }
            }
            out[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                static_cast<size_t>(segment.column)] = highest;
        }
    }
}
