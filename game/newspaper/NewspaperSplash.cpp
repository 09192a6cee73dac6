// The newspaper page: showing a set, the spin-in, the press that dismisses it and the fade-out.
#include "game/newspaper/NewspaperSplash.h"

#include "engine/core/Engine.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/Sound.h"
#include "engine/text/Sprite.h"
#include "engine/ui/UIManager.h"
#include "game/missions/MissionScreens.h"
#include "game/warmap/CampaignTables.h"

#include <cstdio>

const char* const* const NewspaperSplash::kPageSets = campaign::kPageSetNames;

namespace {
constexpr float kPageDepth = 1000.0f;
constexpr float kGrowSeconds = 2.0f;
constexpr float kTurnDegrees = 3600.0f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kHalfWidth = 256.0f;
constexpr float kHalfHeight = 192.0f;
constexpr float kTopHeight = 256.0f;

// Picture (1-3) and texture rectangle of each quad.
struct QuadLayout {
    int picture;
    float leftU, topV, rightU, bottomV;
};
constexpr QuadLayout kQuads[NewspaperSplash::kQuadCount] = {
    {1, 0, 0, 1, 1},
    {2, 0, 0, 1, 1},
    {3, 0, 0, 1, 0.5f},
    {3, 0, 0.5f, 1, 1},
};
} // namespace

NewspaperSplash::NewspaperSplash() = default;

NewspaperSplash::~NewspaperSplash() {
    DeleteSound();
}

void NewspaperSplash::DeleteSound() {
    if (!m_sound)
        return;
    m_sound->Stop();
    delete m_sound;
    m_sound = nullptr;
}

void NewspaperSplash::Show(int index) {
    if (index < 0 || index >= kSetCount) {
        Log("NewspaperSplash: no page set %d, nothing shown", index);
        return;
    }
    // A page shown again over one not yet dismissed drops the earlier press sound.
    DeleteSound();
    m_sound = new Sound;
    m_sound->SetFileName(kSoundFile);
    m_sound->Load();
    m_sound->SetVolume(UIManager::GetUIGain());
    m_sound->Play();
    Log(GetGameText(GameTextId::kNewspaperShown), index);
    if (g_engine) {
        g_engine->SetPaused(true);
        // The battlefield's cameras and guns ignore input while the flag is set; the mission flow clears
        // it after the fade.
        g_engine->SetUIActive(true);
    }
    FreePages();
    SetActive(true);
    m_index = index;

    Texture* pictures[3] = {};
    for (int i = 0; i < 3; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, ".\\Newspapers\\%s %03d.tga", kPageSets[index], i + 1);
        pictures[i] = g_engine ? g_engine->LoadTexture(name, true) : nullptr;
    }
    for (int quad = 0; quad < kQuadCount; ++quad) {
        const QuadLayout& layout = kQuads[quad];
        Sprite* sprite = new Sprite;
        sprite->SetTexture(pictures[layout.picture - 1]);
        sprite->SetDepth(kPageDepth);
        AddChild(sprite);
        sprite->SetActive(true);
        sprite->SetTexCoords(layout.leftU, layout.topV, layout.rightU, layout.bottomV);
        m_pages[quad] = sprite;
    }
    for (Texture* picture : pictures)
        if (picture)
            picture->Release();
    m_state = kGrowing;
}

void NewspaperSplash::OnKey(int, bool down) {
    if (down && m_state == kLanded)
        Dismiss();
}

void NewspaperSplash::OnMouseButton(int, bool down) {
    if (down && m_state == kLanded)
        Dismiss();
}

void NewspaperSplash::Dismiss() {
    DeleteSound();
    for (Sprite* page : m_pages)
        if (page)
            page->FadeAlpha(0.25f, 1.25f, 255, 0);
    if (m_screens)
        m_screens->FadeOut(0.25f, 1.5f);
    m_state = kDismissing;
}

void NewspaperSplash::Hide() {
    FreePages();
    SetActive(false);
    if (g_engine)
        g_engine->SetPaused(false);
}

void NewspaperSplash::FreePages() {
    for (Sprite*& page : m_pages) {
        if (!page)
            continue;
        SceneNode::DeleteNode(page);
        page = nullptr;
    }
    m_index = -1;
    m_time = 0;
}

void NewspaperSplash::Update(float dt) {
    const float realDt = g_engine ? g_engine->GetRealDt() : 0.0f;
    if (m_sound) {
        m_sound->Service(realDt);
        m_sound->SetVolume(UIManager::GetUIGain());
    }
    if (m_state != kDismissing)
        m_time += realDt;
    float d = 1.0f;
    if (m_state == kGrowing) {
        d = m_time / kGrowSeconds;
        if (d >= 1.0f) {
            m_state = kLanded;
            d = 1.0f;
        }
    }
    if (m_pages[0]) {
        const float s = d * d;
        const float cx = static_cast<float>(g_screenWidth) * 0.5f;
        const float cy = static_cast<float>(g_screenHeight) * 0.5f;
        const float top = cy - kHalfHeight * s;
        const float middle = top + kTopHeight * s;
        const float bottom = cy + kHalfHeight * s;
        const float left = cx - kHalfWidth * s;
        const float right = cx + kHalfWidth * s;
        const float rects[kQuadCount][4] = {
            {left, top, cx, middle},
            {cx, top, right, middle},
            {left, middle, cx, bottom},
            {cx, middle, right, bottom},
        };
        const float turn = 1.0f - (1.0f - d) * (1.0f - d);
        for (int quad = 0; quad < kQuadCount; ++quad) {
            if (!m_pages[quad])
                continue;
            m_pages[quad]->SetRect(rects[quad][0], rects[quad][1], rects[quad][2], rects[quad][3]);
            m_pages[quad]->SetRotation(cx, cy, turn * kTurnDegrees * kRadiansPerDegree);
        }
    }
    if (m_state == kDismissing && m_pages[0] && !m_pages[0]->IsFading())
        Hide();
    SceneNode::Update(dt);
}
