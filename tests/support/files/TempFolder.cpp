// A new empty folder under /tmp, removed when the object goes.
#include "tests/support/files/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

void Remove(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// The folders still held when the process ends through exit() (a death test's child, a fatal error) are
// removed then too; only by the process that made them, not by a forked child that ends with exit().
class LiveFolders {
public:
    ~LiveFolders() {
        for (const auto& [pid, path] : m_folders)
            if (pid == ::getpid())
                Remove(path);
    }
    void Add(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folders.emplace_back(::getpid(), path);
    }
    void Drop(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_folders.begin(), m_folders.end(),
                               [&](const std::pair<pid_t, std::string>& f) { return f.second == path; });
        if (it != m_folders.end())
            m_folders.erase(it);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<pid_t, std::string>> m_folders;
};

LiveFolders& Live() {
    static LiveFolders folders;
    return folders;
}

} // namespace

TempFolder::TempFolder() {
    char pattern[] = "/tmp/korvane-test-XXXXXX";
    if (char* made = ::mkdtemp(pattern)) {
        m_path = made;
        Live().Add(m_path);
    }
}

TempFolder::~TempFolder() {
    if (m_path.empty())
        return;
    Live().Drop(m_path);
    Remove(m_path);
}
