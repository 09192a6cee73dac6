// A log sink for tests that keeps every line written to the log, its line feed taken off.
#pragma once

#include <string>
#include <vector>

// The captured lines, oldest first; tests clear them before they act. Lives for the whole test program.
inline std::vector<std::string> g_logLines;

// Installed with SetLogSink(CaptureLine).
inline void CaptureLine(const char* line) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    g_logLines.push_back(text);
}
