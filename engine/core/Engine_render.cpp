// Engine, drawing side: the scene walk with its culling, keys, sort, pass states and sprite batches.
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/VideoSetup.h"
#include "platform/system/Random.h"

#include <algorithm>

namespace {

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
    SortDrawList(items, count);
    for (int i = 0; i < count; ++i)
        items[i]->listIndex = i;

    // The overlay that covers the most of the screen with opaque colour: whatever is drawn before it is
    // kept out of the pixels it covers, which it overwrites anyway (the sky and the sea behind a menu).
    int cover = -1, firstVisible = -1;
    long long coverArea = 0;
    for (int i = 0; i < count; ++i) {
        const RenderItem* item = items[i];
        if (!item->visible || !item->owner)
            continue;
        if (firstVisible < 0)
            firstVisible = i;
        const long long area = static_cast<long long>(item->opaqueRect.Width()) *
                               static_cast<long long>(item->opaqueRect.Height());
        if (item->mode == kRenderOverlay && item->opaqueRect.Width() > 0 && item->opaqueRect.Height() > 0 &&
            area > coverArea) {
            cover = i;
            coverArea = area;
        }
    }
    const bool excluding = g_device && cover > firstVisible;
    if (excluding)
        g_device->SetDrawExclusion(items[cover]->opaqueRect);

    m_walkingDrawList = true;
    int primitives = 0;
    int pass = kRenderNone;
    Texture* batchTexture = nullptr;
    bool batchAdditive = false;
    bool batchOpen = false;
    for (int i = 0; i < count; ++i) {
        RenderItem* item = items[i];
        if (!item->visible || !item->owner) {
            // An overlay taken away during the walk no longer covers anything.
            if (excluding && i == cover)
                g_device->SetDrawExclusion(platform::Rect{});
            continue;
        }
        if (g_renderStateCache)
            g_renderStateCache->SetStates(-1, -1, -1, -1, -1, RenderStateCache::kFillSolid, -1);
        bool sprite = item->mode == kRenderSprite;
        if (batchOpen &&
            !(sprite && item->texture == batchTexture && (item->additive != 0) == batchAdditive)) {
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
        if (excluding && i == cover)
            g_device->SetDrawExclusion(platform::Rect{});
        if (!sprite) {
            primitives += item->owner->Render(item);
        } else if (item->texture) {
            if (item->cornerQuad)
                primitives += DrawSpriteQuad(item->corners[0], item->corners[2], item->corners[3],
                                             item->corners[1], item->colour);
            else if (item->hasScale)
                primitives += DrawSprite(item->position.x, item->position.y, item->position.z, item->size,
                                         item->rotation, item->colour, item->u0, item->v0, item->u1, item->v1,
                                         item->scaleX, item->scaleY, item->pivotX, item->pivotY);
            else
                primitives += DrawSprite(item->position.x, item->position.y, item->position.z, item->size,
                                         item->rotation, item->colour, item->u0, item->v0, item->u1, item->v1,
                                         1, 1, 0, 0);
        }
    }
    if (batchOpen)
        primitives += EndSprites();
    m_walkingDrawList = false;

    while (RenderItem* item = m_pendingRemovals.Pop()) {
        TakeOutOfDrawList(item);
        FreeRenderItem(item);
    }
    while (m_pendingItems.Count() > 0)
        AppendToDrawList(m_pendingItems.RemoveAt(0));
    return primitives;
}
