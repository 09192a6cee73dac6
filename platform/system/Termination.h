// How the program ends when it is asked to from outside or loses its display.
//
// A termination request (SIGTERM, SIGINT or SIGHUP) only sets a flag: the loops that wait for the user
// (the main loop, the dialogs, the video, the error box) see it and end the run through its normal
// teardown. When that has not ended the process within the grace time, the process ends as the signal's
// default action would. A second request ends it at once.
//
// Losing the connection to the display is final: nothing may talk to the display any more, so the
// process writes one log line through the installed handler and ends with exit code 1 at once, without
// running exit handlers or static destructors.
#pragma once

namespace platform {

// Installs the signal handlers (once per process); broken pipes are ignored from then on, so a closed
// socket is an error result and not the end of the process.
void InstallTerminationHandlers(int graceMs = 800);
// True once a termination request has arrived.
bool TerminationRequested();

// Called on the thread that noticed the loss, before the process ends; writes the log line.
using DisplayLostHandler = void (*)();
void SetDisplayLostHandler(DisplayLostHandler handler);
// Runs the handler and ends the process with exit code 1 without any further teardown.
[[noreturn]] void EndOnDisplayLost();

} // namespace platform
