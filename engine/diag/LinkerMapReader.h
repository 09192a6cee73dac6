// Reads the program's symbol map ("<program>.map", written beside the program at build time) and finds
// the function that holds an address. The map is a text file: the module name as its first word, a
// "Preferred load address is <hex>" line, a segment table after "Start Length Name Class" and a table of
// public symbols after "Address Publics by Value Rva+Base Lib:Object", each table ending at an empty line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads a map file character by character with one character of look-ahead, counting lines from 1.
class MapTokenizer {
public:
    enum Error { kNone = 0, kOpenFailed = 1, kReadError = 2, kParseError = 3 };

    explicit MapTokenizer(const char* path);
    ~MapTokenizer();
    MapTokenizer(const MapTokenizer&) = delete;
    MapTokenizer& operator=(const MapTokenizer&) = delete;

    // The next character without taking it; EOF at the end.
    int Peek();
    int Get();
    // Skips blanks and tabs (not line ends), then reads the next word into buffer. False at a line end or
    // the end of the file, with nothing taken but the blanks. Longer words are cut to size - 1.
    bool ReadWord(char* buffer, int size);
    // Skips blanks and tabs, then takes the line end; false (a parse error) when something else stands
    // there.
    bool ReadLineEnd();
    // Skips blanks, tabs and carriage returns; true, with the line end taken, when the line ends there (or
    // the file does), false with the next character left in place.
    bool AtEmptyLine();
    // Skips the rest of the line and its line end.
    void SkipLine();
    // Skips blanks, then reads a hexadecimal number that starts with a letter or digit and ends at the
    // first character that is not a hexadecimal digit. A missing or too large number is a parse error.
    uint64_t ReadHex();
    // Takes one expected character; a parse error when another stands there.
    bool Expect(int character);

    int GetError() const { return m_error; }
    int GetLine() const { return m_line; }
    void SetError(int error) {
        if (!m_error)
            m_error = error;
    }

private:
    FILE* m_file = nullptr;
    int m_error = kNone;
    int m_line = 1;
    bool m_haveLookAhead = false;
    int m_lookAhead = 0;
};

class LinkerMapReader {
public:
    struct Segment {
        uint64_t segment = 0;
        uint64_t offset = 0;
        uint64_t length = 0;
        std::string name;
    };
    struct Symbol {
        uint64_t segment = 0;
        uint64_t offset = 0;
        std::string name;
    };

    // Reads the whole file; GetError tells how that went.
    explicit LinkerMapReader(const char* path);

    // 0 success, 1 the file cannot be opened, 2 a read error, 3 a parse error.
    int GetError() const { return m_error; }
    int GetErrorLine() const { return m_errorLine; }

    // The index of the public symbol that holds the address, or -1 when no segment holds it or the
    // address lies below the segment's first symbol.
    int FindSymbol(uint64_t address) const;

    const std::string& GetModuleName() const { return m_moduleName; }
    uint64_t GetPreferredLoadAddress() const { return m_loadAddress; }
    const std::vector<Segment>& GetSegments() const { return m_segments; }
    const std::vector<Symbol>& GetSymbols() const { return m_symbols; }
    const char* GetSymbolName(int index) const { return m_symbols[static_cast<size_t>(index)].name.c_str(); }

    // The name as the map writes it, shortened: cut from the first "@@", leading digits and every '?' and
    // '$' dropped, '@' made '.', at most 255 characters.
    static std::string ShortenName(const char* decorated);

private:
    bool ReadHeaderWords(MapTokenizer& tokens, const char* const* words, int count);
    void ReadSegments(MapTokenizer& tokens);
    void ReadSymbols(MapTokenizer& tokens);
    uint64_t SegmentStart(uint64_t segment, uint64_t offset) const {
        return m_loadAddress + segment * 4096 + offset;
    }

    std::string m_moduleName;
    uint64_t m_loadAddress = 0;
    std::vector<Segment> m_segments;
    std::vector<Symbol> m_symbols;
    int m_error = 0;
    int m_errorLine = 0;
};
