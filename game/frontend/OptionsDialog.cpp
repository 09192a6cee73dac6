#include "game/frontend/OptionsDialog.h"

#include "battlefield/effects/EffectManager.h"
#include "engine/core/Engine.h"
#include "engine/core/FatalError.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsTable.h"
#include "engine/render/Camera.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundResource.h"
#include "engine/ui/UIManager.h"
#include "game/frontend/FrontEnd.h"
#include "game/frontend/ScreenControls.h"
#include "game/hud/Hud.h"

#include <strings.h>

namespace {
int Setting(const char* name) {
    return GetSettingInt("", name, SettingDefault(name));
}
} // namespace

int OptionsDialog::ParticleLevelOf(int maxParticles) {
    if (maxParticles <= 64)
        return 0;
    if (maxParticles <= 128)
        return 1;
    if (maxParticles >= 256)
        return 2;
    return -1;
}

void OptionsDialog::Tick(const char* name, bool ticked) {
    if (UIControl* control = FindControl(name))
        control->ticked = ticked;
}

bool OptionsDialog::IsTicked(const char* name) const {
    UIControl* control = FindControl(name);
    return control && control->ticked;
}

void OptionsDialog::ShowParticleLevel() {
    static const char* const kLabels[3] = {"3", "2", "1"};
    if (m_particleLevel >= 0 && m_particleLevel <= 2)
        SetCaption(*this, "Particles", kLabels[m_particleLevel]);
}

void OptionsDialog::OnActivate() {
    GetManager()->StartMenuMusic();
    if (g_soundManager) {
        m_bang = g_soundManager->LoadSoundResource("Sounds\\InterfaceBang.wav", 1, false, true, false, false);
        FatalCondition(m_bang != nullptr, "Couldn't load bang sound");
        m_bangChannel = m_bang ? g_soundManager->PlaySound(m_bang, false, true) : nullptr;
        if (m_bangChannel)
            m_bangChannel->Stop();
    }
    Tick("AnimatedOcean", Setting("AnimatedOcean") != 0);
    Tick("Doppler", Setting("Doppler") != 0);
    Tick("Crosshair", Setting("ShowCrosshair") != 0);
    Tick("InvertMouse", Setting("InvertMouse") != 0);
    Tick("Blood", Setting("Gore") != 0);
    SetCaptionf(*this, "Volume", "%d%%", Setting("Volume"));
    SetCaptionf(*this, "MouseSpeed", "%d%%", Setting("MouseSpeed"));
    int level = ParticleLevelOf(GetSettingInt("", "MaxParticles", 256));
    if (level >= 0)
        m_particleLevel = level;
    ShowParticleLevel();
}

void OptionsDialog::OnDeactivate() {
    if (m_bangChannel) {
        m_bangChannel->Stop();
        m_bangChannel->Release();
        m_bangChannel = nullptr;
    }
    if (m_bang) {
        m_bang->Release();
        m_bang = nullptr;
    }
}

bool OptionsDialog::OnClick(UIControl* control, int button) {
    const bool left = button == 0;
    if (strcasecmp(control->name, "Volume") == 0) {
        int volume = Setting("Volume") + (left ? 10 : -10);
        if (volume > 100)
            volume = 0;
        if (volume < 0)
            volume = 100;
        g_soundVolume = volume;
        SetSettingInt("", "Volume", volume);
        SetCaptionf(*this, "Volume", "%d%%", volume);
        if (m_bangChannel) {
            m_bangChannel->Stop();
            platform::Vec3 eye{};
            if (g_engine && g_engine->GetCamera())
                eye = g_engine->GetCamera()->GetEye();
            m_bangChannel->SetPosition(eye, platform::Vec3{});
            m_bangChannel->Start();
        }
    } else if (strcasecmp(control->name, "MouseSpeed") == 0) {
        int speed = Setting("MouseSpeed") + (left ? 10 : -10);
        if (speed > 100)
            speed = 10;
        if (speed < 10)
            speed = 100;
        g_mouseSpeed = speed;
        SetSettingInt("", "MouseSpeed", speed);
        SetCaptionf(*this, "MouseSpeed", "%d%%", speed);
    } else if (strcasecmp(control->name, "Particles") == 0) {
        int level = (m_particleLevel < 0 ? 2 : m_particleLevel) + (left ? 1 : -1);
        if (level > 2)
            level = 0;
        if (level < 0)
            level = 2;
        m_particleLevel = level;
        ShowParticleLevel();
    } else if (strcasecmp(control->name, "OkButton") == 0) {
        g_animatedOcean = IsTicked("AnimatedOcean");
        g_soundDoppler = IsTicked("Doppler");
        g_showCrosshair = IsTicked("Crosshair");
        g_invertMouse = IsTicked("InvertMouse");
        g_gore = IsTicked("Blood") ? 1 : 0;
        SetSettingInt("", "AnimatedOcean", g_animatedOcean);
        SetSettingInt("", "Doppler", g_soundDoppler);
        SetSettingInt("", "ShowCrosshair", g_showCrosshair);
        SetSettingInt("", "InvertMouse", g_invertMouse);
        SetSettingInt("", "Gore", g_gore);
        if (m_particleLevel >= 0) {
            static const int kLimits[3] = {64, 128, 256};
            g_maxParticles = kLimits[m_particleLevel];
            SetSettingInt("", "MaxParticles", g_maxParticles);
        }
        OpenScreen(*this, g_optionsReturnDialog);
    }
    return true;
}
