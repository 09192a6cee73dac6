// The war map's screen: loading the map, the introduction, the province views, the victory and the
// credits.
#include "game/warmap/WarMapScreen.h"

#include "engine/core/FatalError.h"
#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Shell.h"
#include "engine/model/ModelInstance.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/Sound.h"
#include "engine/text/Sprite.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionScreens.h"
#include "game/warmap/CampaignTables.h"
#include "game/warmap/WarMapModel.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

const float WarMapScreen::kFallDelays[12] = {
    9.3f,       8.5f,       7.6666665f, 7.3333335f, 6.5f, 4.6666665f,
    3.6666667f, 3.1666667f, 2.8333333f, 2.0f,       1.5f, 0.0f,
};

namespace {
constexpr platform::Argb kMapFog = 0xFFFDB549;
constexpr platform::Argb kMapAmbient = 0xFFB28543;
constexpr float kMusicStart = 6.0f;
constexpr float kIslandTurnsRed = 10.0f;
constexpr float kProvincesFlash = 14.333333f;
constexpr float kProvincesFall = 17.0f;
constexpr float kProvincesLower = 28.333334f;
constexpr float kIntroFadeOut = 98.0f;
constexpr float kShortestIntro = 10.0f;
constexpr float kCreditsGone = -200.0f;
constexpr int kLastProvince = campaign::kProvinceCount - 1;
constexpr const char* kIntroMusic = "Sounds\\WarMap.wav";
constexpr const char* kCelebration = "Sounds\\Celebration.wav";
constexpr const char* kMapLoop = "Sounds\\WarMap Loop.wav";
constexpr const char* kCreditsMusic = "Sounds\\UI Music.wav";

bool Crossed(float before, float after, float mark) {
    return before < mark && after >= mark;
}

platform::Vec3 Normalised(const platform::Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? v / length : platform::Vec3{0, 0, 1};
}

int FindExactNode(const Model& model, const char* name) {
    for (int i = 0; i < model.GetNodeCount(); ++i)
        if (model.IsValidNode(i) && strcasecmp(model.GetNodeName(i), name) == 0)
            return i;
    return -1;
}

DialogueChannel* CommanderChannel() {
    DialogueManager* dialogue = g_game ? g_game->GetDialogueManager() : nullptr;
    return dialogue ? dialogue->GetChannel(GetGameText(GameTextId::kCommanderChannel)) : nullptr;
}

void DeleteSound(Sound*& sound) {
    if (!sound)
        return;
    sound->Stop();
    delete sound;
    sound = nullptr;
}
} // namespace

WarMapScreen::WarMapScreen() {
    SetFieldOfView(kFieldOfView);
    m_voice = MakeStreamed(kVoiceFile, false);
}

WarMapScreen::~WarMapScreen() {
    // Deleted with the tree, the instance and the picture went first, as children do; deleted on its own,
    // the screen deletes them.
    for (SceneNode* held : {static_cast<SceneNode*>(m_instance), static_cast<SceneNode*>(m_picture)})
        for (SceneNode* child = GetFirstChild(); held && child; child = child->GetNextSibling())
            if (child == held) {
                SceneNode::DeleteNode(child);
                break;
            }
    m_instance = nullptr;
    m_picture = nullptr;
    FreeWorldMap();
    DeleteMusic();
    DeleteSound(m_voice);
    DeleteSound(m_speech);
    DeleteCredits();
}

Sound* WarMapScreen::MakeStreamed(const char* file, bool looping) {
    Sound* sound = new Sound;
    sound->SetFileName(file);
    sound->SetStreaming(true);
    sound->SetLoadOnPlay(true);
    sound->SetLooping(looping);
    sound->SetVolume(UIManager::GetUIGain());
    return sound;
}

void WarMapScreen::StartFadeOut(float delay, float duration) {
    if (m_screens)
        m_screens->FadeOut(delay, duration);
}

void WarMapScreen::StartFadeIn(float delay, float duration) {
    if (m_screens)
        m_screens->FadeIn(delay, duration);
}

bool WarMapScreen::IsFadeDone() const {
    return !m_screens || m_screens->IsFadeDone();
}

