// The player manager's guns, keys and mouse, and the frame update: aim, view, firing, grenade throwing and
// the turrets.
#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Ocean.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/math/GameRandom.h"
#include "engine/math/MathUtil.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/net/NetSession.h"
#include "engine/text/TextObject.h"
#include "engine/ui/UIManager.h"
#include "game/Game.h"
#include "game/missions/MissionManager.h"
#include "game/player/GunInfo.h"
#include "game/player/PlayerGunfire.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerManager.h"
#include "platform/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Matrix;
using platform::Vec3;

namespace {
constexpr float kIdleSpinDegreesPerSecond = 4.0f;
constexpr float kGunIdleEyeLift = 72.0f;
constexpr float kZoomFactor = 0.05f;
constexpr float kPlainFactor = 0.25f;
constexpr float kZoomedFov = 8.0f * kDegreesToRadians;
constexpr float kFov = 45.0f * kDegreesToRadians;
constexpr float kDefaultNear = 24.0f;
constexpr float kGunTuningSpeed = 15.0f;
constexpr float kStatusPeriod = 0.15f;

// DirectInput key codes of the battlefield view.
constexpr int kKeyF1 = 0x3B;
constexpr int kKeyG = 0x22;
constexpr int kKey1 = 0x02;
constexpr int kKey6 = 0x07;
constexpr int kKeyTab = 0x0F;
constexpr int kKeyLeftBracket = 0x1A;
constexpr int kKeyRightBracket = 0x1B;
constexpr int kKeyQ = 0x10;
constexpr int kKeyA = 0x1E;
constexpr int kKeyW = 0x11;
constexpr int kKeyT = 0x14;
constexpr int kKeyE = 0x12;
constexpr int kKeyB = 0x30;
constexpr int kKeySpace = 0x39;
constexpr int kKeyS = 0x1F;
constexpr int kKeyD = 0x20;
constexpr int kKeyR = 0x13;
constexpr int kKeyF = 0x21;

constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;
constexpr int kMiddleButton = 2;

float Fraction(float value, const FloatRange& range) {
    if (range.max == range.min)
        return 0.0f;
    return std::clamp((value - range.min) / (range.max - range.min), 0.0f, 1.0f);
}

// The seat frame: rotation about X by pitch, then about Z by yaw, then the seat position (degrees).
Matrix SeatFrame(float pitchDegrees, float yawDegrees, const Vec3& position) {
    return platform::RotationX(pitchDegrees * kDegreesToRadians) *
           platform::RotationZ(yawDegrees * kDegreesToRadians) *
           platform::Translation(position.x, position.y, position.z);
}

bool KeyHeld(int key) {
    return g_engine && (g_engine->IsKeyDown(key) & 0x80) != 0;
}
} // namespace

GunInfo* PlayerManager::GetCurrentGun() const {
    return m_currentGun < m_guns.size() ? m_guns[m_currentGun].gun : nullptr;
}

void PlayerManager::AddGun(TypeInfo* record) {
    GunInfo* gun = dynamic_cast<GunInfo*>(record);
    if (!gun)
        return;
    // The grenade is thrown beside the guns in the hands, and nothing else loads its round and throw
    // sound (a mission loads its unit types): it loads with the player's guns and unloads with them.
    if (m_grenade && !m_grenadeLoaded) {
        m_grenade->Load();
        m_grenadeLoaded = true;
    }
    if (gun->kind == GRENADE)
        return;
    gun->Load();
    m_guns.push_back({gun, 0.0f});
    if (gun->modelInstance) {
        AddChild(gun->modelInstance);
        gun->modelInstance->SetActive(false);
    }
    if (m_guns.size() == 1)
        SelectGun(0);
}

void PlayerManager::RemoveAllGuns() {
    for (GunSlot& slot : m_guns) {
        if (ModelInstance* instance = slot.gun->modelInstance) {
            RemoveChild(instance);
            instance->SetActive(false);
        }
        slot.gun->Unload();
    }
    m_guns.clear();
    if (m_grenade && m_grenadeLoaded)
        m_grenade->Unload();
    m_grenadeLoaded = false;
    RemoveAllCasings();
    m_currentGun = 0;
}

