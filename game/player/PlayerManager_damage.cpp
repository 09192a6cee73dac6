// The player manager's bookkeeping: hits and splash on the local seat, death, colours, scoring groups, kill
// credit, ammunition and its statistics, the mission statistics file, the shell casings and the resets.
#include "battlefield/effects/EffectManager.h"
#include "battlefield/mission/ScoringGroup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/defs/IniErrors.h"
#include "engine/defs/IniFile.h"
#include "engine/math/GameRandom.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathUtil.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetSession.h"
#include "engine/render/RenderItem.h"
#include "engine/sound/DialogueManager.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionManager.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerGunfire.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerManager.h"
#include "platform/math/VectorMath.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

using platform::Matrix;
using platform::Vec3;

namespace {
constexpr float kCasingLife = 1.0f;
constexpr float kCasingSpeed = 50.0f;
constexpr float kCasingGravity = 300.0f;
constexpr float kCasingSpread = 0.36959913f;
constexpr float kCasingTumble = 4.712389f;
constexpr int kChatterPoints = 200;

Matrix RandomTurn(float limit) {
    return platform::RotationYawPitchRoll(Uniform(-limit, limit), Uniform(-limit, limit),
                                          Uniform(-limit, limit));
}

void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}
} // namespace

ImpactKind PlayerManager::HitTest(const Vec3& stepStart, const Vec3& stepEnd, const BulletSlot& slot,
                                  Vec3* hitPoint) {
    const PlayerSeat* seat = LocalSeat();
    if (!seat || !SegmentHitsSphere(stepStart, stepEnd, seat->position, seat->radius))
        return kImpactNone;
    float dx = stepEnd.x - stepStart.x, dy = stepEnd.y - stepStart.y;
    // A purely vertical step comes straight at the face.
    float heading = (dx == 0.0f && dy == 0.0f) ? seat->yaw - 180.0f : std::atan2(-dx, dy) / kDegreesToRadians;
    float d = AngleDifference(seat->yaw - 180.0f, heading);
    float damage = 0;
    bool armorPiercing = false;
    m_gunfire->ShotDamage(slot, damage, armorPiercing);
    float full = MissionPlayerHealth();
    m_hud->ShowHitDirection(d, full != 0.0f ? damage / full : 0.0f);
    if (hitPoint)
        *hitPoint = seat->position;
    float amount = damage;
    float a = std::fabs(d);
    if (!armorPiercing && a > m_maxDamageAngle) {
        if (a >= m_minDamageAngle) {
            amount = damage * m_minDamagePercent * 0.01f;
        } else {
            float span = m_minDamageAngle - m_maxDamageAngle;
            float f = span != 0.0f ? (a - m_maxDamageAngle) / span : 0.0f;
            amount = damage * (f * m_minDamagePercent + (1.0f - f) * 100.0f) * 0.01f;
        }
    }
    Damage(amount);
    return kImpactPlayer;
}

void PlayerManager::SplashDamage(const Vec3& centre, float radius, float damage, bool /*armorPiercing*/,
                                 bool /*firedByPlayer*/) {
    const PlayerSeat* seat = LocalSeat();
    if (!seat)
        return;
    float dist = platform::Length(centre - seat->position);
    if (dist > radius + seat->radius)
        return;
    float f = radius != 0.0f ? std::max(dist - seat->radius, 0.0f) / radius : 0.0f;
    Damage(damage * (1.0f - f));
}

void PlayerManager::Damage(float amount) {
    PlayerEntry* player = LocalPlayer();
    if (m_outOfAction || !player)
        return;
    player->health -= amount;
    m_stats.healthLow = std::min(m_stats.healthLow, player->health);
    m_stats.healthLost += amount;
    player->health = std::max(player->health, m_godMode ? 1.0f : 0.0f);
    if (player->health > 0)
        return;
    UIManager* ui = g_game ? g_game->GetUIManager() : nullptr;
    if (ui && ui->GetActiveDialog())
        return;
    m_outOfAction = true;
    if (ui)
        ui->ActivateDialog("Telegram", false);
    if (IsNetworked())
        ResetLocalScore();
    else if (m_saved.deaths < std::numeric_limits<int>::max())
        ++m_saved.deaths;
}