void WarMapScreen::SetHudShown(bool shown) {
    if (m_screens)
        m_screens->SetHudShown(shown);
}

void WarMapScreen::ShowMessage(const char* text, float fadeSeconds) {
    if (TextObject* line = g_game ? g_game->GetMessageText(1, fadeSeconds) : nullptr)
        line->SetText(text);
}

bool WarMapScreen::LeaveKeyHeld() const {
    if (!g_engine)
        return false;
    return (g_engine->IsKeyDown(kKeySpace) & 0x80) || (g_engine->IsKeyDown(kKeyEnter) & 0x80) ||
           (g_engine->IsKeyDown(kKeyEscape) & 0x80);
}

void WarMapScreen::DeleteMusic() {
    DeleteSound(m_music);
}

void WarMapScreen::DeleteCredits() {
    for (TextObject* line : m_credits)
        delete line;
    m_credits.clear();
}

void WarMapScreen::StopSounds() {
    if (m_channel)
        m_channel->Stop();
    if (m_music)
        m_music->Stop();
    if (m_voice)
        m_voice->Stop();
}

void WarMapScreen::ResetToIntro() {
    m_province = -1;
    StartFadeOut(0, 0);
    m_state = kLoadNotice;
}

void WarMapScreen::ShowProvince(int province) {
    m_viewReady = false;
    m_trackTime = 0;
    m_offset = 0;
    m_panTime = 0;
    StartFadeOut(0, 0);
    m_state = kLoadNotice;
    m_province = province;
    if (province < 0 || province > kLastProvince) {
        // No such province on the map: the visit ends at once, and the campaign goes on.
        Log("WarMapScreen: no province %d to show", province);
        if (g_engine)
            g_engine->SetPaused(true);
        StartFadeOut(0, 2);
        m_state = kLeaving;
    }
}

void WarMapScreen::SetActive(bool active) {
    Camera::SetActive(active);
    if (active) {
        g_fogColor = kMapFog;
        g_ambientColor = kMapAmbient;
        return;
    }
    DeleteMusic();
    if (m_voice)
        m_voice->Stop();
    FreeWorldMap();
}

bool WarMapScreen::LoadWorldMap() {
    if (!m_model) {
        m_model = new WarMapModel(this);
        FatalCondition(m_model->IsLoaded(), "Can't load world map model");
        const char* names[kNodeKinds] = {"IntroCamera", "CameraTrack", "PlayerEmblem", "Enemy Insignia"};
        for (int i = 0; i < kNodeKinds; ++i)
            m_nodes[i] = FindExactNode(*m_model, names[i]);
    }
    if (!m_instance) {
        m_instance = CreateModelInstance(m_model, false);
        m_instance->SetActive(false);
        AddChild(m_instance);
        m_model->SetInstance(m_instance);
    }
    return true;
}

void WarMapScreen::FreeWorldMap() {
    if (m_instance) {
        SceneNode::DeleteNode(m_instance);
        m_instance = nullptr;
    }
    if (m_model) {
        m_model->SetInstance(nullptr);
        m_model->Release();
        m_model = nullptr;
    }
    for (int& node : m_nodes)
        node = -1;
}

void WarMapScreen::FocusProvince(int province) {
    if (province < 0 || province > kLastProvince)
        return;
    m_panTime = kPanSeconds;
    m_panTarget[0] = campaign::kProvinceViews[province].trackTime;
    m_panTarget[1] = campaign::kProvinceViews[province].offset;
    m_panSpeed[0] = (m_panTarget[0] - m_trackTime) / kPanSeconds;
    m_panSpeed[1] = (m_panTarget[1] - m_offset) / kPanSeconds;
}

void WarMapScreen::BeginIntro() {
    Log("WarMapScreen: the introduction");
    m_province = -1;
    m_channel = CommanderChannel();
    m_introTime = 0;
    if (m_instance) {
        m_instance->SetTime(m_model->GetAnimationStart(0));
        m_instance->SetSpeed(1);
        m_instance->SetLoop(false);
    }
    if (m_nodes[kIntroCamera] >= 0 && g_engine)
        g_engine->SetCamera(this);
    if (m_voice) {
        m_voice->Stop();
        m_voice->Rewind();
    }
    m_voiceStarted = false;
    m_musicStarted = false;
    if (m_model) {
        m_model->SetRegionColour(campaign::kEnemyIsland, 1, 1, 1);
        for (int region = 0; region < campaign::kRegionCount; ++region)
            m_model->ResetRegion(region);
    }
    ShowMessage(GetGameText(GameTextId::kCampaignTitle), 4.0f);
}

