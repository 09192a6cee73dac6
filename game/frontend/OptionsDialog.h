// The options screen: volume and mouse speed (set at each click), the particle level and five switches
// (set at OK). Each opening loads the bang sound that lets the player hear the new volume; closing releases
// it.
#pragma once

#include "engine/ui/UIDialog.h"

class SoundChannel;
class SoundResource;

class OptionsDialog : public UIDialog {
public:
    OptionsDialog(UIManager* manager, const char* name) : UIDialog(manager, name) {}
    void OnActivate() override;
    void OnDeactivate() override;
    bool OnClick(UIControl* control, int button) override;

    // -1 until the first opening.
    int GetParticleLevel() const { return m_particleLevel; }
    SoundResource* GetBang() const { return m_bang; }
    SoundChannel* GetBangChannel() const { return m_bangChannel; }

    // The level MaxParticles shows: up to 64 is 0, up to 128 is 1, 256 and above 2; -1 between (kept).
    static int ParticleLevelOf(int maxParticles);

private:
    void ShowParticleLevel();
    void Tick(const char* control, bool ticked);
    bool IsTicked(const char* control) const;

    int m_particleLevel = -1;
    SoundResource* m_bang = nullptr;
    SoundChannel* m_bangChannel = nullptr;
};
