// MissionManager: construction, loading, the collaborators, and the per-frame states other than Running.
#include "game/missions/MissionManager.h"

#include "engine/core/GameText.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/math/GameRandom.h"
#include "engine/net/NetSession.h"
#include "engine/sound/DialogueManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionBattlefield.h"
#include "game/missions/MissionFileReader.h"
#include "game/missions/MissionMessages.h"
#include "game/missions/MissionPlayers.h"
#include "game/missions/MissionScreens.h"
#include "game/missions/MissionSelection.h"
#include "platform/system/FileSystem.h"

#include <cstdio>

bool g_showMissionWaveHealth = false;
int g_selectedMission = 0;
bool g_campaignMissionPending = false;

namespace {
// The stand-ins for a game without the collaborators.
MissionBattlefield s_noBattlefield;
MissionPlayers s_noPlayers;
MissionScreens s_noScreens;

constexpr const char* kCompleteSoundFile = "Sounds\\MissionComplete.wav";
constexpr const char* kFailedSoundFile = "Sounds\\MissionFailed.wav";
} // namespace

MissionManager::MissionManager()
    : m_battlefield(&s_noBattlefield), m_players(&s_noPlayers), m_screens(&s_noScreens) {}

MissionManager::~MissionManager() {
    delete m_dateSound;
    delete m_completeSound;
    delete m_failedSound;
    if (g_netSession)
        g_netSession->RemoveListener(this);
}

void MissionManager::SetBattlefield(MissionBattlefield* battlefield) {
    m_battlefield = battlefield ? battlefield : &s_noBattlefield;
}

const char* MissionManager::MissingLink() const {
    if (m_battlefield == &s_noBattlefield)
        return "battlefield";
    if (m_players == &s_noPlayers)
        return "players";
    return m_screens == &s_noScreens ? "screens" : nullptr;
}

void MissionManager::SetPlayers(MissionPlayers* players) {
    m_players = players ? players : &s_noPlayers;
}

void MissionManager::SetScreens(MissionScreens* screens) {
    m_screens = screens ? screens : &s_noScreens;
}

float MissionManager::SoundGain() {
    return 0.6f + 0.4f * static_cast<float>(g_soundVolume) / 100.0f;
}

Sound* MissionManager::MakeStreamedSound(const char* path) {
    Sound* sound = new Sound;
    sound->SetFileName(path);
    sound->SetStreaming(true);
    sound->SetLoadOnPlay(true);
    sound->SetVolume(SoundGain());
    return sound;
}

void MissionManager::SetMessageLine(const char* text, float fadeSeconds) {
    if (TextObject* line = g_game ? g_game->GetMessageText(1, fadeSeconds) : nullptr)
        line->SetText(text);
}

TypeDatabase* MissionManager::GetTypeDatabase() const {
    return g_game ? g_game->GetTypeDatabase() : nullptr;
}

bool MissionManager::Load() {
    m_completeSound = MakeStreamedSound(kCompleteSoundFile);
    m_failedSound = MakeStreamedSound(kFailedSoundFile);
    Log("Started loading mission manager");
    g_showMissionWaveHealth = GetSettingInt("", "ShowMissionWaveHealth", 0) != 0;
    m_sky = 0;
    m_clouds = 0;
    m_abortScreen[0] = 0;
    m_dialogueChannel = g_dialogueManager
                            ? g_dialogueManager->GetChannel(GetGameText(GameTextId::kCommanderChannel))
                            : nullptr;
    m_refreshObjectives = true;

    // The six campaign files must exist: the reader stops the program at a missing one.
    DialogueGroup* group = g_dialogueManager ? g_dialogueManager->FindGroup(kCommanderSpecialGroup) : nullptr;
    MissionFileReader reader(GetTypeDatabase(), *m_battlefield, *m_players, group ? group->lines.Count() : 0);
    for (int d = 0; d < kDifficultyCount; ++d)
        reader.Read(kMissionFiles[d], kSpecialMissionFiles[d], m_missions[d]);

    m_difficulty = 1;
    m_missionIndex = -1;
    m_current = nullptr;
    m_state = MissionState::Idle;
    TypeDatabase* database = GetTypeDatabase();
    m_typeCounters.assign(database ? static_cast<size_t>(database->GetRecordCount()) : 0, 0);
    if (g_netSession) {
        g_netSession->AddListener(this, kMissionBandMask, kMissionBandValue, false);
        for (const MissionMessageInfo& info : kMissionMessages)
            g_netSession->SetMessageMinLength(info.id, info.length);
        // The host leads (its own start and go come back to it); the ready message and the score screen's
        // are the players'.
        g_netSession->SetHostOnly({MSG_MISSION_START, MSG_MISSION_GO, MSG_MISSION_ABORT,
                                   MSG_MISSION_WAVES_DONE, MSG_MISSION_FAILED, MSG_MISSION_WAVE});
    }
    Log("Started loading mission manager");
    return true;
}

