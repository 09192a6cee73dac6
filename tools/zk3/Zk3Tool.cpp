// zk3: writes model and animation files from text descriptions.
#include "tools/zk3/Zk3Writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const kUsage =
    "usage: zk3 [--version N] DESCRIPTION OUTPUT [DESCRIPTION OUTPUT ...]\n"
    "Writes each description as a zk3 file. A description is read line by line ('#' starts a comment):\n"
    "  version N                 format version 1 to 5 (default 5); --version overrides it\n"
    "  magic 0xDAFA0003          header magic as written (default 0xDAFA0000 | version)\n"
    "  nodes N                   node count in the header (default: the nodes described)\n"
    "  time START END            the animation's time range\n"
    "  material ID [ambient R G B] [diffuse R G B] [specular R G B] [emissive] [twosided]\n"
    "              [texture NAME] [nearest]\n"
    "  node NAME [parent NAME] [slot N] [type 0xHEX] [mesh MATERIAL]\n"
    "                            starts a node; the first is the root, later ones name their parent;\n"
    "                            a name in double quotes may hold spaces\n"
    "  key T PX PY PZ QX QY QZ QW S    a key, rotation as the file stores it\n"
    "  turn T PX PY PZ AX AY AZ DEGREES S   a key turned about an axis\n"
    "  value NAME N              a named value\n"
    "  vertex X Y Z NX NY NZ COLOUR U V;  face A B C [EXTRA]\n"
    "  box CX CY CZ SX SY SZ COLOUR;  triangle AX AY AZ BX BY BZ CX CY CZ COLOUR\n"
    "  cylinder X0 Y0 Z0 X1 Y1 Z1 R0 R1 SEGMENTS COLOUR\n";

} // namespace

int main(int argc, char** argv) {
    int version = 0;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--version") {
        version = std::atoi(argv[2]);
        first = 3;
    }
    if (argc - first < 2 || (argc - first) % 2 != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (int i = first; i < argc; i += 2) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "zk3: cannot read '%s'\n", argv[i]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        zk3::File file;
        std::string error;
        if (!zk3::ParseDescription(text.str(), file, error)) {
            std::fprintf(stderr, "zk3: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
        if (version > 0)
            file.version = version;
        if (!zk3::WriteFile(file, argv[i + 1])) {
            std::fprintf(stderr, "zk3: cannot write '%s'\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