void WarMapScreen::BeginProvinceView(int province) {
    Log("WarMapScreen: province %d, %s", province,
        province >= 0 && province <= kLastProvince ? campaign::kRegionNames[province] : "none");
    DeleteMusic();
    m_music = province == kLastProvince ? MakeStreamed(kCelebration, false) : MakeStreamed(kMapLoop, true);
    m_music->Play();
    if (m_nodes[kCameraTrack] >= 0 && g_engine)
        g_engine->SetCamera(this);
    if (m_model) {
        for (int i = 0; i < campaign::kProvinceCount; ++i) {
            RegionState state = i < province    ? RegionState::kHeld
                                : i == province ? RegionState::kBeingTakenBack
                                                : RegionState::kEnemy;
            m_model->SetRegionState(i, state, 0, 5);
        }
        m_model->SetRegionColour(campaign::kEnemyIsland, 1, 0, 0);
    }
    FocusProvince(province);
    m_channel = CommanderChannel();
    if (m_channel) {
        m_channel->Stop();
        m_channel->Queue(0, "CommanderTakebackStart", -1);
        m_channel->Queue(0, "CommanderProvinceName", province);
    }
}

void WarMapScreen::OnProvinceFreed(int region) {
    if (region != m_province)
        return;
    if (m_province + 1 < campaign::kProvinceCount) {
        const int next = m_province + 1;
        Log("WarMapScreen: %s freed, %s next", campaign::kRegionNames[m_province],
            campaign::kRegionNames[next]);
        if (m_model)
            m_model->SetRegionState(next, RegionState::kNextProvince, 2, 1);
        FocusProvince(next);
        if (m_channel) {
            m_channel->Queue(0, "CommanderTakebackNext", -1);
            m_channel->Queue(0, "CommanderProvinceNext", next);
        }
        return;
    }
    BeginVictory();
}

void WarMapScreen::BeginVictory() {
    Log("WarMapScreen: victory");
    m_state = kVictory;
    DeleteSound(m_speech);
    m_speech = MakeStreamed(kSpeechFile, false);
    m_speechStarted = false;
    m_speechFadeStarted = false;
}

void WarMapScreen::BeginCredits() {
    Log("WarMapScreen: the credits");
    DeleteCredits();
    TextManager* text = g_engine ? g_engine->GetTextManager() : nullptr;
    const float lineHeight = text ? static_cast<float>(text->GetFontHeight(1)) : 16.0f;
    float y = static_cast<float>(g_screenHeight) + 20.0f;
    for (const char* entry : campaign::kCreditLines) {
        if (!entry || !*entry)
            continue;
        TextObject* line =
            g_engine ? g_engine->CreateText(1, static_cast<int>(std::strlen(entry)) + 1) : nullptr;
        if (!line)
            break;
        line->SetText(entry);
        line->SetColor(255, 255, 255, 255);
        line->centred = true;
        line->x = static_cast<float>(g_screenWidth) * 0.5f;
        line->y = y;
        line->depth = 10.0f;
        line->visible = true;
        line->Refresh();
        m_credits.push_back(line);
        y += lineHeight;
    }
    m_creditCarry = 0;
    m_creditsOver = false;
    DeleteMusic();
    m_music = MakeStreamed(kCreditsMusic, false);
    m_music->Play();
    m_state = kCredits;
}

void WarMapScreen::OnKey(int key, bool down) {
    if (down && (key == kKeyMinus || key == kKeyEquals)) {
        if (key == kKeyMinus)
            m_selected = m_selected <= 0 ? kLastProvince : m_selected - 1;
        else
            m_selected = m_selected >= kLastProvince ? 0 : m_selected + 1;
        ShowMessage(campaign::kRegionNames[m_selected], 2.0f);
        FocusProvince(m_selected);
    }
    Camera::OnKey(key, down);
}

