// Windows-style file names on a Linux file system: '\' separates folders, every component is looked up
// without regard to case relative to the working folder, wildcard searches give sorted results.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Translates a name as the game writes it ("Models\Boat.zk3") into a path of this file system. Each
// component that exists is matched without regard to case (an exact match wins); the components from the
// first one that does not exist on are kept as written, so a file about to be created gets a sensible name.
std::string ResolvePath(std::string_view name);

// fopen of the resolved name. Returns null when it cannot be opened.
FILE* OpenFile(std::string_view name, const char* mode);

// True when a file or folder of that name (or matching that wildcard pattern, '*' and '?' in the last
// component, without regard to case) exists.
bool PathExists(std::string_view nameOrPattern);
bool IsDirectory(std::string_view name);
bool IsRegularFile(std::string_view name);

// Creates one folder; false when it could not be made.
bool MakeDirectory(std::string_view name);

// The entries of a folder that match a wildcard pattern ("Missions\*.ini"), as bare entry names (no folder),
// sorted byte-wise so that every machine sees the same order. "." and ".." are never listed.
std::vector<std::string> FindFiles(std::string_view pattern);

// A stamp that stays the same while the file is unchanged: the creation (birth) time where the file system
// records one, else the modification time; in 100-nanosecond units. False when the file does not exist.
bool GetFileStamp(std::string_view name, uint64_t& stamp);
// The last modification time, in the same units. False when the file does not exist.
bool GetFileWriteTime(std::string_view name, uint64_t& time);

// The size of a file in bytes, or -1 when it does not exist.
int64_t GetFileSize(std::string_view name);

// Reads a whole file into a buffer sized from its length first (a file that grows or shrinks while it is
// read still reads whole). False when it cannot be opened or read; std::bad_alloc when it does not fit in
// memory.
bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes);
// The same for a path taken as written, with no case-blind search for it (a file of our own, such as the
// settings, that is always written under one name).
bool ReadWholeFileAsWritten(const std::string& path, std::vector<uint8_t>& bytes);

// A whole file's bytes for reading, mapped from the file rather than copied (read into memory where the
// file cannot be mapped). The bytes are those of the file when it was opened as long as nothing writes
// the file meanwhile; the game reads its data files this way only where it reads them once and at once.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file cannot be opened or read (as ReadWholeFile); std::bad_alloc when a file that
    // cannot be mapped does not fit in memory. With populate every page is mapped at once (no fault per page
    // when all is read); without, pages are mapped as they are read.
    bool Open(std::string_view name, bool populate = true);
    void Close();
    // Lets go of the pages read so far, which then count no more in the process's memory; the bytes stay
    // the same: a mapped file's pages are read again from the file as they are next touched (a file read
    // into memory keeps its copy).
    void ReleasePages();
    const uint8_t* Data() const { return m_mapped ? m_mapped : m_copy.data(); }
    size_t Size() const { return m_mapped ? m_mappedSize : m_copy.size(); }

private:
    uint8_t* m_mapped = nullptr;
    size_t m_mappedSize = 0;
    std::vector<uint8_t> m_copy;
};

// Writes a file through a temporary file ("<path>.tmp.<process id>") and a rename, so a failed write never
// loses the old content. On failure reason (when given) receives the system's text for the cause.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* reason = nullptr);
// Removes the temporary files of WriteFileAtomically in a folder (a path of this file system) that a
// process no longer running left behind, a save killed midway; returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// Wildcard match of one name against a pattern of '*' and '?', without regard to ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace platform