void PlayerManager::SelectGun(int index) {
    m_aimingGrenade = false;
    if (index < 0 || index >= static_cast<int>(m_guns.size()))
        return;
    m_currentGun = static_cast<unsigned>(index);
    for (size_t i = 0; i < m_guns.size(); ++i) {
        ModelInstance* instance = m_guns[i].gun->modelInstance;
        if (!instance)
            continue;
        instance->SetActive(i == m_currentGun);
        instance->SetTime(0);
        instance->SetSpeed(0);
    }
    RemoveAllCasings();
    m_recoilActive = false;
    m_nextBarrel = 0;
    std::fill(std::begin(m_flashTimers), std::end(m_flashTimers), 0.0f);
    m_outOfAmmoPlayed = false;
    m_outOfAmmoDelay = 0;
    m_shakeYaw = m_shakePitch = 0;
    m_crosshair = m_guns[m_currentGun].gun->crosshair - 1;
    m_hud->SetCrosshair(m_crosshair);
}

void PlayerManager::NextGunWithAmmo() {
    const int count = static_cast<int>(m_guns.size());
    // Without guns there is nothing to step to.
    if (count == 0)
        return;
    for (int step = 1; step < count; ++step) {
        int index = (static_cast<int>(m_currentGun) + step) % count;
        if (AmmoCount(m_guns[index].gun->ammoType) > 0) {
            SelectGun(index);
            return;
        }
    }
}

void PlayerManager::NextGun() {
    if (m_currentGun + 1 < m_guns.size())
        SelectGun(static_cast<int>(m_currentGun) + 1);
}

void PlayerManager::PreviousGun() {
    if (m_currentGun > 0)
        SelectGun(static_cast<int>(m_currentGun) - 1);
}

float PlayerManager::GetFirePeriod() const {
    if (m_grenade && m_grenade->aimingLight && m_grenade->aimingLight->IsActive())
        return m_grenade->firePeriod;
    GunInfo* gun = GetCurrentGun();
    return gun ? gun->firePeriod : 0.0f;
}

float PlayerManager::GetReloadFraction() const {
    if (m_grenade && m_grenade->aimingLight && m_grenade->aimingLight->IsActive())
        return m_grenade->firePeriod != 0.0f ? m_grenadeCooldown / m_grenade->firePeriod : 0.0f;
    GunInfo* gun = GetCurrentGun();
    if (!gun)
        return 1.0f;
    return gun->firePeriod != 0.0f ? m_guns[m_currentGun].cooldown / gun->firePeriod : 0.0f;
}

void PlayerManager::OnKey(int key, bool down) {
    if ((g_engine && g_engine->IsUIActive()) || !IsCurrentCamera())
        return;
    if (key == kKeyF1) {
        if (down && g_game && g_game->GetUIManager())
            g_game->GetUIManager()->ActivateDialog("HelpScreen", false);
    } else if (key == kKeyG) {
        if (down) {
            m_grenadeHeld = true;
        } else {
            m_grenadeHeld = false;
            if (m_aimingGrenade) {
                m_throwPending = true;
                m_aimingGrenade = false;
            }
        }
        return;
    } else if (down && key >= kKey1 && key <= kKey6) {
        SelectGun(key - kKey1);
    } else if (down && key == kKeyTab) {
        NextGunWithAmmo();
    } else if (down && key == kKeyLeftBracket) {
        PreviousGun();
    } else if (down && key == kKeyRightBracket) {
        NextGun();
    } else if (down && (key == kKeyQ || key == kKeyA)) {
        CallSpecialAttack(0);
    } else if (down && (key == kKeyW || key == kKeyT)) {
        CallSpecialAttack(1);
    } else if (down && (key == kKeyE || key == kKeyB)) {
        CallSpecialAttack(2);
    }
    SceneNode::OnKey(key, down);
}

void PlayerManager::OnMouseButton(int button, bool down) {
    if (button == kMiddleButton) {
        if (down) {
            if (m_grenade)
                m_grenadeHeld = true;
        } else {
            m_grenadeHeld = false;
            if (m_aimingGrenade) {
                m_throwPending = true;
                m_aimingGrenade = false;
            }
        }
    }
    SceneNode::OnMouseButton(button, down);
}

