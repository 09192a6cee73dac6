// Termination requests by signal, the grace timer, and the end on a lost display.
#include "platform/system/Termination.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> g_terminationRequested{false};
std::atomic<DisplayLostHandler> g_displayLostHandler{nullptr};
int g_graceMs = 800;
bool g_installed = false;

// Ends the process as SIGTERM's default action does.
void EndAsTerminated() {
    std::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
    ::_exit(128 + SIGTERM);
}

void OnGraceTimeOver(int) {
    EndAsTerminated();
}

void OnTerminationSignal(int) {
    if (g_terminationRequested.exchange(true))
        EndAsTerminated();
    itimerval timer{};
    timer.it_value.tv_sec = g_graceMs / 1000;
    timer.it_value.tv_usec = (g_graceMs % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace

void InstallTerminationHandlers(int graceMs) {
    if (g_installed)
        return;
    g_installed = true;
    g_graceMs = graceMs > 0 ? graceMs : 1;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    struct sigaction alarm {};
    alarm.sa_handler = OnGraceTimeOver;
    sigemptyset(&alarm.sa_mask);
    ::sigaction(SIGALRM, &alarm, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool TerminationRequested() {
    return g_terminationRequested.load(std::memory_order_relaxed);
}

void SetDisplayLostHandler(DisplayLostHandler handler) {
    g_displayLostHandler = handler;
}

void EndOnDisplayLost() {
    if (DisplayLostHandler handler = g_displayLostHandler.exchange(nullptr))
        handler();
    std::fflush(stderr);
    ::_exit(1);
}

} // namespace platform