Mission* MissionManager::GetMission(int index) const {
    if (m_difficulty < 0 || m_difficulty >= kDifficultyCount)
        return nullptr;
    return m_missions[m_difficulty].Get(index);
}

int MissionManager::GetMissionCount() const {
    if (m_difficulty < 0 || m_difficulty >= kDifficultyCount)
        return 0;
    return m_missions[m_difficulty].Count();
}

void MissionManager::Update(float dt) {
    float realDt = g_engine ? g_engine->GetRealDt() : dt;
    for (Sound* sound : {m_dateSound, m_completeSound, m_failedSound})
        if (sound) {
            sound->Service(realDt);
            sound->SetVolume(SoundGain());
        }
    switch (m_state) {
    case MissionState::Idle:
    case MissionState::BriefingNext:
        break;
    case MissionState::LoadingText:
        SetMessageLine(GetGameText(GameTextId::kLoading), 0);
        m_state = MissionState::LoadingPause;
        break;
    case MissionState::LoadingPause:
        m_state = MissionState::Loading;
        break;
    case MissionState::Loading:
        UpdateLoading();
        break;
    case MissionState::Setup:
        UpdateSetup();
        break;
    case MissionState::Running:
        UpdateRunning(dt);
        break;
    case MissionState::Scoring:
        UpdateScoring();
        break;
    case MissionState::Newspaper:
        UpdateNewspaper();
        break;
    case MissionState::FadeToNext:
        UpdateFadeToNext();
        break;
    case MissionState::WaitingForPlayers:
        UpdateWaitingForPlayers();
        break;
    case MissionState::Aborting:
        UpdateAborting();
        break;
    }
    SceneNode::Update(dt);
}

void MissionManager::UpdateLoading() {
    if (m_sky > -1 && m_clouds > -1)
        m_battlefield->LoadSky(m_sky, m_clouds);
    m_wavesDone = false;
    m_failed = false;
    LoadUnitTypes();
    if (IsNetworked()) {
        SetMessageLine(GetGameText(GameTextId::kNetworkLoading), 0);
        uint8_t buffer[kMissionEmptySize] = {};
        const MissionMessageInfo* info = FindMissionMessage(MSG_MISSION_READY);
        g_netSession->SendToHost(MSG_MISSION_READY, buffer, info->length, info->flags, info->timeoutMs);
        m_goSent = false;
        m_state = MissionState::WaitingForPlayers;
    } else {
        m_state = MissionState::Setup;
    }
}