void PlayerManager::UpdateIdleView() {
    float realDt = g_engine ? g_engine->GetRealDt() : 0.0f;
    m_idleSpinAngle += realDt * kIdleSpinDegreesPerSecond;
    while (m_idleSpinAngle > 360.0f)
        m_idleSpinAngle -= 360.0f;
    ResetView();
    Rotate(0, m_idleSpinAngle * kDegreesToRadians, 0);
    float ground = g_ocean ? g_ocean->SurfaceHeight(0, 0, nullptr) : 0.0f;
    Move(0, 0, ground + kGunIdleEyeLift);
}

void PlayerManager::Update(float dt) {
    PlayerSeat* seat = LocalSeat();
    if (!seat) {
        UpdateIdleView();
        SceneNode::Update(dt);
        return;
    }
    if (g_engine && !g_engine->GetCamera())
        g_engine->SetCamera(this);
    PlayerEntry* player = LocalPlayer();
    const bool inactive = (g_engine && g_engine->IsUIActive()) || !player || player->health <= 0;
    const bool hasGuns = !m_guns.empty();
    const float yawBefore = seat->yaw, pitchBefore = seat->pitch;

    if (m_grenadeHeld && hasGuns && !inactive && m_grenade && m_grenadeCooldown <= 0 &&
        AmmoCount(m_grenade->ammoType) != 0) {
        m_aimingGrenade = true;
        m_grenadeHeld = false;
    }
    if (player) {
        float full = MissionPlayerHealth();
        player->healthFraction = full != 0.0f ? player->health / full : 0.0f;
    }
    UpdateSpecialAttackTimers(dt);
    UpdateGunPositionTuning(dt);
    UpdateCasings(dt);

    m_zoomed = !inactive && g_engine && g_engine->IsMouseButtonDown(kRightButton);
    if (GunInfo* gun = GetCurrentGun(); gun && gun->modelInstance)
        gun->modelInstance->SetActive(IsCurrentCamera() && !m_zoomed);
    m_near = m_zoomed ? kZoomedNear : kDefaultNear;

    UpdateAim(inactive, hasGuns);
    GunInfo* current = GetCurrentGun();
    if (!(hasGuns && !m_aimingGrenade && current && current->kind == MACHINE_GUN))
        m_shakeYaw = m_shakePitch = 0;
    UpdateView(hasGuns);

    if (m_grenade && m_grenadeCooldown > 0 && AmmoCount(m_grenade->ammoType) != 0)
        m_grenadeCooldown -= dt;
    UpdateCooldowns(dt);
    if (m_grenade && m_grenade->aimingLight)
        m_grenade->aimingLight->SetActive(false);
    if (m_aimingGrenade || m_throwPending)
        ThrowGrenade(yawBefore, pitchBefore);
    else if (hasGuns)
        FireCurrentGun(dt, inactive);
    PlaceCasingItems();
    UpdateTurrets();
    UpdateStatus(dt);
    SceneNode::Update(dt);
}

void PlayerManager::UpdateGunPositionTuning(float dt) {
    if (!m_gunPositionText)
        return;
    PlayerSeat* seat = LocalSeat();
    GunInfo* gun = m_aimingGrenade ? m_grenade : GetCurrentGun();
    if (!seat || !gun || m_guns.empty()) {
        m_gunPositionText->visible = false;
        m_gunPositionText->Refresh();
        return;
    }
    if (IsCurrentCamera() && !(g_engine && g_engine->IsUIActive())) {
        float step = kGunTuningSpeed * dt;
        if (KeyHeld(kKeyW))
            gun->gunOffset.y += step;
        if (KeyHeld(kKeyS))
            gun->gunOffset.y -= step;
        if (KeyHeld(kKeyD))
            gun->gunOffset.x += step;
        if (KeyHeld(kKeyA))
            gun->gunOffset.x -= step;
        if (KeyHeld(kKeyR))
            gun->gunOffset.z += step;
        if (KeyHeld(kKeyF))
            gun->gunOffset.z -= step;
    }
    char text[1024];
    std::snprintf(text, sizeof text, "gunOffset = (%f, %f, %f)\npitch = %f",
                  static_cast<double>(gun->gunOffset.x), static_cast<double>(gun->gunOffset.y),
                  static_cast<double>(gun->gunOffset.z), static_cast<double>(seat->pitch));
    m_gunPositionText->SetText(text);
    m_gunPositionText->visible = true;
    m_gunPositionText->Refresh();
}

