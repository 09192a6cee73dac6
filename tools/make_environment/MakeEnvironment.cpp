// Writes the sample data set's level "Island.zk3", the sky models "Sky00.zk3" to "Sky09.zk3" and their
// textures into the game folder.
// Usage: make_environment <game folder>
#include "tools/make_environment/EnvironmentModels.h"
#include "tools/make_environment/EnvironmentTextures.h"
#include "tools/make_environment/SkyLook.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_environment <game folder>\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    if (!zk3::WriteFile(environment::MakeIsland(), folder + "/Island.zk3")) {
        std::fprintf(stderr, "make_environment: cannot write '%s/Island.zk3'\n", folder.c_str());
        return 1;
    }
    for (int preset = 0; preset < environment::kSkyPresetCount; ++preset) {
        char name[24]; // room for any int
        std::snprintf(name, sizeof name, "/Sky%02d.zk3", preset);
        if (!zk3::WriteFile(environment::MakeSky(preset), folder + name)) {
            std::fprintf(stderr, "make_environment: cannot write '%s%s'\n", folder.c_str(), name);
            return 1;
        }
    }
    return environment::WriteEnvironmentTextures(folder) ? 0 : 1;
}
