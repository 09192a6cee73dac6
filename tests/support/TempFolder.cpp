// A new empty folder under /tmp, removed when the object goes.
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>

TempFolder::TempFolder() {
    char pattern[] = "/tmp/korvane-test-XXXXXX";
    if (char* made = ::mkdtemp(pattern))
        m_path = made;
}

TempFolder::~TempFolder() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
