// A small file system of a test's own (a tmpfs) mounted on a folder, to be filled up: what a full disk
// gives the program that writes there. Mounting needs the right to mount (root, or CAP_SYS_ADMIN); a test
// skips itself when Mounted() is false.
#pragma once

#include <cstddef>
#include <string>

class SmallFileSystem {
public:
    // Makes the folder when it does not exist and mounts a tmpfs of the given size (in KiB) on it.
    SmallFileSystem(const std::string& folder, size_t kib);
    // Unmounts it (detached, so a file still open there does not keep it), leaving the folder empty.
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    // The system's reason when it could not be mounted.
    const std::string& Error() const { return m_error; }
    // Writes the file name (inside the folder) until the system refuses another byte. True when the last
    // write was refused with "No space left on device", so that no file there can grow.
    bool Fill(const std::string& name = "filler") const;
    // The bytes still free for files.
    size_t FreeBytes() const;

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_error;
};
