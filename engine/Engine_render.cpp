// Engine, drawing side: the draw list, its sort order, the scene walk with its pass states and sprite
// batches, and the projector list.
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/RenderStateCache.h"
#include "engine/SpriteBatcher.h"
#include "engine/Texture.h"
#include "engine/VideoSetup.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Keys and heights as a total order: NaN sorts as minus infinity.
float Ordered(float v) { return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v; }

int Compare(float a, float b) {
    a = Ordered(a);
    b = Ordered(b);
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareTextureDescending(const Texture* a, const Texture* b) {
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x > y ? -1 : x < y ? 1 : 0;
}

bool IsTranslucentMode(int mode) { return mode == kRenderTranslucent || mode == kRenderSprite; }

void SetPassStates(int mode) {
    if (!g_device)
        return;
    bool fog = mode >= kRenderOpaque && mode <= kRenderSprite;
    bool depth = fog;
    bool dither = mode <= kRenderOpaque;
    g_device->SetRenderState(platform::RenderState::FogEnable, fog ? 1 : 0);
    g_device->SetRenderState(platform::RenderState::ZEnable, depth ? 1 : 0);
    g_device->SetRenderState(platform::RenderState::DitherEnable, dither ? 1 : 0);
}

} // namespace

RenderItem* Engine::AddRenderItem(SceneNode* owner) {
    RenderItem* item = m_freeItems.Pop();
    if (!item) {
        item = new RenderItem;
        item->serial = ++m_nextItemSerial;
    }
    item->pooled = 0;
    item->owner = owner;
    if (m_walkingDrawList)
        m_pendingItems.Add(item);
    else
        m_drawList.Add(item);
    return item;
}

void Engine::FreeRenderItem(RenderItem* item) {
    uint32_t serial = item->serial;
    bool pooled = item->pooled != 0;
    *item = RenderItem{};
    item->serial = serial;
    // A record already in the pool stays there once: two owners must never be handed the same record.
    if (!pooled) {
        item->pooled = 1;
        m_freeItems.Add(item);
    } else {
        item->pooled = 1;
    }
}

void Engine::RemoveRenderItem(RenderItem* item) {
    if (!item)
        return;
    if (m_walkingDrawList) {
        if (m_pendingItems.Remove(item)) {
            FreeRenderItem(item);
            return;
        }
        // Not drawn from now on; taken out of the list when the walk is over.
        item->owner = nullptr;
        item->visible = 0;
        if (m_pendingRemovals.IndexOf(item) < 0)
            m_pendingRemovals.Add(item);
        return;
    }
    m_drawList.Remove(item);
    FreeRenderItem(item);
}

int Engine::CompareRenderItems(const RenderItem* a, const RenderItem* b) {
    if (!(IsTranslucentMode(a->mode) && IsTranslucentMode(b->mode)) && a->mode != b->mode)
        return a->mode < b->mode ? -1 : 1;
    int order = 0;
    switch (a->mode) {
    case kRenderSky:
        order = -Compare(a->key, b->key);
        break;
    case kRenderOpaque:
        order = CompareTextureDescending(a->texture, b->texture);
        if (order == 0)
            order = Compare(a->key, b->key);
        break;
    case kRenderFlat:
        order = Compare(a->position.z, b->position.z);
        break;
    case kRenderTranslucent:
    case kRenderSprite:
        order = Compare(a->key, b->key);
        if (order == 0)
            order = CompareTextureDescending(a->texture, b->texture);
        break;
    case kRenderOverlay:
        order = Compare(a->position.z, b->position.z);
        if (order == 0)
            order = CompareTextureDescending(a->texture, b->texture);
        break;
    default:
        break;
    }
    if (order != 0)
        return order;
    return a->serial < b->serial ? -1 : a->serial > b->serial ? 1 : 0;
}

