// A temporary working folder with its own error.ini for tests of the data readers; fatal errors throw.
#pragma once

#include "engine/core/FatalError.h"
#include "engine/defs/IniErrors.h"
#include "platform/ShellOpen.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// What a fatal error throws in these tests; what() is the message without its line feed.
struct FatalErrorThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void ThrowOnFatal(const char* message) {
    std::string text = message;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    throw FatalErrorThrown(text);
}

class DataTestFolder {
public:
    DataTestFolder() {
        char pattern[] = "/tmp/korvane-data-XXXXXX";
        m_root = mkdtemp(pattern);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        SetFatalHook(ThrowOnFatal);
        platform::SetShellOpener(nullptr);
        platform::ClearRecordedShellOpens();
        OpenIniErrorLog();
    }
    ~DataTestFolder() {
        CloseIniErrorLog();
        SetFatalHook(nullptr);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_root);
    }
    DataTestFolder(const DataTestFolder&) = delete;
    DataTestFolder& operator=(const DataTestFolder&) = delete;

    const std::string& Root() const { return m_root; }

    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines written to this folder's error.ini so far, without their line feeds.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Read(m_root + "/" + kIniErrorFileName));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string m_root;
    std::filesystem::path m_previous;
};
