// A tmpfs of a test's own, mounted for the test's length.
#include "tests/support/files/SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

SmallFileSystem::SmallFileSystem(const std::string& folder, size_t kib) : m_folder(folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        m_mounted = true;
    else
        m_error = std::strerror(errno);
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool SmallFileSystem::Fill(const std::string& name) const {
    const std::string path = m_folder + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Whole pages while they fit, then single bytes into what the last page leaves.
    const std::vector<char> block(4096, 'f');
    int error = 0;
    for (size_t size : {block.size(), size_t{1}}) {
        for (;;) {
            ssize_t written = ::write(fd, block.data(), size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error = written < 0 ? errno : 0;
                break;
            }
        }
    }
    ::close(fd);
    return error == ENOSPC;
}

size_t SmallFileSystem::FreeBytes() const {
    struct statvfs info {};
    if (::statvfs(m_folder.c_str(), &info) != 0)
        return 0;
    return static_cast<size_t>(info.f_bavail) * info.f_frsize;
}
