// make_map writes a program's symbol map "<program>.map" from the linked program: the module name, the
// preferred load address, one segment for the code section and the public table of every function,
// with names demangled, parameter lists removed and blanks turned into '_' so that each name is one word.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Section {
    uint64_t address = 0;
    uint64_t size = 0;
};

bool FindTextSection(const std::string& program, Section& text) {
    std::ifstream in(program, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr))
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    uint64_t tableEnd = header.e_shoff + static_cast<uint64_t>(header.e_shnum) * sizeof(Elf64_Shdr);
    if (header.e_shentsize != sizeof(Elf64_Shdr) || tableEnd > bytes.size() ||
        header.e_shstrndx >= header.e_shnum)
        return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    for (const Elf64_Shdr& s : sections) {
        if (names.sh_offset + s.sh_name + 6 > bytes.size())
            continue;
        if (std::strcmp(bytes.data() + names.sh_offset + s.sh_name, ".text") == 0) {
            text.address = s.sh_addr;
            text.size = s.sh_size;
            return true;
        }
    }
    return false;
}

// "ns::Type::Method(int, char const*) const" gives "ns::Type::Method".
std::string StripParameters(std::string name) {
    size_t close = name.rfind(')');
    if (close == std::string::npos)
        return name;
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (name[i] == ')')
            ++depth;
        else if (name[i] == '(' && --depth == 0) {
            // "operator()" keeps its own parentheses.
            if (i >= 8 && name.compare(i - 8, 8, "operator") == 0 && i + 1 < name.size() &&
                name[i + 1] == ')')
                return name;
            return name.substr(0, i);
        }
    }
    return name;
}

std::string OneWord(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '\t', '_');
    return name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_map <program> <map file>\n");
        return 2;
    }
    std::string program = argv[1];
    Section text;
    if (!FindTextSection(program, text)) {
        std::fprintf(stderr, "make_map: %s has no code section\n", program.c_str());
        return 1;
    }
    std::string command = "nm --defined-only --demangle --numeric-sort '" + program + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return 1;
    struct Public {
        uint64_t address;
        std::string name;
    };
    std::vector<Public> publics;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe)) {
        char* end = nullptr;
        uint64_t address = std::strtoull(line, &end, 16);
        if (end == line || end[0] != ' ' || !end[1] || end[2] != ' ')
            continue;
        char type = end[1];
        if (type != 'T' && type != 't' && type != 'W' && type != 'w')
            continue;
        std::string name = end + 3;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (address < text.address || address >= text.address + text.size || name.empty())
            continue;
        publics.push_back({address, OneWord(StripParameters(name))});
    }
    if (::pclose(pipe) != 0) {
        std::fprintf(stderr, "make_map: nm failed on %s\n", program.c_str());
        return 1;
    }
    // Segment 1 starts one page above the load address, so offsets are addresses less 0x1000.
    uint64_t segment = text.address >= 0x1000 ? 1 : 0;
    uint64_t base = segment * 0x1000;
    std::string module = program.substr(program.find_last_of('/') + 1);
    FILE* out = std::fopen(argv[2], "w");
    if (!out)
        return 1;
    std::fprintf(out, " %s\n\n Timestamp is 00000000\n\n Preferred load address is 0000000000000000\n\n",
                 module.c_str());
    std::fprintf(out, " Start         Length     Name                   Class\n");
    std::fprintf(out, " %04llx:%08llx %08llxH .text                   CODE\n\n",
                 static_cast<unsigned long long>(segment),
                 static_cast<unsigned long long>(text.address - base),
                 static_cast<unsigned long long>(text.size));
    std::fprintf(out, "  Address         Publics by Value              Rva+Base       Lib:Object\n");
    for (const Public& p : publics)
        std::fprintf(out, " %04llx:%08llx       %s %016llx f %s\n", static_cast<unsigned long long>(segment),
                     static_cast<unsigned long long>(p.address - base), p.name.c_str(),
                     static_cast<unsigned long long>(p.address), module.c_str());
    std::fprintf(out, "\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
