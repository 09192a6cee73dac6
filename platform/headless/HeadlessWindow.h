// The test backend's main window: a scripted event queue, and a record of what the program did with the
// window (cursor warps and visibility, presented frames, bounds).
#pragma once

#include "platform/display/Window.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::headless {

class HeadlessWindow : public Window {
public:
    bool Create(const char* title, int x, int y, int width, int height) override;
    bool Exists() const override { return m_exists; }
    void Destroy() override;
    bool PollEvent(WindowEvent& event) override;
    void RequestClose() override;
    void Show() override { shown = true; }
    Rect GetWindowRect() const override { return windowRect; }
    Rect GetClientRect() const override { return {0, 0, windowRect.Width(), windowRect.Height()}; }
    void SetBounds(int x, int y, int width, int height, bool fullScreen) override;
    void GetScreenSize(int& width, int& height) const override;
    void WarpCursor(int x, int y) override { warps.emplace_back(x, y); }
    void ShowCursor(bool visible) override {
        cursorVisible = visible;
        cursorShowCount += visible ? 1 : 0;
    }
    void ClearAndPresent(Argb color) override;

    // Puts an event at the end of the queue.
    void PushEvent(WindowEvent event) { m_events.push_back(event); }
    void PushCharacter(int character) { PushEvent({WindowEventType::Character, character}); }

    // Script and record, free for tests to set and read.
    bool failCreate = false;            // Create fails, as without a display
    std::function<void(int)> onPresent; // called after every presented frame with the frame count
    std::string title;
    Rect windowRect;
    bool fullScreen = false;
    bool shown = false;
    bool cursorVisible = true;
    int cursorShowCount = 0; // calls that showed the cursor
    int screenWidth = 1024, screenHeight = 768;
    std::vector<std::pair<int, int>> warps;
    int presentCount = 0;
    Argb lastPresentColor = 0;
    int createCount = 0;

private:
    bool m_exists = false;
    std::deque<WindowEvent> m_events;
};

// Installs a fresh HeadlessWindow as the process window and returns it (the platform owns it).
HeadlessWindow& InstallHeadlessWindow();

// Records error boxes instead of showing them.
void InstallHeadlessErrorBox();
// Every box shown since the last InstallHeadlessErrorBox, as (caption, text).
const std::vector<std::pair<std::string, std::string>>& RecordedErrorBoxes();

} // namespace platform::headless
