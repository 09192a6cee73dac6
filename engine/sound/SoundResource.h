// A named wave file with a fixed number of Sound copies (its voices), shared through the sound manager.
// It lives while users hold references or channels use it; the last Release or Unlock deletes it.
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/sound/Sound.h"

class SoundResource {
public:
    SoundResource(const char* name, bool looping, bool resident, bool streaming, bool separateCopies);
    ~SoundResource();
    SoundResource(const SoundResource&) = delete;
    SoundResource& operator=(const SoundResource&) = delete;

    // Drops one reference; with none left and no channel using it, the resource leaves the manager's list
    // and is deleted (the pointer is then dangling).
    void Release();
    // A channel starts using the resource.
    void Lock();
    // A channel stops using it; with no use and no reference left it is deleted as by Release.
    void Unlock();

    const char* GetName() const { return m_name; }
    bool IsLooping() const { return m_looping; }
    bool IsResident() const { return m_resident; }
    bool IsStreaming() const { return m_streaming; }
    bool HasSeparateCopies() const { return m_separateCopies; }
    int GetCopyCount() const { return m_copyCount; }
    int GetReferenceCount() const { return m_referenceCount; }
    int GetChannelUseCount() const { return m_channelUseCount; }
    Sound* GetCopy(int index) const { return m_copies.Get(index); }

private:
    friend class SoundManager;
    void DeleteIfUnused();

    char m_name[260] = "";
    bool m_looping;
    bool m_resident;
    bool m_streaming;
    bool m_separateCopies;
    int m_copyCount = 0;
    int m_referenceCount = 0;
    int m_channelUseCount = 0;
    PtrArray<Sound> m_copies;
};