void PlayerManager::AssignColours() {
    bool taken[kMaxPlayers] = {};
    for (int i = 0; i < m_playerCount; ++i)
        for (int c = 0; c < kMaxPlayers; ++c)
            if (m_players[i].colour == kColours[c])
                taken[c] = true;
    for (int i = 0; i < m_playerCount; ++i) {
        if (m_players[i].colour != 0)
            continue;
        for (int c = 0; c < kMaxPlayers; ++c)
            if (!taken[c]) {
                m_players[i].colour = kColours[c];
                taken[c] = true;
                break;
            }
    }
}

void PlayerManager::LoadScoringGroups() {
    m_scoringGroups.Clear();
    // Opened as every ini file is: a missing file stops the program naming it, not at the first definition
    // that names a group.
    IniFile ini("Scoring.ini");
    while (ini.HasCategory("ScoringGroup") && ini.FindCategory("ScoringGroup")) {
        // The players' kill counts hold 64 groups.
        if (m_scoringGroups.Count() >= PlayerEntry::kMaxScoringGroups) {
            IniCheck(false, "more than %d ScoringGroup categories, see %s", PlayerEntry::kMaxScoringGroups,
                     ini.GetPath());
            for (const char* key : {"name", "icon", "position", "points"})
                ini.FindEntry(key, true);
            continue;
        }
        auto* group = new ScoringGroup;
        const char* text = nullptr;
        if (ini.GetString("name", text))
            CopyText(group->name, sizeof group->name, text);
        if (ini.GetString("icon", text))
            CopyText(group->icon, sizeof group->icon, text);
        int position = 0;
        ini.GetInt("position", position);
        ini.GetInt("points", group->points);
        m_scoringGroups.Add(group);
    }
}

ScoringGroup* PlayerManager::FindScoringGroup(const char* name) {
    for (int i = 0; name && i < m_scoringGroups.Count(); ++i)
        if (strcasecmp(m_scoringGroups[i]->name, name) == 0)
            return m_scoringGroups[i];
    return nullptr;
}

void PlayerManager::AddPoints(int points) {
    if (PlayerEntry* player = LocalPlayer())
        player->score += points;
    if (IsNetworked())
        SendStatus();
}

void PlayerManager::CreditKill(ScoringGroup* group, uint32_t killerId) {
    int index = -1;
    for (int i = 0; i < m_scoringGroups.Count(); ++i)
        if (m_scoringGroups[i] == group)
            index = i;
    PlayerEntry* credited = nullptr;
    if (killerId == 0) {
        credited = LocalPlayer();
    } else {
        int player = FindPlayerById(killerId);
        credited = player >= 0 ? &m_players[player] : nullptr;
    }
    if (killerId != 0)
        SendKill(killerId, index);
    if (!credited || index < 0)
        return;
    ++credited->kills[index];
    credited->score += group->points;
    if (credited == LocalPlayer() && LocalSeat() && group->points > kChatterPoints && m_chatter &&
        g_dialogueManager && g_dialogueManager->FindGroup("ChatterEnemyKill")) {
        m_chatter->Stop();
        m_chatter->Queue(0, "ChatterEnemyKill", -1);
    }
}

int PlayerManager::AmmoCount(int kind) const {
    const PlayerEntry* player = LocalPlayer();
    if (!player || kind < 0 || kind >= kAmmoKinds)
        return 0;
    int count = player->ammo[kind];
    return m_godMode && count <= 1 ? 1 : count;
}

void PlayerManager::UseAmmo(int kind) {
    PlayerEntry* player = LocalPlayer();
    if (!player || kind < 0 || kind >= kAmmoKinds)
        return;
    int& count = player->ammo[kind];
    --count;
    m_stats.ammoLow[kind] = std::min(m_stats.ammoLow[kind], count);
    ++m_stats.ammoUsed[kind];
    count = std::max(count, m_godMode ? 1 : 0);
}

void PlayerManager::GetGunKindsWithAmmo(bool& artillery, bool& other) const {
    artillery = other = false;
    for (size_t i = 0; i < m_guns.size(); ++i) {
        const GunInfo* gun = m_guns[i].gun;
        bool hasAmmo = AmmoCount(gun->ammoType) > 0;
        if (gun->kind == ARTILLERY)
            artillery = artillery || hasAmmo;
        else if (i > 0)
            other = other || hasAmmo;
    }
}

void PlayerManager::SnapshotStats() {
    const PlayerEntry* player = LocalPlayer();
    m_stats = MissionStats();
    m_stats.healthStart = m_stats.healthLow = player ? player->health : 0.0f;
    for (int kind = 0; kind < kAmmoKinds; ++kind)
        m_stats.ammoStart[kind] = m_stats.ammoLow[kind] = player ? player->ammo[kind] : 0;
}

