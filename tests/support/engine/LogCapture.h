// Capturing the log in tests: while a LogCapture lives, every line written to the log is kept, its line feed
// taken off. The lines are cleared when a capture starts; tests may clear them again before they act.
#pragma once

#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

// The captured lines, oldest first.
std::vector<std::string>& LogLines();
// True when some captured line is exactly this.
bool LoggedLine(const std::string& line);
// True when some captured line contains the text.
bool LogContains(const std::string& text);
// How many captured lines contain the text.
int LinesContaining(const std::string& text);