int Engine::RenderScene() {
    Camera* camera = m_camera;
    if (camera) {
        camera->Apply();
        camera->UpdateFrustum();
    }
    int count = m_drawList.Count();
    RenderItem** items = m_drawList.Data();
    for (int i = 0; i < count; ++i) {
        RenderItem* item = items[i];
        bool visible;
        if (!item->owner || !item->owner->IsActiveInTree())
            visible = false;
        else if (item->mode == kRenderSprite || !camera)
            visible = true;
        else if (item->cullType == kCullSphere)
            visible = camera->IsSphereVisible(item->position, item->radius * item->radius);
        else
            visible = true;
        item->visible = visible ? 1 : 0;
        if (!visible)
            continue;
        if (!camera) {
            item->key = 0;
        } else if (item->mode == kRenderSky) {
            platform::Vec3 d = item->position - camera->GetEye();
            item->key = d.x * d.x + d.y * d.y + d.z * d.z;
        } else {
            item->key = camera->ViewDepth(item->position);
        }
    }
    // The shuffle keeps the sort away from its worst case on last frame's nearly sorted list.
    for (int n = count / 2; n > 0; --n) {
        int i = platform::GameRand() % count;
        int j = platform::GameRand() % count;
        std::swap(items[i], items[j]);
    }
    std::sort(items, items + count,
              [](const RenderItem* a, const RenderItem* b) { return CompareRenderItems(a, b) < 0; });

    m_walkingDrawList = true;
    int primitives = 0;
    int pass = kRenderNone;
    Texture* batchTexture = nullptr;
    bool batchAdditive = false;
    bool batchOpen = false;
    for (int i = 0; i < count; ++i) {
        RenderItem* item = items[i];
        if (!item->visible || !item->owner)
            continue;
        if (g_renderStateCache)
            g_renderStateCache->SetStates(-1, -1, -1, -1, -1, RenderStateCache::kFillSolid, -1);
        bool sprite = item->mode == kRenderSprite;
        if (batchOpen && !(sprite && item->texture == batchTexture && (item->additive != 0) == batchAdditive)) {
            primitives += EndSprites();
            batchOpen = false;
        }
        if (!batchOpen && sprite && item->texture) {
            BeginSprites(item->texture, item->additive != 0);
            batchOpen = true;
            batchTexture = item->texture;
            batchAdditive = item->additive != 0;
        }
        if (item->mode != pass) {
            SetPassStates(item->mode);
            pass = item->mode;
        }
        if (!sprite) {
            primitives += item->owner->Render(item);
        } else if (item->texture) {
            if (item->cornerQuad)
                primitives += DrawSpriteQuad(item->corners[0], item->corners[2], item->corners[3], item->corners[1],
                                             item->colour);
            else if (item->hasScale)
                primitives += DrawSprite(item->position.x, item->position.y, item->position.z, item->size,
                                         item->rotation, item->colour, item->u0, item->v0, item->u1, item->v1,
                                         item->scaleX, item->scaleY, item->pivotX, item->pivotY);
            else
                primitives += DrawSprite(item->position.x, item->position.y, item->position.z, item->size,
                                         item->rotation, item->colour, item->u0, item->v0, item->u1, item->v1, 1,
                                         1, 0, 0);
        }
    }
    if (batchOpen)
        primitives += EndSprites();
    m_walkingDrawList = false;

    while (RenderItem* item = m_pendingRemovals.Pop()) {
        m_drawList.Remove(item);
        FreeRenderItem(item);
    }
    while (m_pendingItems.Count() > 0)
        m_drawList.Add(m_pendingItems.RemoveAt(0));
    return primitives;
}

void Engine::ReleaseProjector(Projector* projector) {
    if (!projector)
        return;
    if (projector->texture)
        projector->texture->Release();
    *projector = Projector{};
    m_projectors.Remove(projector);
    if (m_freeProjectors.IndexOf(projector) < 0)
        m_freeProjectors.Add(projector);
}