void PlayerManager::WriteMissionStats() {
    if (GetSettingInt("", "WriteMissionStats", 0) != 1)
        return;
    FILE* file = platform::OpenFile("mission.txt", "a");
    if (!file)
        return;
    MissionManager* missions = g_game ? g_game->GetMissionManager() : nullptr;
    Mission* mission = missions ? missions->GetCurrentMission() : nullptr;
    const PlayerEntry* player = LocalPlayer();
    const char* name = m_saved.name[0] ? m_saved.name : (player ? player->name : "");
    std::fprintf(file, "Mission = %s\n", mission ? mission->name.c_str() : "");
    std::fprintf(file, "Player = %s\n", name);
    std::fprintf(file, "Difficulty = %d\n", (missions ? missions->GetDifficulty() : m_saved.difficulty) + 1);
    std::fprintf(file, "\n");
    std::fprintf(file, "Health Starting     = %0.2f\n", static_cast<double>(m_stats.healthStart));
    std::fprintf(file, "Health Ending       = %0.2f\n", static_cast<double>(player ? player->health : 0.0f));
    std::fprintf(file, "Health Low          = %0.2f\n", static_cast<double>(m_stats.healthLow));
    std::fprintf(file, "Health Resupplied   = %0.2f\n", static_cast<double>(m_stats.healthResupplied));
    std::fprintf(file, "Health Lost         = %0.2f\n", static_cast<double>(m_stats.healthLost));
    std::fprintf(file, "\n");
    for (int kind = 0; kind < kAmmoKinds; ++kind) {
        if (m_stats.ammoStart[kind] == 0)
            continue;
        std::fprintf(file, "Ammo Name        = %s\n", AmmoKindName(kind));
        std::fprintf(file, "Ammo Starting    = %d\n", m_stats.ammoStart[kind]);
        std::fprintf(file, "Ammo Ending      = %d\n", player ? player->ammo[kind] : 0);
        std::fprintf(file, "Ammo Low         = %d\n", m_stats.ammoLow[kind]);
        std::fprintf(file, "Ammo Resupplied  = %d\n", m_stats.ammoResupplied[kind]);
        std::fprintf(file, "Ammo Used        = %d\n", m_stats.ammoUsed[kind]);
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "\n\n\n");
    std::fclose(file);
}

void PlayerManager::SpawnShellCasing() {
    GunInfo* gun = GetCurrentGun();
    if (!gun || !gun->hasShellNode || gun->shellNode < 0 || gun->shellExpenderNode < 0 || !gun->modelInstance)
        return;
    ShellCasing* casing = nullptr;
    for (ShellCasing& candidate : m_shellCasings)
        if (!candidate.active) {
            casing = &candidate;
            break;
        }
    if (!casing || !g_engine)
        return;
    Matrix expender, shell;
    gun->modelInstance->GetNodeWorldMatrix(gun->shellExpenderNode, expender);
    gun->modelInstance->GetNodeWorldMatrix(gun->shellNode, shell);
    Vec3 start{expender.m[3][0], expender.m[3][1], expender.m[3][2]};
    Vec3 direction{expender.m[1][0], expender.m[1][1], expender.m[1][2]};
    direction = platform::TransformDirection(direction, RandomTurn(kCasingSpread));
    float length = platform::Length(direction);
    direction = length > 0 ? direction / length : Vec3{0, 1, 0};
    casing->active = true;
    casing->life = kCasingLife;
    casing->velocity = direction * kCasingSpeed;
    casing->matrix = shell;
    casing->matrix.m[3][0] = start.x;
    casing->matrix.m[3][1] = start.y;
    casing->matrix.m[3][2] = start.z;
    casing->drawItem = g_engine->AddRenderItem(this);
    casing->drawItem->ownerValue = reinterpret_cast<intptr_t>(casing);
    casing->drawItem->mode = kRenderOpaque;
    casing->drawItem->cullType = kCullSphere;
    casing->drawItem->position = start;
    const MeshNode* node = gun->model ? gun->model->GetNode(gun->shellNode) : nullptr;
    casing->drawItem->radius = node ? node->sphereRadius : 1.0f;
}

