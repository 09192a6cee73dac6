// The multiplayer data-file checksum: a CRC-32 chained over the ini and model files of the game folder's
// root in name order, then the models of "Models\" in byte-wise order, then the program file, with the
// total of their sizes. Computed once per session.
#include "engine/core/Log.h"
#include "engine/math/Crc32.h"
#include "engine/net/NetSession.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

std::vector<ChecksumFile> g_checksumFiles;

namespace {

// Chained in place of a file that cannot be opened, so the files before it still count.
constexpr uint8_t kUnreadableMarker[4] = {'N', 'O', 'P', 'E'};

std::string ProgramFilePath() {
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    path[length] = 0;
    return path;
}

} // namespace

void InitChecksumFiles() {
    g_checksumFiles.clear();
}

void FreeChecksumFiles() {
    g_checksumFiles.clear();
    g_checksumFiles.shrink_to_fit();
}

bool CompareChecksumFileNames(const ChecksumFile& a, const ChecksumFile& b) {
    return strcasecmp(a.name, b.name) < 0;
}

namespace {
bool CompareBytewise(const ChecksumFile& a, const ChecksumFile& b) {
    return std::strcmp(a.name, b.name) < 0;
}
} // namespace

void NetSession::AddChecksumFiles(const char* folder, const char* pattern) {
    std::string search = folder;
    if (search.empty() || search.back() != '\\')
        search += '\\';
    for (const std::string& name : platform::FindFiles(search + pattern)) {
        std::string path = search + name;
        if (platform::IsDirectory(path))
            continue;
        // Names of the current folder are kept bare; those of a sub folder keep it, so that they open
        // from the current folder and two models of one name in different folders stay apart.
        ChecksumFile entry;
        const bool here = search == ".\\";
        std::snprintf(entry.name, sizeof entry.name, "%s", here ? name.c_str() : path.c_str());
        int64_t size = platform::GetFileSize(path);
        entry.size = size > 0 && size < 0x7FFFFFFF ? static_cast<int32_t>(size) : 0;
        g_checksumFiles.push_back(entry);
    }
}

void NetSession::ComputeFileChecksum(int* files, uint32_t* checksum, int* bytes) {
    if (!m_checksumComputed) {
        m_checksumComputed = true;
        Log("Checking file checksums for multiplayer...");
        m_checksum = 0xFFFFFFFFu;
        m_checksumFileCount = 0;
        m_checksumBytes = 0;
        g_checksumFiles.clear();
        AddChecksumFiles(".\\", "*.ini");
        AddChecksumFiles(".\\", "*.zk3");
        std::stable_sort(g_checksumFiles.begin(), g_checksumFiles.end(), CompareChecksumFileNames);
        // Every model of the data set lives under Models\; their node order and collision meshes must
        // match between machines as much as the definitions do.
        const size_t models = g_checksumFiles.size();
        AddChecksumFiles("Models\\", "*.zk3");
        std::sort(g_checksumFiles.begin() + static_cast<std::ptrdiff_t>(models), g_checksumFiles.end(),
                  CompareBytewise);
        ChecksumFile program;
        std::snprintf(program.name, sizeof program.name, "%s", ProgramFilePath().c_str());
        g_checksumFiles.push_back(program);
        m_checksumFileCount = static_cast<int>(g_checksumFiles.size());
        for (const ChecksumFile& entry : g_checksumFiles) {
            if (FILE* file = platform::OpenFile(entry.name, "rb")) {
                m_checksum = StreamCrc32(file, m_checksum);
                std::fclose(file);
            } else {
                Log("CHECKSUM: cannot open %s", entry.name);
                m_checksum = Crc32(kUnreadableMarker, sizeof kUnreadableMarker, m_checksum);
            }
            Log("0x%08x: %s", m_checksum, entry.name);
            m_checksumBytes += entry.size;
        }
    }
    Log("CHECKSUM: %d files, %ld bytes, 0x%08x is the checksum", m_checksumFileCount,
        static_cast<long>(m_checksumBytes), m_checksum);
    if (files)
        *files = m_checksumFileCount;
    if (checksum)
        *checksum = m_checksum;
    if (bytes)
        *bytes = m_checksumBytes;
}