void PlayerManager::UpdateAim(bool inactive, bool hasGuns) {
    PlayerSeat* seat = LocalSeat();
    float x = 0, y = 0, wheel = 0;
    if (!inactive && g_engine) {
        x = g_engine->GetMouseAxis(0);
        y = g_engine->GetMouseAxis(1);
        wheel = g_engine->GetMouseAxis(2);
    }
    GunInfo* gun = GetCurrentGun();
    float xFactor = kPlainFactor, yFactor = kPlainFactor;
    if (m_zoomed) {
        xFactor = yFactor = kZoomFactor;
    } else if (m_aimingGrenade && wheel == 0.0f) {
        xFactor = m_grenade->mouseX.factor;
        yFactor = m_grenade->mouseY.factor;
    } else if (hasGuns && gun) {
        xFactor = gun->mouseX.FactorFor(x);
        yFactor = gun->mouseY.FactorFor(y);
        if (wheel > 0)
            NextGun();
        else if (wheel < 0)
            PreviousGun();
        gun = GetCurrentGun();
    }
    seat->yaw -= xFactor * x;
    seat->pitch += yFactor * y * (g_invertMouse ? 1.0f : -1.0f);
    float low = kMinViewPitch, high = kMaxViewPitch;
    if (m_aimingGrenade) {
        low = m_grenade->pitch.min;
        high = m_grenade->pitch.max;
    } else if (hasGuns && gun && !m_zoomed) {
        low = gun->pitch.min;
        high = gun->pitch.max;
    }
    seat->pitch = std::clamp(seat->pitch, std::min(low, high), std::max(low, high));
}

void PlayerManager::UpdateView(bool hasGuns) {
    PlayerSeat* seat = LocalSeat();
    float viewYaw = seat->yaw + m_shakeYaw;
    float viewPitch = seat->pitch + m_shakePitch;
    GunInfo* gun = GetCurrentGun();
    if (hasGuns && !m_zoomed && !m_aimingGrenade && gun && gun->kind == ARTILLERY)
        viewPitch = 0;
    Matrix frame = SeatFrame(viewPitch, viewYaw, seat->position);
    m_eye = {frame.m[3][0], frame.m[3][1], frame.m[3][2]};
    Vec3 direction{frame.m[1][0], frame.m[1][1], frame.m[1][2]};
    m_at = m_eye + direction;
    m_up = {frame.m[2][0], frame.m[2][1], frame.m[2][2]};
    m_fieldOfView = m_zoomed ? kZoomedFov : kFov;
}

void PlayerManager::UpdateCooldowns(float dt) {
    for (GunSlot& slot : m_guns) {
        if (slot.cooldown <= 0)
            continue;
        if (AmmoCount(slot.gun->ammoType) != 0)
            slot.cooldown -= dt;
        else
            slot.cooldown = slot.gun->firePeriod;
    }
}

void PlayerManager::PlayAtListener(SoundEffectType* sound) {
    if (sound && g_effectManager)
        g_effectManager->PlaySound(sound, Vec3{0, 0, 0}, 0, 0);
}

