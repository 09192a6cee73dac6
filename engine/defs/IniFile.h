// The ini reader: a whole file of [category] lines and key=value entries, parsed in place, read with typed
// getters. Every problem a getter meets is a data error (engine/defs/IniErrors.h) and the caller goes on with
// a zero value; entries of visited categories that nobody read are reported when the reader is destroyed.
//
// Syntax: lines end with CR LF, LF or CR; "//" comments to the end of the line, "/* */" block comments (they
// may span lines, and join the lines they cover); a line whose first '[', '=' or line end is '[' starts a
// category named by the text up to ']'; a line where '=' comes first is an entry of the current category,
// key and value trimmed of spaces. Tabs and other control bytes count as spaces. Names compare without
// regard to case. Repeated keys form lists: each getter call consumes the next unread entry of its name.
// A file that begins with a UTF-16 byte-order mark is not read: it is the data error "%s is UTF-16 text,
// save it as ANSI or UTF-8" and gives a reader without categories.
#pragma once

#include "engine/defs/IniErrors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct Vec3;
}

struct IniEntry {
    const char* key = nullptr;
    const char* value = nullptr;
    bool used = false;
};

struct IniCategory {
    const char* name = nullptr;
    std::vector<IniEntry> entries;
    bool visited = false;
    // Every entry before this index is used; lets reading in file order skip the read prefix.
    size_t firstUnused = 0;
};

struct FloatRange {
    float min = 0;
    float max = 0;
};

class IniFile {
public:
    // Reads and parses the file (names resolved as the file layer does). A file that cannot be opened is
    // fatal: "Can't open ini file '%s'". The last category of the file is current afterwards.
    explicit IniFile(const char* path);
    // Parses the given text as if it had been read from path (path is only quoted in error lines).
    IniFile(const char* path, std::string_view text);
    // Reports "entry %s=%s is not used by %s, see %s" for every unused entry of every visited category.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const char* GetPath() const { return m_path; }
    // True when the file began with a UTF-16 byte-order mark and was refused (already reported).
    bool IsUtf16() const { return m_utf16; }

    // Categories.
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    // Every category with its entries, in file order.
    const std::vector<IniCategory>& GetCategories() const { return m_categories; }
    // Makes the category of that index current; an index out of range reports "category not found, see %s"
    // and leaves no category current. Does not visit it.
    void SelectCategory(int index);
    // Name of the current category, null when none is current.
    const char* GetCategoryName() const;
    // Index of the current category, -1 when none is current.
    int GetCurrentCategoryIndex() const { return m_current; }
    void MarkCategoryVisited();
    // Makes the first unvisited category of that name current and visits it; walks same-named categories
    // in file order on repeated calls. None left: reports "could not find category %s, see file %s" and
    // leaves no category current. Returns whether one was found.
    bool FindCategory(const char* name);
    // nextOnly: whether the category right after the current one exists and has that name. Otherwise
    // whether an unvisited category of that name exists. Reports nothing.
    bool HasCategory(const char* name, bool nextOnly = false) const;

    // Entries of the current category (with none current: no entries, nothing reported).
    // The first unused entry of the name, or null; missing reports "entry "%s" not found, see %s : %s".
    // markUsed marks it used and makes it the last read entry.
    const char* FindEntry(const char* name, bool markUsed);
    // nextOnly: whether the entry right after the last read one exists and has that name (used or not).
    // Otherwise whether an unused entry of the name exists. Reports nothing.
    bool HasEntry(const char* name, bool nextOnly = false) const;
    // From the entry after the last read one: true at the first unused entry of the name, false at the first
    // entry keyed stopName or at the end.
    bool HasEntryBefore(const char* name, const char* stopName) const;
    // Whether the value of the first unused entry of the name holds a comma (missing: reported, false).
    bool IsListValue(const char* name);
    void ResetEntriesUsed();
    int CountEntries(const char* name) const;
    bool IsEntryUsed(const char* name) const;

    // Typed getters. Each consumes the first unused entry of the name and returns false when it was missing
    // or malformed (both reported). Outputs stay as they were when the key is missing, except those the
    // list getters clear first. A number must be wholly one of the getter's type (an optional sign, digits;
    // floats also a point and an exponent), within the type's range and finite; anything else is
    // malformed: reported, and the part reads 0. List values separate their parts with blanks and
    // punctuation; a list of numbers alone may hold nothing after its last number.
    bool GetInt(const char* name, int& out);
    bool GetFloat(const char* name, float& out);
    // A pointer into the reader's text, valid while the reader lives.
    bool GetString(const char* name, const char*& out);
    bool GetStringCopy(const char* name, std::string& out);
    // True exactly for "true" in any case; anything but true/false is reported.
    bool GetBool(const char* name, bool& out);
    // Three numbers in any punctuation: "1 2 3", "(1, 2, 3)".
    bool GetVector(const char* name, platform::Vec3& out);
    bool GetVector(const char* name, float out[3]);
    // Two numbers, both read as floats.
    bool GetPair(const char* name, float& first, float& second);
    bool GetRange(const char* name, FloatRange& out);
    bool GetMinMax(const char* name, float& min, float& max);
    // A number, then the rest of the value as text: "3, Bomb" gives 3 and "Bomb".
    bool GetIntString(const char* name, int& number, const char*& text);
    bool GetFloatString(const char* name, float& number, const char*& text);
    bool GetIntIntString(const char* name, int& first, int& second, const char*& text);

private:
    void Parse();
    IniCategory* Current();
    const IniCategory* Current() const;
    void MarkUsed(IniCategory& category, size_t index);

    std::vector<char> m_text;
    std::vector<IniCategory> m_categories;
    char m_path[260] = "";
    int m_current = -1;
    bool m_utf16 = false;
    // Index (in the category current at the time) of the entry most recently returned by a marking lookup;
    // -1 before the first. Kept across category changes; every use checks it against the entry count.
    int m_lastRead = -1;
};
