// The log sink of the tests.
#include "tests/support/engine/LogCapture.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace {

void KeepLine(const char* line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    LogLines().push_back(text);
}

} // namespace

LogCapture::LogCapture() {
    LogLines().clear();
    SetLogSink(KeepLine);
}

LogCapture::~LogCapture() {
    SetLogSink(nullptr);
}

std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

bool LoggedLine(const std::string& line) {
    const std::vector<std::string>& lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool LogContains(const std::string& text) {
    return LinesContaining(text) > 0;
}

int LinesContaining(const std::string& text) {
    int n = 0;
    for (const std::string& line : LogLines())
        n += line.find(text) != std::string::npos;
    return n;
}
