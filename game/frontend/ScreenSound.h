// A screen's own streamed sound (the telegram's, the briefing's, the score screen's music): played at the
// UI volume, serviced every frame on real time by the dialog, stopped and deleted when the dialog closes.
#pragma once

class Sound;

class ScreenSound {
public:
    ScreenSound() = default;
    ~ScreenSound();
    ScreenSound(const ScreenSound&) = delete;
    ScreenSound& operator=(const ScreenSound&) = delete;

    // Replaces any running sound with the file's.
    void Play(const char* path, bool looping);
    void Service(float realDt);
    void Stop();
    Sound* Get() const { return m_sound; }

private:
    Sound* m_sound = nullptr;
};
