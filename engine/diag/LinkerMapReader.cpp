// The symbol-map reader.
#include "engine/diag/LinkerMapReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

MapTokenizer::MapTokenizer(const char* path) {
    m_file = std::fopen(path, "r");
    if (!m_file)
        m_error = kOpenFailed;
}

MapTokenizer::~MapTokenizer() {
    if (m_file)
        std::fclose(m_file);
}

int MapTokenizer::Peek() {
    if (!m_haveLookAhead) {
        m_lookAhead = m_file ? std::fgetc(m_file) : EOF;
        if (m_lookAhead == EOF && m_file && std::ferror(m_file))
            SetError(kReadError);
        m_haveLookAhead = true;
    }
    return m_lookAhead;
}

int MapTokenizer::Get() {
    int c = Peek();
    m_haveLookAhead = false;
    if (c == '\n')
        ++m_line;
    return c;
}

bool MapTokenizer::ReadWord(char* buffer, int size) {
    int n = 0;
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')
        Get();
    while (Peek() != EOF && !std::isspace(Peek())) {
        int c = Get();
        if (n < size - 1)
            buffer[n++] = static_cast<char>(c);
    }
    if (size > 0)
        buffer[n] = 0;
    return n > 0;
}

bool MapTokenizer::AtEmptyLine() {
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')
        Get();
    if (Peek() != '\n' && Peek() != EOF)
        return false;
    Get();
    return true;
}

bool MapTokenizer::ReadLineEnd() {
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')
        Get();
    if (Peek() == '\n') {
        Get();
        return true;
    }
    SetError(kParseError);
    return false;
}

void MapTokenizer::SkipLine() {
    int c;
    do {
        c = Get();
    } while (c != '\n' && c != EOF);
}

uint64_t MapTokenizer::ReadHex() {
    while (Peek() == ' ' || Peek() == '\t')
        Get();
    if (Peek() == EOF || !std::isalnum(Peek())) {
        SetError(kParseError);
        return 0;
    }
    uint64_t value = 0;
    while (std::isxdigit(Peek())) {
        int c = std::tolower(Get());
        uint64_t digit = static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value >> 60) {
            SetError(kParseError);
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

bool MapTokenizer::Expect(int character) {
    if (Peek() == character) {
        Get();
        return true;
    }
    SetError(kParseError);
    return false;
}

std::string LinkerMapReader::ShortenName(const char* decorated) {
    std::string name(decorated);
    size_t cut = name.find("@@");
    if (cut != std::string::npos)
        name.resize(cut);
    std::string result;
    bool leading = true;
    for (char c : name) {
        if (c == '?' || c == '$')
            continue;
        if (leading && std::isdigit(static_cast<unsigned char>(c)))
            continue;
        leading = false;
        result += c == '@' ? '.' : c;
    }
    if (result.size() > 255)
        result.resize(255);
    return result;
}

LinkerMapReader::LinkerMapReader(const char* path) {
    MapTokenizer tokens(path);
    if (tokens.GetError()) {
        m_error = tokens.GetError();
        return;
    }
    char word[256];
    if (tokens.ReadWord(word, sizeof word))
        m_moduleName = word;
    tokens.SkipLine();
    static const char* const kLoad[] = {"load", "address", "is"};
    static const char* const kSegments[] = {"Length", "Name", "Class"};
    static const char* const kPublics[] = {"Publics", "by", "Value", "Rva+Base", "Lib:Object"};
    while (!tokens.GetError() && tokens.Peek() != EOF) {
        if (!tokens.ReadWord(word, sizeof word)) {
            tokens.SkipLine();
            continue;
        }
        if (std::strcmp(word, "Preferred") == 0) {
            if (ReadHeaderWords(tokens, kLoad, 3))
                m_loadAddress = tokens.ReadHex();
            if (!tokens.GetError())
                tokens.SkipLine();
        } else if (std::strcmp(word, "Start") == 0) {
            if (ReadHeaderWords(tokens, kSegments, 3) && tokens.ReadLineEnd())
                ReadSegments(tokens);
        } else if (std::strcmp(word, "Address") == 0) {
            if (ReadHeaderWords(tokens, kPublics, 5) && tokens.ReadLineEnd())
                ReadSymbols(tokens);
        } else {
            tokens.SkipLine();
        }
    }
    if (tokens.GetError()) {
        m_error = tokens.GetError();
        m_errorLine = tokens.GetLine();
        return;
    }
    auto bySegmentThenOffset = [](const auto& a, const auto& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.offset < b.offset;
    };
    std::sort(m_segments.begin(), m_segments.end(), bySegmentThenOffset);
    std::sort(m_symbols.begin(), m_symbols.end(), bySegmentThenOffset);
}

bool LinkerMapReader::ReadHeaderWords(MapTokenizer& tokens, const char* const* words, int count) {
    char word[256];
    for (int i = 0; i < count; ++i) {
        if (!tokens.ReadWord(word, sizeof word) || std::strcmp(word, words[i]) != 0) {
            tokens.SetError(MapTokenizer::kParseError);
            return false;
        }
    }
    return true;
}

void LinkerMapReader::ReadSegments(MapTokenizer& tokens) {
    char word[256];
    while (!tokens.GetError() && !tokens.AtEmptyLine()) {
        Segment segment;
        segment.segment = tokens.ReadHex();
        if (!tokens.Expect(':'))
            return;
        segment.offset = tokens.ReadHex();
        segment.length = tokens.ReadHex();
        if (!tokens.Expect('H'))
            return;
        if (!tokens.ReadWord(word, sizeof word)) {
            tokens.SetError(MapTokenizer::kParseError);
            return;
        }
        segment.name = word;
        tokens.SkipLine();
        if (!tokens.GetError())
            m_segments.push_back(segment);
    }
}

void LinkerMapReader::ReadSymbols(MapTokenizer& tokens) {
    char word[1024];
    while (!tokens.GetError() && !tokens.AtEmptyLine()) {
        Symbol symbol;
        symbol.segment = tokens.ReadHex();
        if (!tokens.Expect(':'))
            return;
        symbol.offset = tokens.ReadHex();
        if (!tokens.ReadWord(word, sizeof word)) {
            tokens.SetError(MapTokenizer::kParseError);
            return;
        }
        symbol.name = ShortenName(word);
        tokens.SkipLine();
        if (!tokens.GetError())
            m_symbols.push_back(symbol);
    }
}

int LinkerMapReader::FindSymbol(uint64_t address) const {
    const Segment* holder = nullptr;
    for (const Segment& s : m_segments) {
        uint64_t start = SegmentStart(s.segment, s.offset);
        if (address >= start && address - start < s.length) {
            holder = &s;
            break;
        }
    }
    if (!holder)
        return -1;
    for (int i = static_cast<int>(m_symbols.size()) - 1; i >= 0; --i) {
        const Symbol& symbol = m_symbols[static_cast<size_t>(i)];
        if (symbol.segment == holder->segment && SegmentStart(symbol.segment, symbol.offset) <= address)
            return i;
    }
    return -1;
}
