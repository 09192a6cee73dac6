// Opening a file with the desktop's program for it, as a file manager's "open" does.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts the desktop's program for the file and returns without waiting for it. False when nothing could
// be started. Without an installed opener (tests) the request is only recorded.
bool ShellOpen(const char* file);

// The real opener: "xdg-open <file>" started with posix_spawnp. korvane installs it in main.
bool XdgOpen(const char* file);

using ShellOpener = bool (*)(const char* file);
// Installs the opener; null goes back to recording.
void SetShellOpener(ShellOpener opener);

// The files ShellOpen was asked to open while no opener was installed, oldest first.
const std::vector<std::string>& GetRecordedShellOpens();
void ClearRecordedShellOpens();

} // namespace platform