void PlayerManager::UpdateCasings(float dt) {
    GunInfo* gun = GetCurrentGun();
    for (ShellCasing& casing : m_shellCasings) {
        if (!casing.active)
            continue;
        casing.life -= dt;
        if (casing.life <= 0) {
            if (casing.drawItem && g_engine)
                g_engine->RemoveRenderItem(casing.drawItem);
            casing.drawItem = nullptr;
            casing.active = false;
            continue;
        }
        casing.velocity.z -= kCasingGravity * dt;
        float zBefore = casing.matrix.m[3][2];
        casing.matrix.m[3][0] += casing.velocity.x * dt;
        casing.matrix.m[3][1] += casing.velocity.y * dt;
        casing.matrix.m[3][2] += casing.velocity.z * dt;
        if (zBefore > m_seatHeight && casing.matrix.m[3][2] < m_seatHeight && gun)
            PlayAtListener(gun->shellSound);
        Vec3 position{casing.matrix.m[3][0], casing.matrix.m[3][1], casing.matrix.m[3][2]};
        casing.matrix = RandomTurn(kCasingTumble * dt) * casing.matrix;
        casing.matrix.m[3][0] = position.x;
        casing.matrix.m[3][1] = position.y;
        casing.matrix.m[3][2] = position.z;
    }
}

void PlayerManager::PlaceCasingItems() {
    for (ShellCasing& casing : m_shellCasings)
        if (casing.active && casing.drawItem) {
            casing.drawItem->position = {casing.matrix.m[3][0], casing.matrix.m[3][1], casing.matrix.m[3][2]};
            casing.drawItem->mode = kRenderOpaque;
        }
}

void PlayerManager::RemoveAllCasings() {
    for (ShellCasing& casing : m_shellCasings) {
        if (casing.drawItem && g_engine)
            g_engine->RemoveRenderItem(casing.drawItem);
        casing.drawItem = nullptr;
        casing.active = false;
    }
}

int PlayerManager::CountActiveCasings() const {
    int count = 0;
    for (const ShellCasing& casing : m_shellCasings)
        count += casing.active ? 1 : 0;
    return count;
}

int PlayerManager::Render(RenderItem* item) {
    GunInfo* gun = GetCurrentGun();
    if (!item || !IsCurrentCamera() || m_zoomed || !gun || !gun->hasShellNode || !gun->model)
        return 0;
    const ShellCasing* casing = reinterpret_cast<const ShellCasing*>(item->ownerValue);
    if (!casing || !casing->active)
        return 0;
    NodeState state;
    state.world = casing->matrix;
    state.valid = state.computed = true;
    state.sphereCentre = item->position;
    state.sphereRadius = item->radius;
    return gun->model->RenderNode(gun->shellNode, &state, false);
}

void PlayerManager::ClearSeats() {
    for (PlayerSeat& seat : m_seats) {
        ModelInstance* firstPerson = seat.firstPersonTurret;
        ModelInstance* other = seat.otherTurret;
        seat = PlayerSeat();
        seat.firstPersonTurret = firstPerson;
        seat.otherTurret = other;
        if (firstPerson)
            firstPerson->SetActive(false);
        if (other)
            other->SetActive(false);
    }
    m_seatCount = 0;
    for (PlayerEntry& player : m_players)
        player.seat = -1;
    m_localSeat = -1;
}

void PlayerManager::ClearPlayers() {
    for (PlayerEntry& player : m_players)
        player = PlayerEntry();
    m_playerCount = 0;
    for (PlayerSeat& seat : m_seats)
        seat.player = -1;
    m_localPlayer = -1;
}

void PlayerManager::ClearPlayerStats() {
    for (PlayerEntry& player : m_players) {
        player.health = player.healthFraction = 0;
        std::fill(std::begin(player.ammo), std::end(player.ammo), 0);
        std::fill(std::begin(player.kills), std::end(player.kills), 0);
    }
}

void PlayerManager::ClearHealth() {
    for (PlayerEntry& player : m_players)
        player.health = player.healthFraction = 0;
}

void PlayerManager::ClearKills() {
    for (int i = 0; i < m_playerCount; ++i)
        std::fill(std::begin(m_players[i].kills), std::end(m_players[i].kills), 0);
}

void PlayerManager::ResetLocalScore() {
    if (PlayerEntry* player = LocalPlayer()) {
        player->score = 0;
        std::fill(std::begin(player->kills), std::end(player->kills), 0);
    }
}

void PlayerManager::ClearScores() {
    for (int i = 0; i < m_playerCount; ++i)
        m_players[i].score = 0;
}
