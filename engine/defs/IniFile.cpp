// The ini reader: parsing in place, lookups and the typed getters.
#include "engine/defs/IniFile.h"

#include "engine/core/FatalError.h"
#include "platform/math/MathTypes.h"
#include "platform/system/FileSystem.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

bool SameName(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether text is wholly an integer: an optional sign and digits.
bool IsIntegerText(std::string_view text) {
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

// Whether text is wholly a decimal number: an optional sign, digits with an optional point (at least one
// digit on either side), an optional exponent. No "inf", "nan" or hexadecimal forms.
bool IsDecimalText(std::string_view text) {
    size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (i == text.size())
            return false;
        for (; i < text.size(); ++i)
            if (!IsDigit(text[i]))
                return false;
    }
    return i == text.size();
}

// The conversions of the getters: true when text is wholly a number of the type and within its range
// (floats also finite); otherwise out is 0.
bool ParseInt(std::string_view text, int& out) {
    out = 0;
    if (!IsIntegerText(text))
        return false;
    if (text[0] == '+')
        text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    out = 0;
    if (!IsDecimalText(text))
        return false;
    if (text[0] == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(value);
    return true;
}

// Between the parts of a list value stand blanks and punctuation: "1 2 3", "(1, 2, 3)", "[1, 2]". A number
// part runs to the next of them; letters belong to the part they touch, so "24O" is one malformed part.
bool IsPartSeparator(char c) {
    return c == ' ' || (std::ispunct(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+');
}

// Part scanning of the list getters: each call takes the next part of a value, strictly within it.
class ValueScanner {
public:
    explicit ValueScanner(const char* value) : m_at(value) {}

    // Skips blanks and punctuation, then takes the part up to the next of them; false when the value
    // ends first.
    bool NextNumber(std::string_view& part) {
        while (*m_at && IsPartSeparator(*m_at))
            ++m_at;
        if (!*m_at)
            return false;
        const char* start = m_at;
        while (*m_at && !IsPartSeparator(*m_at))
            ++m_at;
        part = std::string_view(start, static_cast<size_t>(m_at - start));
        return true;
    }
    bool NextInt(int& out) {
        std::string_view part;
        return NextNumber(part) && ParseInt(part, out);
    }
    bool NextFloat(float& out) {
        std::string_view part;
        return NextNumber(part) && ParseFloat(part, out);
    }
    // After the last number of a value of numbers alone only blanks and punctuation may follow.
    bool AtEnd() {
        while (*m_at && IsPartSeparator(*m_at))
            ++m_at;
        return !*m_at;
    }
    // Skips spaces and commas; the rest of the value is the text part. False when nothing is left.
    bool Rest(const char*& out) {
        while (*m_at == ' ' || *m_at == ',')
            ++m_at;
        if (!*m_at)
            return false;
        out = m_at;
        return true;
    }

private:
    const char* m_at;
};

// Scans an entry's value with read; a value that does not fit is reported as "name = value, expected
// [expected], see path".
template <typename Read>
bool ScanValue(const char* name, const char* value, const char* path, const char* expected, Read read) {
    ValueScanner scan(value);
    bool ok = read(scan);
    IniCheck(ok, "%s = %s, expected [%s], see %s", name, value, expected, path);
    return ok;
}

} // namespace

IniFile::IniFile(const char* path) {
    std::snprintf(m_path, sizeof m_path, "%s", path);
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        FatalError("Can't open ini file '%s'", path);
    // Read in one go when the size is known, then on to the end in case the file grew meanwhile.
    int64_t expected = platform::GetFileSize(path);
    m_text.resize(expected > 0 ? static_cast<size_t>(expected) : 0);
    size_t have = std::fread(m_text.data(), 1, m_text.size(), file);
    m_text.resize(have);
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        m_text.insert(m_text.end(), buffer, buffer + got);
    std::fclose(file);
    m_text.push_back(0);
    Parse();
}

IniFile::IniFile(const char* path, std::string_view text) {
    std::snprintf(m_path, sizeof m_path, "%s", path);
    m_text.assign(text.begin(), text.end());
    m_text.push_back(0);
    Parse();
}

IniFile::~IniFile() {
    for (const IniCategory& category : m_categories) {
        if (!category.visited)
            continue;
        for (const IniEntry& entry : category.entries)
            IniCheck(entry.used, "entry %s=%s is not used by %s, see %s", entry.key, entry.value,
                     category.name, m_path);
    }
}

void IniFile::Parse() {
    char* const text = m_text.data();
    const size_t size = m_text.size() - 1;
    char* const end = text + size;

    // Text saved as UTF-16 would parse as one long line of spaced-out letters; it is refused with a text that
    // tells the user what to do instead.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        m_utf16 = true;
        IniCheck(false, "%s is UTF-16 text, save it as ANSI or UTF-8", m_path);
        m_current = -1;
        return;
    }

    // Control bytes (all but CR and LF), and every byte of 128 and above, count as spaces.
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool blank = (c < 32 || c > 126) && c != '\r' && c != '\n';
        text[i] = blank ? ' ' : static_cast<char>(c);
    }

    // Comments become spaces. The opening "/*" leaves its '*' to the next position, so "/*/" opens and
    // closes a comment; "*/" always blanks itself. Outside a block comment only '/' and '*' matter.
    bool inBlock = false;
    for (size_t i = 0; i < size; ++i) {
        if (!inBlock) {
            while (i < size && text[i] != '/' && text[i] != '*')
                ++i;
            if (i >= size)
                break;
        }
        if (i + 1 < size) {
            if (text[i] == '/' && text[i + 1] == '*') {
                inBlock = true;
                text[i] = ' ';
                continue;
            }
            if (text[i] == '*' && text[i + 1] == '/') {
                inBlock = false;
                text[i] = ' ';
                text[i + 1] = ' ';
            } else if (inBlock) {
                text[i] = ' ';
            }
        } else if (inBlock) {
            text[i] = ' ';
        }
        if (!inBlock && i + 1 < size && text[i] == '/' && text[i + 1] == '/') {
            size_t j = i;
            while (j < size && text[j] != '\r' && text[j] != '\n')
                text[j++] = ' ';
            i = j - 1;
        }
    }

    // Which bytes end the search for a line's kind, and which end a name or a value.
    static const auto kLineKind = [] {
        std::array<bool, 256> table{};
        table['['] = table['='] = table['\r'] = table['\n'] = true;
        return table;
    }();
    auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    auto trimEnd = [](char* from, char* to) {
        while (to > from && to[-1] == ' ')
            *--to = 0;
    };
    auto skipSpaces = [](char* p) {
        while (*p == ' ')
            ++p;
        return p;
    };
    // The start of the line after the one that holds stop: past the first line end at or after stop (a CR
    // LF pair, a lone LF or a lone CR). Null when there is no next line. Called before the item's end is
    // overwritten with its zero byte.
    auto nextLine = [end, &isLineEnd](char* stop) -> char* {
        char* p = stop;
        while (p < end && !isLineEnd(*p))
            ++p;
        if (p >= end)
            return nullptr;
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            return p + 2;
        return p + 1;
    };

    int current = -1;
    char* line = text;
    while (line && line < end) {
        // The final zero is no kind byte, but every other zero was blanked, so it stops the search.
        char* p = line;
        while (*p && !kLineKind[static_cast<unsigned char>(*p)])
            ++p;
        if (p >= end)
            break;
        if (*p == '[') {
            char* name = p + 1;
            char* q = name;
            while (q < end && *q != ']' && !isLineEnd(*q))
                ++q;
            IniCategory category;
            category.name = name;
            m_categories.push_back(std::move(category));
            current = static_cast<int>(m_categories.size()) - 1;
            if (q >= end)
                break;
            line = nextLine(q);
            *q = 0;
        } else if (*p == '=') {
            if (current < 0) {
                line = nextLine(p);
                continue;
            }
            *p = 0;
            trimEnd(line, p);
            char* value = p + 1;
            char* q = value;
            while (q < end && !isLineEnd(*q))
                ++q;
            bool atEnd = q >= end;
            char* next = atEnd ? nullptr : nextLine(q);
            if (!atEnd)
                *q = 0;
            trimEnd(value, q);
            IniEntry entry;
            entry.key = skipSpaces(line);
            entry.value = skipSpaces(value);
            m_categories[current].entries.push_back(entry);
            if (atEnd)
                break;
            line = next;
        } else {
            line = nextLine(p);
        }
    }
    m_current = current;
}

IniCategory* IniFile::Current() {
    if (m_current < 0 || m_current >= GetCategoryCount())
        return nullptr;
    return &m_categories[m_current];
}

const IniCategory* IniFile::Current() const {
    if (m_current < 0 || m_current >= GetCategoryCount())
        return nullptr;
    return &m_categories[m_current];
}

void IniFile::SelectCategory(int index) {
    if (index < 0 || index >= GetCategoryCount()) {
        IniCheck(false, "category not found, see %s", m_path);
        m_current = -1;
        return;
    }
    m_current = index;
}

const char* IniFile::GetCategoryName() const {
    const IniCategory* category = Current();
    return category ? category->name : nullptr;
}

void IniFile::MarkCategoryVisited() {
    if (IniCategory* category = Current())
        category->visited = true;
}

bool IniFile::FindCategory(const char* name) {
    for (size_t i = 0; i < m_categories.size(); ++i) {
        IniCategory& category = m_categories[i];
        if (!category.visited && SameName(category.name, name)) {
            m_current = static_cast<int>(i);
            category.visited = true;
            return true;
        }
    }
    IniCheck(false, "could not find category %s, see file %s", name, m_path);
    m_current = -1;
    return false;
}

bool IniFile::HasCategory(const char* name, bool nextOnly) const {
    if (nextOnly) {
        if (!Current())
            return false;
        int next = m_current + 1;
        return next < GetCategoryCount() && SameName(m_categories[next].name, name);
    }
    for (const IniCategory& category : m_categories)
        if (!category.visited && SameName(category.name, name))
            return true;
    return false;
}

void IniFile::MarkUsed(IniCategory& category, size_t index) {
    category.entries[index].used = true;
    while (category.firstUnused < category.entries.size() && category.entries[category.firstUnused].used)
        ++category.firstUnused;
}

const char* IniFile::FindEntry(const char* name, bool markUsed) {
    IniCategory* category = Current();
    if (!category)
        return nullptr;
    for (size_t i = category->firstUnused; i < category->entries.size(); ++i) {
        IniEntry& entry = category->entries[i];
        if (entry.used || !SameName(entry.key, name))
            continue;
        if (markUsed) {
            MarkUsed(*category, i);
            m_lastRead = static_cast<int>(i);
        }
        return entry.value;
    }
    IniCheck(false, "entry \"%s\" not found, see %s : %s", name, category->name, m_path);
    return nullptr;
}

bool IniFile::HasEntry(const char* name, bool nextOnly) const {
    const IniCategory* category = Current();
    if (!category)
        return false;
    if (nextOnly) {
        size_t next = static_cast<size_t>(m_lastRead + 1);
        return next < category->entries.size() && SameName(category->entries[next].key, name);
    }
    for (size_t i = category->firstUnused; i < category->entries.size(); ++i) {
        const IniEntry& entry = category->entries[i];
        if (!entry.used && SameName(entry.key, name))
            return true;
    }
    return false;
}

bool IniFile::HasEntryBefore(const char* name, const char* stopName) const {
    const IniCategory* category = Current();
    if (!category)
        return false;
    for (size_t i = static_cast<size_t>(m_lastRead + 1); i < category->entries.size(); ++i) {
        const IniEntry& entry = category->entries[i];
        if (!entry.used && SameName(entry.key, name))
            return true;
        if (SameName(entry.key, stopName))
            return false;
    }
    return false;
}

bool IniFile::IsListValue(const char* name) {
    const char* value = FindEntry(name, false);
    return value && std::strchr(value, ',') != nullptr;
}

void IniFile::ResetEntriesUsed() {
    IniCategory* category = Current();
    if (!category)
        return;
    for (IniEntry& entry : category->entries)
        entry.used = false;
    category->firstUnused = 0;
}

int IniFile::CountEntries(const char* name) const {
    const IniCategory* category = Current();
    if (!category)
        return 0;
    int count = 0;
    for (const IniEntry& entry : category->entries)
        if (SameName(entry.key, name))
            ++count;
    return count;
}

bool IniFile::IsEntryUsed(const char* name) const {
    const IniCategory* category = Current();
    if (!category)
        return false;
    for (const IniEntry& entry : category->entries)
        if (entry.used && SameName(entry.key, name))
            return true;
    return false;
}

bool IniFile::GetInt(const char* name, int& out) {
    const char* value = FindEntry(name, true);
    if (!value)
        return false;
    bool ok = ParseInt(value, out);
    IniCheck(ok, "%s = %s, integer expected, see %s", name, value, m_path);
    return ok;
}

bool IniFile::GetFloat(const char* name, float& out) {
    const char* value = FindEntry(name, true);
    if (!value)
        return false;
    bool ok = ParseFloat(value, out);
    IniCheck(ok, "%s = %s, float expected, see %s", name, value, m_path);
    return ok;
}

bool IniFile::GetString(const char* name, const char*& out) {
    const char* value = FindEntry(name, true);
    if (!value)
        return false;
    out = value;
    return true;
}

bool IniFile::GetStringCopy(const char* name, std::string& out) {
    const char* value = FindEntry(name, true);
    if (!value)
        return false;
    out = value;
    return true;
}

bool IniFile::GetBool(const char* name, bool& out) {
    const char* value = FindEntry(name, true);
    if (!value)
        return false;
    out = SameName(value, "true");
    bool ok = out || SameName(value, "false");
    IniCheck(ok, "%s = %s, expected true/false, see %s", name, value, m_path);
    return ok;
}

bool IniFile::GetVector(const char* name, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    const char* value = FindEntry(name, true);
    if (!value)
        return false;
    ValueScanner scan(value);
    bool ok = scan.NextFloat(out[0]) && scan.NextFloat(out[1]) && scan.NextFloat(out[2]) && scan.AtEnd();
    IniCheck(ok, "failed to get Vector element, see entry %s, in file %s", name, m_path);
    return ok;
}

bool IniFile::GetVector(const char* name, platform::Vec3& out) {
    float v[3];
    bool ok = GetVector(name, v);
    out = platform::Vec3(v[0], v[1], v[2]);
    return ok;
}

bool IniFile::GetPair(const char* name, float& first, float& second) {
    first = second = 0;
    const char* value = FindEntry(name, true);
    return value && ScanValue(name, value, m_path, "integer, integer", [&](ValueScanner& scan) {
               return scan.NextFloat(first) && scan.NextFloat(second) && scan.AtEnd();
           });
}

bool IniFile::GetRange(const char* name, FloatRange& out) {
    return GetPair(name, out.min, out.max);
}

bool IniFile::GetMinMax(const char* name, float& min, float& max) {
    return GetPair(name, min, max);
}

bool IniFile::GetIntString(const char* name, int& number, const char*& text) {
    number = 0;
    text = nullptr;
    const char* value = FindEntry(name, true);
    return value && ScanValue(name, value, m_path, "integer, string",
                              [&](ValueScanner& scan) { return scan.NextInt(number) && scan.Rest(text); });
}

bool IniFile::GetFloatString(const char* name, float& number, const char*& text) {
    number = 0;
    text = nullptr;
    const char* value = FindEntry(name, true);
    return value && ScanValue(name, value, m_path, "float, string",
                              [&](ValueScanner& scan) { return scan.NextFloat(number) && scan.Rest(text); });
}

bool IniFile::GetIntIntString(const char* name, int& first, int& second, const char*& text) {
    first = second = 0;
    text = nullptr;
    const char* value = FindEntry(name, true);
    return value && ScanValue(name, value, m_path, "integer, integer, string", [&](ValueScanner& scan) {
               return scan.NextInt(first) && scan.NextInt(second) && scan.Rest(text);
           });
}