void PlayerManager::FireCurrentGun(float dt, bool inactive) {
    GunSlot& slot = m_guns[m_currentGun];
    GunInfo* gun = slot.gun;
    PlayerSeat* seat = LocalSeat();
    ModelInstance* instance = gun->modelInstance;
    const bool trigger =
        !inactive && g_engine && (g_engine->IsMouseButtonDown(kLeftButton) || KeyHeld(kKeySpace));
    if (!trigger)
        m_outOfAmmoPlayed = false;
    if (m_outOfAmmoDelay > 0)
        m_outOfAmmoDelay -= dt;
    const bool hasAmmo = AmmoCount(gun->ammoType) != 0;
    if (trigger && !m_outOfAmmoPlayed && m_outOfAmmoDelay <= 0 && !hasAmmo) {
        m_outOfAmmoPlayed = true;
        PlayAtListener(gun->outOfAmmoSound);
    }

    float barrelPitch = gun->kind == ARTILLERY
                            ? 0.0f
                            : std::clamp(seat->pitch + m_shakePitch, std::min(gun->pitch.min, gun->pitch.max),
                                         std::max(gun->pitch.min, gun->pitch.max));
    Matrix seatFrame = SeatFrame(barrelPitch, seat->yaw, seat->position);
    if (instance) {
        instance->SetNodeMatrix(
            0, platform::Translation(gun->gunOffset.x, gun->gunOffset.y, gun->gunOffset.z) * seatFrame);
        if (gun->kind == MACHINE_GUN && gun->baseNode >= 0) {
            instance->ResetNodeMatrix(gun->baseNode);
            instance->RotateNodeX(gun->baseNode, -barrelPitch * kDegreesToRadians);
        } else if (gun->kind == ARTILLERY && gun->model) {
            float fraction = Fraction(seat->pitch, gun->pitch);
            instance->SetTime(fraction * gun->model->GetAnimationEnd(instance->GetAnimation()));
        }
        if (gun->kind == BAZOOKA) {
            if (trigger && slot.cooldown <= 0)
                instance->SetSpeed(1);
            else if (instance->IsAtAnimationStart())
                instance->SetSpeed(0);
        } else if (gun->kind == MACHINE_GUN) {
            if (trigger && hasAmmo) {
                instance->SetSpeed(1);
            } else {
                instance->SetSpeed(0);
                instance->SetTime(0);
            }
        } else if (gun->kind == ARTILLERY && gun->recoilNode >= 0) {
            if (m_recoilActive) {
                float time = instance->GetNodeTime(gun->recoilNode) + dt;
                instance->SetNodeTime(gun->recoilNode, time, true);
                if (time > gun->recoilEnd)
                    m_recoilActive = false;
            } else {
                instance->SetNodeTime(gun->recoilNode, gun->recoilStart, true);
            }
        }
        for (int b = 0; b < gun->numBarrels; ++b) {
            if (m_flashTimers[b] > 0)
                m_flashTimers[b] -= dt;
            if (m_flashTimers[b] <= 0) {
                instance->ShowNode(gun->barrels[b].flash, false);
                instance->ShowNode(gun->barrels[b].subFlash, false);
            }
        }
    }

    if (trigger && slot.cooldown <= 0 && hasAmmo) {
        int shots = gun->alternateBarrels ? 1 : gun->numBarrels;
        for (int shot = 0; shot < shots && AmmoCount(gun->ammoType) != 0; ++shot) {
            UseAmmo(gun->ammoType);
            int barrel = m_nextBarrel;
            Matrix muzzle = seatFrame;
            if (instance)
                instance->GetNodeWorldMatrix(gun->MuzzleNode(barrel), muzzle);
            Vec3 position{muzzle.m[3][0], muzzle.m[3][1], muzzle.m[3][2]};
            Vec3 direction = platform::Normalized(Vec3{muzzle.m[1][0], muzzle.m[1][1], muzzle.m[1][2]});
            m_gunfire->Fire(gun->bullet, position, direction * gun->velocity, 0.0f, Vec3{0, 0, 1});
            if (gun->kind == MACHINE_GUN && gun->hasShellNode)
                SpawnShellCasing();
            if (instance) {
                for (int node : {gun->barrels[barrel].flash, gun->barrels[barrel].subFlash}) {
                    if (node < 0)
                        continue;
                    instance->ShowNode(node, true);
                    instance->ResetNodeMatrix(node);
                    instance->RotateNodeY(node, Uniform(0, kTwoPi));
                }
            }
            m_flashTimers[barrel] = gun->flashTime;
            m_nextBarrel = (m_nextBarrel + 1) % gun->numBarrels;
        }
        m_recoilActive = true;
        slot.cooldown = gun->firePeriod;
        if (AmmoCount(gun->ammoType) == 0)
            m_outOfAmmoDelay = gun->firePeriod;
        PlayAtListener(gun->fireSound);
        PlayAtListener(gun->beltSound);
    }

    if (gun->kind == MACHINE_GUN) {
        float s = dt * gun->shakeVariance * 50.0f;
        if (trigger && AmmoCount(gun->ammoType) != 0) {
            m_shakePitch = std::clamp(m_shakePitch + Uniform(-0.4f * s, 0.6f * s), 0.0f,
                                      std::max(gun->maxPitchShake, 0.0f));
            float half = 0.5f * std::fabs(gun->maxPitchShake);
            m_shakeYaw = std::clamp(m_shakeYaw + Uniform(-0.5f * s, 0.5f * s), -half, half);
        } else {
            m_shakePitch *= 0.7f;
            m_shakeYaw *= 0.7f;
            if (std::trunc(std::fabs(m_shakePitch)) < s)
                m_shakePitch = 0;
            if (std::trunc(std::fabs(m_shakeYaw)) < s)
                m_shakeYaw = 0;
        }
    } else {
        m_shakeYaw = m_shakePitch = 0;
    }
}

