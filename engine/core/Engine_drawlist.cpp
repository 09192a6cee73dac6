// Engine, draw list side: pooled draw items, their sort order, the projector list and texture loading.
#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Keys and heights as a total order: NaN sorts as minus infinity.
float Ordered(float v) {
    return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v;
}

int Compare(float a, float b) {
    a = Ordered(a);
    b = Ordered(b);
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareTextureDescending(const Texture* a, const Texture* b) {
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x > y ? -1 : x < y ? 1 : 0;
}

bool IsTranslucentMode(int mode) {
    return mode == kRenderTranslucent || mode == kRenderSprite;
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
        AppendToDrawList(item);
    return item;
}

void Engine::AppendToDrawList(RenderItem* item) {
    if (m_drawList.Add(item))
        item->listIndex = m_drawList.Count() - 1;
}

void Engine::TakeOutOfDrawList(RenderItem* item) {
    const int index = item->listIndex;
    const int last = m_drawList.Count() - 1;
    RenderItem** items = m_drawList.Data();
    item->listIndex = -1;
    if (index < 0)
        return;
    if (index > last || items[index] != item) {
        // Not where it says (the list was changed from outside): look for it.
        m_drawList.Remove(item);
        return;
    }
    items[index] = items[last];
    items[index]->listIndex = index;
    m_drawList.Pop();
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
    TakeOutOfDrawList(item);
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

namespace {

// What CompareRenderItems reads of an item, side by side: the sort walks these instead of the items.
struct SortedItem {
    int pass;    // the mode, with sprites in the translucent items' pass
    float value; // the ordered key, or height for flat strips and overlays
    uintptr_t texture;
    uint32_t serial;
    RenderItem* item;
};

inline bool DrawsBefore(const SortedItem& a, const SortedItem& b) {
    if (a.pass != b.pass)
        return a.pass < b.pass;
    switch (a.pass) {
    case kRenderSky:
        if (a.value != b.value)
            return a.value > b.value;
        break;
    case kRenderOpaque:
        if (a.texture != b.texture)
            return a.texture > b.texture;
        if (a.value != b.value)
            return a.value < b.value;
        break;
    case kRenderFlat:
        if (a.value != b.value)
            return a.value < b.value;
        break;
    case kRenderTranslucent:
    case kRenderOverlay:
        if (a.value != b.value)
            return a.value < b.value;
        if (a.texture != b.texture)
            return a.texture > b.texture;
        break;
    default:
        break;
    }
    return a.serial < b.serial;
}

} // namespace

void Engine::SortDrawList(RenderItem** items, int count) {
    thread_local std::vector<SortedItem> sorted;
    sorted.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const RenderItem* item = items[i];
        const int pass = IsTranslucentMode(item->mode) ? static_cast<int>(kRenderTranslucent) : item->mode;
        const bool byHeight = pass == kRenderFlat || pass == kRenderOverlay;
        sorted[i] = SortedItem{pass, Ordered(byHeight ? item->position.z : item->key),
                               reinterpret_cast<uintptr_t>(item->texture), item->serial, items[i]};
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const SortedItem& a, const SortedItem& b) { return DrawsBefore(a, b); });
    for (int i = 0; i < count; ++i)
        items[i] = sorted[i].item;
}

Projector* Engine::AddProjector() {
    Projector* projector = m_freeProjectors.Count() > 0 ? m_freeProjectors.Pop() : new Projector{};
    m_projectors.Add(projector);
    return projector;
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

Texture* Engine::LoadTexture(const char* name, bool noScaledown) {
    return m_textureManager ? m_textureManager->LoadTexture(name, noScaledown) : nullptr;
}
