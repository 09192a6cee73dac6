// Ocean: building the level, the height and segment queries against the grid and the surface nodes, and
// the sky's island and water textures.
#include "battlefield/environment/Ocean.h"

#include "battlefield/environment/HeightGrid.h"
#include "battlefield/environment/IslandModel.h"
#include "engine/core/Log.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/RenderItem.h"
#include "platform/math/VectorMath.h"

#include <cstdio>

Ocean* g_ocean = nullptr;

namespace {

struct SurfaceRow {
    SurfaceKind kind;
    const char* name;
};

constexpr SurfaceRow kSurfaceRows[Ocean::kSurfaceRowCount] = {
    {kSurfaceWater, "*water"}, {kSurfaceRock, "*rock01"}, {kSurfaceRock, "*rock02"},
    {kSurfaceRock, "*rock03"}, {kSurfaceRock, "*rock04"}, {kSurfaceRock, "*rock05"},
    {kSurfaceRock, "*rock06"}, {kSurfaceRock, "*rock07"}, {kSurfaceRock, "*rock08"},
    {kSurfaceRock, "*rock09"}, {kSurfaceRock, "*rock10"}, {kSurfaceRock, "*rock11"},
};

constexpr float kLargest = 3.4028235e38f;

} // namespace

Ocean::Ocean() {
    std::unique_ptr<IslandModel> model = std::make_unique<IslandModel>();
    model->SetPath("Island.zk3");
    model->Load();
    m_islandModel = model.release();
    m_islandModel->SetUpSea();

    m_instance = CreateModelInstance(m_islandModel, true);
    AddChild(m_instance);
    for (int node : m_islandModel->GetSeaNodes())
        m_instance->SetNodeBlendMode(node, kRenderFlat);

    for (int row = 0; row < kSurfaceRowCount; ++row)
        m_surfaceNodes[row] = m_islandModel->FindNode(kSurfaceRows[row].name, -1, false);

    m_heightGrid = std::make_unique<HeightGrid>(kHeightGridSize, m_instance,
                                                m_islandModel->FindNode("*island", -1, false));
    g_ocean = this;
}

Ocean::~Ocean() {
    // The instance draws the island model: it goes first.
    if (ModelInstance* instance = GetInstance()) {
        RemoveChild(instance);
        delete instance;
    }
    m_instance = nullptr;
    if (m_islandModel)
        m_islandModel->Release();
    m_islandModel = nullptr;
    if (g_ocean == this)
        g_ocean = nullptr;
}

ModelInstance* Ocean::GetInstance() const {
    // Once the tree deleted the ocean's children, the instance is no longer listed here.
    for (SceneNode* child = m_firstChild; child; child = child->GetNextSibling())
        if (child == m_instance)
            return m_instance;
    return nullptr;
}

void Ocean::Update(float dt) {
    if (m_islandModel)
        m_islandModel->Update(dt);
    SceneNode::Update(dt);
}

void Ocean::SetActive(bool on) {
    if (ModelInstance* instance = GetInstance())
        instance->SetActive(on);
    m_active = on;
}

SurfaceKind Ocean::GetSurfaceRowKind(int row) {
    return row >= 0 && row < kSurfaceRowCount ? kSurfaceRows[row].kind : kSurfaceNone;
}

const char* Ocean::GetSurfaceRowName(int row) {
    return row >= 0 && row < kSurfaceRowCount ? kSurfaceRows[row].name : "";
}

int Ocean::GetSurfaceRowNode(int row) const {
    return row >= 0 && row < kSurfaceRowCount ? m_surfaceNodes[row] : -1;
}

int Ocean::FindSurfaceRow(int node) const {
    for (int row = 0; row < kSurfaceRowCount; ++row)
        if (m_surfaceNodes[row] >= 0 && m_surfaceNodes[row] == node)
            return row;
    return -1;
}

float Ocean::SurfaceHeight(float x, float y, int* kind) {
    float h = m_heightGrid ? m_heightGrid->HeightAt(x, y) : kNoHeight;
    int k = kSurfaceIsland;
    if (ModelInstance* instance = GetInstance()) {
        for (int row = 0; row < kSurfaceRowCount; ++row) {
            if (m_surfaceNodes[row] < 0)
                continue;
            const float d = instance->GetHeightAt(m_surfaceNodes[row], x, y);
            if (d > h) {
                h = d;
                k = kSurfaceRows[row].kind;
            }
        }
    }
    if (h == kNoHeight) {
        k = kSurfaceNone;
        h = 0;
    }
    if (kind)
        *kind = k;
    return h;
}

bool Ocean::IntersectSegment(const platform::Vec3& from, const platform::Vec3& to, platform::Vec3* hit,
                             int* kind) {
    ModelInstance* instance = GetInstance();
    if (!instance)
        return false;
    float limit = kLargest;
    int node = -1;
    platform::Vec3 point;
    if (instance->IntersectSegmentNearest(from.x, from.y, from.z, to.x, to.y, to.z, &node, &point)) {
        platform::Matrix world;
        instance->GetNodeWorldMatrix(node, world);
        const platform::Vec3 p = platform::TransformPoint(point, world);
        if (hit)
            *hit = p;
        const int row = FindSurfaceRow(node);
        if (row >= 0) {
            if (kind)
                *kind = kSurfaceRows[row].kind;
            return true;
        }
        limit = platform::LengthSq(p - from);
    }
    if (!m_heightGrid)
        return false;
    float a = 1, b = 0;
    for (int i = 0; i <= 10; ++i, a -= 0.1f, b += 0.1f) {
        const platform::Vec3 p = from * a + to * b;
        const float g = m_heightGrid->HeightAt(p.x, p.y);
        if (g >= p.z && platform::LengthSq(p - from) < limit) {
            if (kind)
                *kind = kSurfaceIsland;
            if (hit)
                *hit = {p.x, p.y, g};
            return true;
        }
    }
    return false;
}

void Ocean::ApplySkyTextures(int preset) {
    if (!m_islandModel)
        return;
    char name[64];
    for (int i = 1; i <= 9; ++i) {
        std::snprintf(name, sizeof name, "island %d", i);
        const int node = m_islandModel->FindNode(name, -1, false);
        if (node < 0)
            continue;
        std::snprintf(name, sizeof name, "Sky%02d\\Island %d_Sky%02d.tga", preset, i, preset);
        // A missing file would be fatal in the texture manager: the island is drawn untextured instead.
        if (FileReadable(name)) {
            m_islandModel->SetNodeTexture(node, name);
        } else {
            Log("Ocean: no texture '%s'; island %d is drawn untextured", name, i);
            m_islandModel->ClearNodeTexture(node, name);
        }
    }
    for (int j = 1; j <= IslandModel::kWaterTextureCount; ++j) {
        std::snprintf(name, sizeof name, "Sky%02d\\Water%d_Sky%02d.tga", preset, j, preset);
        m_islandModel->ReplaceWaterTexture(j - 1, name);
    }
}