void PlayerManager::ThrowGrenade(float yawBefore, float pitchBefore) {
    PlayerSeat* seat = LocalSeat();
    float yaw = seat->yaw, pitch = seat->pitch;
    if (m_throwPending) {
        yaw = yawBefore;
        pitch = pitchBefore;
    }
    ModelInstance* light = m_grenade->aimingLight;
    if (light)
        light->SetActive(true);
    if (GunInfo* gun = GetCurrentGun(); gun && gun->modelInstance)
        gun->modelInstance->SetActive(false);
    float t = Fraction(pitch, m_grenade->aimingPitch);
    float range = m_grenade->aimingRange.min + t * (m_grenade->aimingRange.max - m_grenade->aimingRange.min);
    Vec3 reach =
        platform::TransformPoint(Vec3{0, 1, 0}, platform::RotationZ(yaw * kDegreesToRadians)) * range;
    Vec3 landing = seat->position + reach;
    if (light) {
        float height = g_game ? g_game->GetTerrainHeight(landing.x, landing.y) : 0.0f;
        light->SetNodeMatrix(0, platform::Translation(landing.x, landing.y, height + 90.0f));
    }
    if (!m_throwPending)
        return;
    m_aimingGrenade = m_throwPending = false;
    m_grenadeCooldown = m_grenade->firePeriod;
    float flightTime = m_grenade->timeInAir.min + t * (m_grenade->timeInAir.max - m_grenade->timeInAir.min);
    Vec3 target{landing.x, landing.y, g_ocean ? g_ocean->SurfaceHeight(landing.x, landing.y, nullptr) : 0.0f};
    const Vec3& offset = m_grenade->gunOffset;
    Matrix start =
        platform::Translation(offset.x, offset.y, offset.z) * SeatFrame(pitch, yaw, seat->position);
    Vec3 from{start.m[3][0], start.m[3][1], start.m[3][2]};
    Vec3 axis{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
    axis = platform::Length(axis) > 0 ? platform::Normalized(axis) : Vec3{0, 0, 1};
    m_gunfire->FireAt(m_grenade->bullet, from, target, flightTime, kTwoPi, axis);
    PlayAtListener(m_grenade->fireSound);
    UseAmmo(m_grenade->ammoType);
}

void PlayerManager::UpdateTurrets() {
    for (int i = 0; i < m_seatCount; ++i) {
        PlayerSeat& seat = m_seats[i];
        if (!seat.firstPersonTurret || !seat.otherTurret)
            continue;
        seat.firstPersonTurret->ResetNodeMatrix(m_firstPersonTurretNode);
        seat.firstPersonTurret->RotateNodeZ(m_firstPersonTurretNode, seat.yaw * kDegreesToRadians);
        seat.otherTurret->ResetNodeMatrix(m_otherTurretNode);
        seat.otherTurret->RotateNodeZ(m_otherTurretNode, (seat.yaw + 180.0f) * kDegreesToRadians);
        seat.otherTurret->ResetNodeMatrix(m_otherBarrelNode);
        seat.otherTurret->RotateNodeX(m_otherBarrelNode, -seat.pitch * kDegreesToRadians);
        if (i == m_localSeat && IsCurrentCamera()) {
            seat.firstPersonTurret->SetActive(!m_zoomed);
            seat.otherTurret->SetActive(false);
        } else if (i != m_localSeat) {
            seat.firstPersonTurret->SetActive(false);
            seat.otherTurret->SetActive(true);
        }
    }
}

void PlayerManager::UpdateStatus(float dt) {
    PlayerEntry* player = LocalPlayer();
    if (IsNetworked() && player && player->health > 0) {
        m_statusTimer -= dt;
        if (m_statusTimer < 0) {
            m_statusTimer = 0;
            MissionManager* missions = g_game ? g_game->GetMissionManager() : nullptr;
            if (missions && missions->IsMissionRunning()) {
                m_statusTimer = kStatusPeriod;
                if (LocalSeat())
                    SendStatus();
            }
        }
        return;
    }
    m_hud->SetScorePanelScore(player ? player->hudSlot : -1, player ? player->healthFraction : 0.0f,
                              player ? player->score : 0);
}
