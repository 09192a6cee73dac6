// An X server of a test's own (Xvfb with GLX, 1024 x 768): each run of the display test programs has one
// (tests/support/display), and tests start more where they end the display under the program or play on
// several machines. While it runs, DISPLAY names it, so the programs started and the screen helpers talk
// to it; the object's end stops it and gives DISPLAY back.
#pragma once

#include <string>
#include <sys/types.h>

namespace e2e {

class OwnXServer {
public:
    OwnXServer();
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    bool Running() const { return m_pid > 0; }
    // The server's display name (":N"); empty when it did not start.
    const std::string& Display() const { return m_display; }
    // Ends the server, as when a desktop session ends; waits until it is gone.
    void Stop();

private:
    // One start of Xvfb; m_display stays empty when it failed.
    void StartServer();

    pid_t m_pid = -1;
    std::string m_display;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
};

} // namespace e2e
