// The mission manager's calls into the battlefield's managers, each made when the manager exists.
#include "game/missions/GameMissionBattlefield.h"

#include "battlefield/effects/EffectManager.h"
#include "battlefield/environment/Sky.h"

void GameMissionBattlefield::StopAllEffects() {
    if (g_effectManager)
        g_effectManager->StopAll();
}

void GameMissionBattlefield::LoadAmbientSounds() {
    if (g_effectManager)
        g_effectManager->LoadAmbientSounds();
}

void GameMissionBattlefield::UnloadAmbientSounds() {
    if (g_effectManager)
        g_effectManager->UnloadAmbientSounds();
}

void GameMissionBattlefield::LoadSky(int sky, int clouds) {
    if (g_sky)
        g_sky->Load(sky, clouds);
}
