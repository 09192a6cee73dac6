// Random mutations of a valid definition file and of a valid ExtraData.dat, read through the ini reader and
// the type database; built with the address sanitizer, which stops the program at any bad access.
// Usage: defs_fuzz [iterations]
#include "engine/core/FatalError.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/defs/TypeInfo.h"
#include "platform/math/MathTypes.h"
#include "platform/system/FileSystem.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/WorkFolder.h"
#include "tests/support/writers/ByteMutator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kDefinitions = "// Boats of the first campaign\r\n"
                                 "[Fuzz Thing]\r\n"
                                 "name = Frigate /* old name: Sloop */\r\n"
                                 "modelFile = frigate.zk3\r\n"
                                 "speed = 12.5\r\n"
                                 "health = 400\r\n"
                                 "offset = (1, 2.5, -3)\r\n"
                                 "range = 100, 2000\r\n"
                                 "gun = 2, Deck Gun\r\n"
                                 "gun = 3, Deck Gun\r\n"
                                 "ammo = 1 2 Shell\r\n"
                                 "goodGuy = TRUE\r\n"
                                 "link = Sloop\r\n"
                                 "\r\n"
                                 "[Fuzz Thing]\r\n"
                                 "name=Sloop\r\n"
                                 "modelFile=sloop.zk3\r\n"
                                 "link=Frigate\n"
                                 "generate=Custum Path\n"
                                 "[Notes]\r\n"
                                 "text = anything /* spanning\r\n"
                                 "lines */ here\r\n";

[[noreturn]] void Abort(const char* message) {
    std::fprintf(stderr, "defs_fuzz: unexpected fatal error: %s", message);
    std::abort();
}

// Reads every entry with every getter, and walks the categories by name and by index.
void ReadEverything(IniFile& ini) {
    std::vector<std::string> names;
    for (const IniCategory& category : ini.GetCategories())
        names.push_back(category.name);
    for (int c = -1; c <= ini.GetCategoryCount(); ++c) {
        ini.SelectCategory(c);
        ini.MarkCategoryVisited();
        std::vector<std::string> keys;
        if (c >= 0 && c < ini.GetCategoryCount())
            for (const IniEntry& entry : ini.GetCategories()[static_cast<size_t>(c)].entries)
                keys.push_back(entry.key);
        keys.push_back("missing");
        for (int pass = 0; pass < 11; ++pass) {
            ini.ResetEntriesUsed();
            for (const std::string& key : keys) {
                const char* k = key.c_str();
                int i = 0, j = 0;
                float f = 0, g = 0;
                bool b = false;
                const char* s = nullptr;
                std::string copy;
                platform::Vec3 v;
                FloatRange r;
                ini.HasEntry(k, true);
                ini.HasEntryBefore(k, "name");
                ini.CountEntries(k);
                ini.IsEntryUsed(k);
                switch (pass) {
                case 0:
                    ini.GetInt(k, i);
                    break;
                case 1:
                    ini.GetFloat(k, f);
                    break;
                case 2:
                    ini.GetString(k, s);
                    break;
                case 3:
                    ini.GetStringCopy(k, copy);
                    break;
                case 4:
                    ini.GetBool(k, b);
                    break;
                case 5:
                    ini.GetVector(k, v);
                    break;
                case 6:
                    ini.GetRange(k, r);
                    break;
                case 7:
                    ini.GetMinMax(k, f, g);
                    break;
                case 8:
                    ini.GetIntString(k, i, s);
                    break;
                case 9:
                    ini.GetFloatString(k, f, s);
                    break;
                default:
                    ini.GetIntIntString(k, i, j, s);
                    break;
                }
                if (s)
                    (void)std::strlen(s);
                ini.IsListValue(k);
            }
        }
    }
    for (const std::string& name : names) {
        ini.HasCategory(name.c_str(), true);
        ini.HasCategory(name.c_str());
        ini.FindCategory(name.c_str());
        (void)ini.GetCategoryName();
    }
}