void MissionManager::UpdateSetup() {
    if (!m_current) {
        m_state = MissionState::Idle;
        return;
    }
    const Mission& mission = *m_current;
    m_players->SetLocalHealth(mission.playerHealth);
    m_players->RemoveAllGuns();
    for (TypeInfo* gun : mission.guns)
        m_players->AddGun(gun);
    for (int kind = 0; kind < kAmmoKindCount; ++kind)
        m_players->SetLocalAmmo(kind, mission.ammo[kind]);
    for (int slot = 0; slot < 3; ++slot) {
        const SpecialAttack& attack = mission.specialAttacks[slot];
        m_players->SetSpecialAttack(slot, attack.airplane, attack.planes, attack.reloadTime,
                                    slot == 0 ? attack.attackTime : 0.0f);
    }
    m_wave = -1;
    m_waveTime = 0;
    m_waveScore = 0;
    ResetTypeCounters();
    m_resuppliesLeft = mission.resupplyMaxUnits;
    if (m_resuppliesLeft != 0)
        m_resupplyTimer = Uniform(mission.resupplyFreq.min, mission.resupplyFreq.max);
    m_players->SnapshotStats();
    m_state = MissionState::Running;
    m_objectiveCounters.clear();
    for (int i = 0; i < mission.objectives.Count(); ++i)
        m_objectiveCounters.push_back({mission.objectives[i]->available, 0, 0});
    m_refreshObjectives = true;

    SetMessageLine("", 4.0f);
    if (g_engine) {
        g_engine->SetPaused(false);
        g_engine->SetUIActive(false);
    }
    m_screens->FadeIn(4.0f, 1.0f);
    SetMessageLine(mission.name.c_str(), 4.0f);

    char path[64];
    std::snprintf(path, sizeof path, "Sounds\\DateSplash%d.wav", platform::GameRand() % 3 + 1);
    delete m_dateSound;
    m_dateSound = MakeStreamedSound(path);
    m_dateSound->Play();
    m_countdown = 0;
}

void MissionManager::UpdateScoring() {
    UIManager* ui = g_game ? g_game->GetUIManager() : nullptr;
    if (ui && ui->GetActiveDialog())
        return;
    int province = m_current ? m_current->provinceTaken : -1;
    if (province >= 0 && !IsNetworked() && m_screens->ShowNewspaper(province)) {
        m_state = MissionState::Newspaper;
        return;
    }
    m_state = MissionState::FadeToNext;
    m_screens->FadeOut(0.0f, 1.0f);
    if (g_engine)
        g_engine->SetUIActive(true);
}

void MissionManager::UpdateNewspaper() {
    if (m_screens->IsNewspaperActive())
        return;
    m_state = MissionState::FadeToNext;
    if (g_engine)
        g_engine->SetUIActive(true);
}

void MissionManager::UpdateFadeToNext() {
    if (!m_screens->IsFadeDone())
        return;
    if (g_engine)
        g_engine->SetUIActive(false);
    int province = m_current ? m_current->provinceTaken : -1;
    CancelMission();
    // A won province continues the campaign on the war map; without one the next briefing follows.
    if (province >= 0 && !IsNetworked() && m_screens->ShowWarMap(province))
        return;
    m_state = MissionState::BriefingNext;
    g_selectedMission = m_missionIndex + 1;
    g_campaignMissionPending = true;
    if (UIManager* ui = g_game ? g_game->GetUIManager() : nullptr)
        ui->ActivateDialog("Objectives", true);
}

void MissionManager::UpdateWaitingForPlayers() {
    // The host sends its go once; every machine (the host too) leaves the state when the go arrives.
    if (!IsNetHost() || m_goSent || !m_players->AllMissionReady())
        return;
    m_players->StartHostGame();
    m_goSent = true;
    uint8_t buffer[kMissionEmptySize] = {};
    Send(MSG_MISSION_GO, kMissionEmptySize, buffer);
}

void MissionManager::UpdateAborting() {
    if (!m_screens->IsFadeDone())
        return;
    char screen[kAbortScreenSize];
    std::snprintf(screen, sizeof screen, "%s", m_abortScreen);
    CancelMission();
    m_players->ClearSeats();
    if (UIManager* ui = g_game ? g_game->GetUIManager() : nullptr)
        ui->ActivateDialog(screen, false);
    m_abortScreen[0] = 0;
    m_screens->FadeIn(0.0f, 0.5f);
    m_state = MissionState::Idle;
}

void MissionManager::ResetTypeCounters() {
    for (int& counter : m_typeCounters)
        counter = 0;
}

int MissionManager::GetTypeCounter(int index) const {
    if (index < 0 || index >= static_cast<int>(m_typeCounters.size()))
        return 0;
    return m_typeCounters[static_cast<size_t>(index)];
}
