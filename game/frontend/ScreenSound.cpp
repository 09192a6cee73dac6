#include "game/frontend/ScreenSound.h"

#include "engine/sound/Sound.h"
#include "engine/ui/UIManager.h"

ScreenSound::~ScreenSound() {
    Stop();
}

void ScreenSound::Play(const char* path, bool looping) {
    Stop();
    m_sound = new Sound;
    m_sound->SetFileName(path);
    m_sound->SetStreaming(true);
    m_sound->SetLoadOnPlay(true);
    m_sound->SetLooping(looping);
    m_sound->Load();
    m_sound->SetVolume(UIManager::GetUIGain());
    m_sound->Play();
}

void ScreenSound::Service(float realDt) {
    if (m_sound)
        m_sound->Service(realDt);
}

void ScreenSound::Stop() {
    if (!m_sound)
        return;
    m_sound->Stop();
    delete m_sound;
    m_sound = nullptr;
}