// A kind that links, generates a record and keeps model-derived values in the cache.
class FuzzThing : public TypeInfo {
public:
    FuzzThing() = default;
    FuzzThing(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
        std::string modelFile;
        if (ini.HasEntry("modelFile"))
            ini.GetStringCopy("modelFile", modelFile);
        if (ini.HasEntry("link")) {
            const char* target = "";
            ini.GetString("link", target);
            AddLink(linked, target, "Fuzz Thing");
        }
        if (ini.HasEntry("generate")) {
            const char* text = "";
            ini.GetString("generate", text);
            generated = new FuzzThing();
            generated->SetCategory("Path");
            database.AddAnonymous(generated, text);
            AddLink(generated, nullptr, nullptr);
        }
        std::vector<uint8_t> model;
        bool loaded = false;
        auto load = [&] {
            if (!loaded)
                platform::ReadWholeFile(modelFile, model);
            loaded = true;
        };
        if (!database.StampFile(modelFile.c_str()))
            load();
        int32_t count = database.CacheInt([&] {
            load();
            return static_cast<int32_t>(model.size() % 7);
        });
        for (int32_t i = 0; i < count && i < 7; ++i) {
            names.push_back(database.CacheName([&] {
                load();
                return "node" + std::to_string(i);
            }));
            database.CacheFloat([&] {
                load();
                return static_cast<float>(i) * 0.25f;
            });
        }
    }
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database) { return new FuzzThing(ini, database); }

    FuzzThing* linked = nullptr;
    FuzzThing* generated = nullptr;
    std::vector<std::string> names;
};

void LoadDatabase() {
    TypeDatabase database;
    database.RegisterKind("Fuzz Thing", FuzzThing::Create);
    database.LoadAll();
    for (int i = 0; i < database.GetRecordCount(); ++i) {
        database.GetRecord(i)->Load();
        database.GetRecord(i)->Unload();
    }
}

} // namespace

int main(int argc, char** argv) {
    int iterations = argc > 1 ? std::atoi(argv[1]) : 3000;
    WorkFolder folder(WorkFolder::Settings::Kept);
    SetFatalHook(Abort);
    std::mt19937 rng(20261216);

    for (int n = 0; n < iterations; ++n) {
        OpenIniErrorLog();
        std::string text = fuzzing::MutateText(kDefinitions, rng);
        {
            IniFile ini("fuzz.ini", text);
            ReadEverything(ini);
        }
        if (n % 10 == 0) {
            WriteText("file.ini", text);
            IniFile ini("file.ini");
            ReadEverything(ini);
        }
    }

    std::filesystem::remove("file.ini");
    WriteText("defs.ini", kDefinitions);
    WriteText("frigate.zk3", "frigate model");
    WriteText("sloop.zk3", "sloop");
    OpenIniErrorLog();
    LoadDatabase();
    const std::string cache = ReadText("ExtraData.dat");
    if (cache.size() < 60) {
        std::fprintf(stderr, "defs_fuzz: the cache was not written (%zu bytes)\n", cache.size());
        return 1;
    }
    for (int n = 0; n < iterations; ++n) {
        OpenIniErrorLog();
        WriteText("ExtraData.dat", fuzzing::MutateText(cache, rng));
        // Every fourth run also reads damaged definitions (stamps, links and generated records change).
        WriteText("defs.ini",
                  n % 4 == 3 ? fuzzing::MutateText(kDefinitions, rng) : std::string(kDefinitions));
        LoadDatabase();
        // A run over a damaged stream rewrites it whole; an unchanged second run keeps it.
        std::string after = ReadText("ExtraData.dat");
        LoadDatabase();
        if (ReadText("ExtraData.dat") != after) {
            std::fprintf(stderr, "defs_fuzz: iteration %d: the cache changed on an unchanged run\n", n);
            return 1;
        }
    }

    CloseIniErrorLog();
    std::printf("defs_fuzz: %d ini and %d cache mutations read without a fault\n", iterations, iterations);
    return 0;
}