void WarMapScreen::LookThroughNode(int node, float sideways) {
    if (!m_instance)
        return;
    platform::Matrix m;
    m_instance->GetNodeWorldMatrix(node, m);
    const platform::Vec3 origin{m.m[3][0], m.m[3][1], m.m[3][2]};
    const platform::Vec3 forward{-m.m[2][0], -m.m[2][1], -m.m[2][2]};
    const platform::Vec3 up{m.m[1][0], m.m[1][1], m.m[1][2]};
    const platform::Vec3 shift{sideways, 0, 0};
    SetEye(origin + shift);
    SetAt(origin + forward + shift);
    SetUp(Normalised(up));
}

void WarMapScreen::EndOfMap(const char* dialog) {
    if (g_game)
        g_game->SetWarMapMode(false, -1);
    SetHudShown(false);
    if (UIManager* ui = g_game ? g_game->GetUIManager() : nullptr)
        ui->ActivateDialog(dialog, true);
    StartFadeIn(0, 2);
}

void WarMapScreen::UpdateIntro(float dt) {
    const float before = m_introTime;
    m_introTime += dt;
    const float now = m_introTime;
    if (Crossed(before, now, kIntroFadeOut))
        StartFadeOut(0, 2);
    const bool voiceOver = m_voiceStarted && (!m_voice || !m_voice->PlayingFlag());
    if (now > kShortestIntro && voiceOver) {
        EndOfMap("LevelSelect");
        return;
    }
    if (LeaveKeyHeld()) {
        StopSounds();
        StartFadeOut(0, 0);
        EndOfMap("LevelSelect");
        return;
    }
    if (!m_voiceStarted) {
        m_voiceStarted = true;
        if (m_voice)
            m_voice->Play();
    }
    if (!m_musicStarted && now > kMusicStart) {
        m_musicStarted = true;
        DeleteMusic();
        m_music = MakeStreamed(kIntroMusic, false);
        m_music->Play();
    }
    if (m_model) {
        if (Crossed(before, now, kIslandTurnsRed))
            m_model->ColourEnemyIsland();
        if (Crossed(before, now, kProvincesFlash))
            m_model->FlashAllProvinces();
        if (Crossed(before, now, kProvincesFall))
            for (int i = 0; i < campaign::kProvinceCount; ++i)
                m_model->StartRegionFall(i, kFallDelays[i]);
        if (Crossed(before, now, kProvincesLower))
            m_model->LowerAllProvinces();
    }
    if (m_nodes[kIntroCamera] >= 0)
        LookThroughNode(m_nodes[kIntroCamera], 0);
}

