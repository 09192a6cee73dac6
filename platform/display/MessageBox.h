// The modal error box. Without a display (or without an installed backend) the text goes to stderr.
#pragma once

namespace platform {

// Shows text under caption with the error icon and waits until the user closes the box.
void ShowErrorBox(const char* caption, const char* text);

// The backend that shows the box; returns false when it could not (the text then goes to stderr).
using ErrorBoxBackend = bool (*)(const char* caption, const char* text);
void SetErrorBoxBackend(ErrorBoxBackend backend);

} // namespace platform
