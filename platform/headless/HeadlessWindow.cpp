// The scripted window of the test backend.
#include "platform/headless/HeadlessWindow.h"

#include "platform/Platform.h"
#include "platform/display/MessageBox.h"

#include <memory>

namespace platform::headless {

namespace {
std::vector<std::pair<std::string, std::string>> g_errorBoxes;

bool RecordErrorBox(const char* caption, const char* text) {
    g_errorBoxes.emplace_back(caption, text);
    return true;
}
} // namespace

bool HeadlessWindow::Create(const char* windowTitle, int x, int y, int width, int height) {
    if (failCreate)
        return false;
    ++createCount;
    m_exists = true;
    title = windowTitle;
    windowRect = {x, y, x + width, y + height};
    return true;
}

void HeadlessWindow::Destroy() {
    if (!m_exists)
        return;
    m_exists = false;
    m_events.push_back({WindowEventType::Quit, 0});
}

bool HeadlessWindow::PollEvent(WindowEvent& event) {
    if (m_events.empty())
        return false;
    event = m_events.front();
    m_events.pop_front();
    return true;
}

void HeadlessWindow::RequestClose() {
    if (m_exists)
        m_events.push_back({WindowEventType::CloseRequested, 0});
}

void HeadlessWindow::SetBounds(int x, int y, int width, int height, bool full) {
    windowRect = {x, y, x + width, y + height};
    fullScreen = full;
}

void HeadlessWindow::GetScreenSize(int& width, int& height) const {
    width = screenWidth;
    height = screenHeight;
}

void HeadlessWindow::ClearAndPresent(Argb color) {
    ++presentCount;
    lastPresentColor = color;
    if (onPresent)
        onPresent(presentCount);
}

HeadlessWindow& InstallHeadlessWindow() {
    auto window = std::make_unique<HeadlessWindow>();
    HeadlessWindow& result = *window;
    platform::InstallWindow(std::move(window));
    return result;
}

void InstallHeadlessErrorBox() {
    g_errorBoxes.clear();
    platform::SetErrorBoxBackend(RecordErrorBox);
}

const std::vector<std::pair<std::string, std::string>>& RecordedErrorBoxes() {
    return g_errorBoxes;
}

} // namespace platform::headless