void WarMapScreen::Update(float dt) {
    const float realDt = g_engine ? g_engine->GetRealDt() : dt;
    float mouseX = 0, mouseY = 0;
    if (g_engine && !g_engine->IsUIActive()) {
        mouseX = g_engine->GetMouseAxis(0);
        mouseY = g_engine->GetMouseAxis(1);
    }
    if (m_state == kCredits)
        UpdateCredits(realDt);
    for (Sound* sound : {m_music, m_voice, m_speech}) {
        if (!sound)
            continue;
        sound->Service(realDt);
        sound->SetVolume(UIManager::GetUIGain());
    }
    if (m_model)
        m_model->Update(dt);

    switch (m_state) {
    case kLoadNotice:
        ShowMessage(GetGameText(GameTextId::kWarMapLoading), 0);
        m_state = kLoad;
        break;
    case kLoad:
        LoadWorldMap();
        ShowMessage("", 4.0f);
        m_instance->SetActive(true);
        StartFadeIn(0, 1);
        if (m_province < 0) {
            BeginIntro();
            SetSettingInt("", "ShowIntro", 0);
            m_state = kIntro;
        } else {
            BeginProvinceView(m_province);
            m_state = kProvinceView;
        }
        break;
    case kIntro:
        UpdateIntro(dt);
        break;
    case kProvinceView: {
        const int track = m_nodes[kCameraTrack];
        if (track >= 0 && m_instance) {
            if (m_panTime > 0) {
                m_panTime -= dt;
                m_trackTime += m_panSpeed[0] * dt;
                m_offset += m_panSpeed[1] * dt;
                if (m_panTime <= 0) {
                    m_panTime = 0;
                    m_trackTime = m_panTarget[0];
                    m_offset = m_panTarget[1];
                }
            } else if (m_viewReady) {
                m_trackTime = std::clamp(m_trackTime - mouseY * 0.01f, 0.0f, kTrackEnd);
                m_offset = std::clamp(m_offset + mouseX * 0.01f, -1.0f, 1.0f);
            }
            m_instance->SetNodeTime(track, m_trackTime, false);
            LookThroughNode(track, m_offset * kSideways);
        }
        if (LeaveKeyHeld() && m_province != kLastProvince) {
            StopSounds();
            if (g_engine)
                g_engine->SetPaused(true);
            StartFadeOut(0, 2);
            m_state = kLeaving;
        }
        break;
    }
    case kLeaving:
        if (IsFadeDone()) {
            if (g_game)
                g_game->SetWarMapMode(false, -1);
            if (g_engine)
                g_engine->SetPaused(false);
            if (MissionManager* missions = g_game ? g_game->GetMissionManager() : nullptr)
                missions->NextMission();
        }
        break;
    case kVictory:
        UpdateVictory();
        break;
    case kCredits:
        if (m_creditsOver || LeaveKeyHeld()) {
            if (m_picture)
                SceneNode::DeleteNode(m_picture);
            m_picture = nullptr;
            DeleteCredits();
            if (m_music)
                m_music->Stop();
            EndOfMap("MainMenu");
        }
        break;
    default:
        break;
    }

    // The map may have been freed above (the visit ended); the emblems turn only while it is there.
    if (m_instance) {
        for (int which : {kPlayerEmblem, kEnemyInsignia})
            if (m_nodes[which] >= 0)
                m_instance->RotateNodeZ(m_nodes[which], realDt);
    }
    Camera::Update(dt);
}

void WarMapScreen::UpdateVictory() {
    if (m_music) {
        if (m_music->PlayingFlag())
            return;
        DeleteMusic();
    }
    if (!m_speechStarted) {
        m_speechStarted = true;
        if (m_speech)
            m_speech->Play();
        Texture* texture = g_engine ? g_engine->LoadTexture(kVictoryPicture, true) : nullptr;
        if (!m_picture) {
            m_picture = new Sprite;
            AddChild(m_picture);
        }
        m_picture->SetTexture(texture);
        const float side = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
        const float cx = static_cast<float>(g_screenWidth) * 0.5f;
        const float cy = static_cast<float>(g_screenHeight) * 0.5f;
        m_picture->SetRect(cx - side * 0.5f, cy - side * 0.5f, cx + side * 0.5f, cy + side * 0.5f);
        m_picture->SetDepth(999.0f);
        m_picture->SetAlpha(0, true);
        m_picture->FadeAlpha(24.0f, 25.0f, 0, 255);
        if (texture)
            texture->Release();
        return;
    }
    if (m_speech) {
        if (m_speech->PlayingFlag())
            return;
        DeleteSound(m_speech);
        StartFadeOut(0, 2);
        // The picture lies above the screen's fade and would hide the credits that scroll under it: it
        // goes dark with the screen.
        if (m_picture)
            m_picture->FadeAlpha(0, 2, m_picture->GetAlpha(), 0);
        m_speechFadeStarted = true;
        return;
    }
    if (m_speechFadeStarted && IsFadeDone())
        BeginCredits();
}

void WarMapScreen::UpdateCredits(float realDt) {
    // Whole pixels of an even H / 12 pixels a second, whatever the frame rate.
    m_creditCarry += realDt * static_cast<float>(g_screenHeight) / 12.0f;
    const float step = std::floor(m_creditCarry);
    m_creditCarry -= step;
    for (TextObject* line : m_credits) {
        line->y -= step;
        line->Refresh();
    }
    if (m_credits.empty() || m_credits.back()->y < kCreditsGone)
        m_creditsOver = true;
}
