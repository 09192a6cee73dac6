// File names as the game writes them, resolved on a case-sensitive file system.
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool HasWildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

std::vector<std::string> SplitComponents(std::string_view name) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    if (dir == "/")
        return "/" + name;
    return dir + "/" + name;
}

// Resolves every component but the last; returns the folder path and the last component as written.
void ResolveFolder(std::string_view name, std::string& folder, std::string& last) {
    std::vector<std::string> parts = SplitComponents(name);
    last = parts.back();
    parts.pop_back();
    std::string path;
    bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    bool resolving = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) {
            if (i == 0 && absolute)
                path.assign(1, '/');
            continue;
        }
        if (part == "." || part == ".." || !resolving) {
            path = Join(path, part);
            continue;
        }
        std::string exact = Join(path, part);
        if (Exists(exact)) {
            path = exact;
            continue;
        }
        bool found = false;
        for (const std::string& entry : ListDirectory(path)) {
            if (EqualsNoCase(entry, part)) {
                path = Join(path, entry);
                found = true;
                break;
            }
        }
        if (!found) {
            resolving = false;
            path = exact;
        }
    }
    folder = path;
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                      std::tolower(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

// The name with '/' between its components, when every component is a plain one (no empty component, the
// last neither "." nor ".." nor a pattern): the path the component-wise lookup gives when the name exists
// exactly as written. Empty otherwise.
std::string AsWritten(std::string_view name) {
    std::string path;
    path.reserve(name.size());
    size_t start = 0;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        path = "/";
        start = 1;
    }
    size_t componentStart = start;
    for (size_t i = start; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\')
            continue;
        std::string_view component = name.substr(componentStart, i - componentStart);
        if (component.empty())
            return {};
        if (i == name.size() && (component == "." || component == ".." || HasWildcard(component)))
            return {};
        if (componentStart > start)
            path += '/';
        path += component;
        componentStart = i + 1;
    }
    return path;
}

// The name as written, when a file or folder of exactly that path exists: one look-up in the stead of one
// for each component.
bool ExistsAsWritten(std::string_view name, std::string& path) {
    path = AsWritten(name);
    return !path.empty() && Exists(path);
}

} // namespace

std::string ResolvePath(std::string_view name) {
    std::string folder, last;
    if (ExistsAsWritten(name, folder))
        return folder;
    ResolveFolder(name, folder, last);
    if (last.empty() || last == "." || last == "..")
        return folder.empty() ? (last.empty() ? std::string(".") : last) : Join(folder, last);
    std::string exact = Join(folder, last);
    if (Exists(exact) || HasWildcard(last))
        return exact;
    for (const std::string& entry : ListDirectory(folder))
        if (EqualsNoCase(entry, last))
            return Join(folder, entry);
    return exact;
}

FILE* OpenFile(std::string_view name, const char* mode) {
    std::string path = ResolvePath(name);
    return std::fopen(path.c_str(), mode);
}

std::vector<std::string> FindFiles(std::string_view pattern) {
    std::string folder, last;
    ResolveFolder(pattern, folder, last);
    std::vector<std::string> result;
    for (const std::string& entry : ListDirectory(folder))
        if (WildcardMatch(last, entry))
            result.push_back(entry);
    return result;
}

bool PathExists(std::string_view nameOrPattern) {
    std::string folder, last;
    if (ExistsAsWritten(nameOrPattern, folder))
        return true;
    ResolveFolder(nameOrPattern, folder, last);
    if (HasWildcard(last))
        return !FindFiles(nameOrPattern).empty();
    return Exists(ResolvePath(nameOrPattern));
}

bool IsDirectory(std::string_view name) {
    struct stat st;
    return ::stat(ResolvePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(std::string_view name) {
    struct stat st;
    return ::stat(ResolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeDirectory(std::string_view name) {
    return ::mkdir(ResolvePath(name).c_str(), 0755) == 0;
}

bool GetFileStamp(std::string_view name, uint64_t& stamp) {
    std::string path = ResolvePath(name);
    struct statx stx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &stx) != 0)
        return false;
    const struct statx_timestamp& t = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime;
    stamp = static_cast<uint64_t>(t.tv_sec) * 10000000ull + t.tv_nsec / 100;
    return true;
}

bool GetFileWriteTime(std::string_view name, uint64_t& time) {
    struct stat st;
    if (::stat(ResolvePath(name).c_str(), &st) != 0)
        return false;
    time = static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000ull + st.st_mtim.tv_nsec / 100;
    return true;
}

int64_t GetFileSize(std::string_view name) {
    struct stat st;
    if (::stat(ResolvePath(name).c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes) {
    return ReadWholeFileAsWritten(ResolvePath(name), bytes);
}

bool ReadWholeFileAsWritten(const std::string& path, std::vector<uint8_t>& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.clear();
    struct stat st;
    size_t expected =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    // The buffer is sized from the length once; a file that is longer by the time it is read grows it, one
    // that is shorter shrinks it. One byte more than expected is asked for, so the end is seen without a
    // second pass in the usual case.
    bytes.resize(expected + 1);
    size_t have = 0;
    bool ok = true;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(bytes.size() + std::max<size_t>(bytes.size() / 2, 65536));
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(ok ? have : 0);
    return ok;
}

MappedFile::~MappedFile() {
    Close();
}

void MappedFile::Close() {
    if (m_mapped)
        ::munmap(m_mapped, m_mappedSize);
    m_mapped = nullptr;
    m_mappedSize = 0;
    std::vector<uint8_t>().swap(m_copy);
}

void MappedFile::ReleasePages() {
    // The mapping is private and never written: its pages are the file's own, which the system keeps.
    if (m_mapped)
        ::madvise(m_mapped, m_mappedSize, MADV_DONTNEED);
}

bool MappedFile::Open(std::string_view name, bool populate) {
    Close();
    int fd = ::open(ResolvePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t size = static_cast<size_t>(st.st_size);
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
        if (at != MAP_FAILED) {
            ::close(fd);
            m_mapped = static_cast<uint8_t*>(at);
            m_mappedSize = size;
            return true;
        }
    }
    ::close(fd);
    return ReadWholeFile(name, m_copy);
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* reason) {
    std::string temp = path + ".tmp." + std::to_string(::getpid());
    // Keeps the cause of the failing step before the clean-up can change errno.
    auto fail = [&](int error) {
        if (reason)
            *reason = error ? std::strerror(error) : "nothing could be written";
        ::unlink(temp.c_str());
        return false;
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(errno);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            int error = w < 0 ? errno : 0;
            ::close(fd);
            return fail(error);
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return fail(error);
    }
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(errno);
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return 0;
    std::vector<std::string> stale;
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(d)) {
        std::string_view name = entry->d_name;
        size_t mark = name.rfind(".tmp.");
        if (mark == std::string_view::npos || mark == 0)
            continue;
        std::string_view digits = name.substr(mark + 5);
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        // A process that still runs may be writing it this moment (several games can share a folder).
        if (pid == self || pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        stale.emplace_back(name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

std::string GetCurrentDirectory() {
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer))
        return std::string();
    return buffer;
}

bool SetCurrentDirectory(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

} // namespace platform
