// Reference counting of shared sound resources.
#include "engine/sound/SoundResource.h"

#include "engine/sound/SoundManager.h"

#include <cstdio>

SoundResource::SoundResource(const char* name, bool looping, bool resident, bool streaming,
                             bool separateCopies)
    : m_looping(looping), m_resident(resident), m_streaming(streaming), m_separateCopies(separateCopies) {
    std::snprintf(m_name, sizeof m_name, "%s", name ? name : "");
}

SoundResource::~SoundResource() = default;

void SoundResource::Release() {
    --m_referenceCount;
    DeleteIfUnused();
}

void SoundResource::Lock() {
    ++m_channelUseCount;
}

void SoundResource::Unlock() {
    --m_channelUseCount;
    DeleteIfUnused();
}

void SoundResource::DeleteIfUnused() {
    if (m_referenceCount > 0 || m_channelUseCount > 0)
        return;
    if (g_soundManager)
        g_soundManager->m_resources.Remove(this);
    delete this;
}
