// Parsing a 5 MB file laid out like the definition files and reading every entry with the getters,
// against Debian's libinih parsing the same file and converting each value in its handler. Prints the
// time ratio of the two, measured in the same run.
#include "RatioReporter.h"
#include "engine/defs/IniFile.h"
#include "platform/math/MathTypes.h"
#include "tests/support/files/Files.h"
#include "tests/support/files/TempFolder.h"

#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The value form of a key, also its first letter so that the inih handler can tell it.
enum class Form : char { Int = 'i', Float = 'f', Vector = 'v', Pair = 'p', Text = 's', Bool = 'b' };

struct Key {
    std::string name;
    Form form;
};

struct Layout {
    std::string path;
    std::vector<std::vector<Key>> categories;
};

const char* const kKinds[] = {"Boat",   "Airplane",     "Gun",  "Bullet",
                              "Effect", "Sound Effect", "Tank", "Infantry"};

Layout& TheLayout() {
    static Layout layout;
    return layout;
}

void WriteFile(const std::string& path, size_t targetBytes) {
    Layout& layout = TheLayout();
    layout.path = path;
    std::mt19937 rng(7);
    std::string text;
    text.reserve(targetBytes + 4096);
    char line[256];
    int serial = 0;
    while (text.size() < targetBytes) {
        std::vector<Key> keys;
        std::snprintf(line, sizeof line, "// definition %d\r\n[%s]\r\n", serial, kKinds[serial % 8]);
        text += line;
        std::snprintf(line, sizeof line, "sName = Definition %d\r\n", serial);
        text += line;
        keys.push_back({"sName", Form::Text});
        int count = 20 + static_cast<int>(rng() % 41);
        for (int k = 1; k < count; ++k) {
            Form form = static_cast<Form>("ifvpsb"[rng() % 6]);
            // A few keys repeat, as lists do.
            int number = (rng() % 8 == 0 && k > 1) ? k - 1 : k;
            std::string name = std::string(1, static_cast<char>(form)) + "Key" + std::to_string(number);
            float a = static_cast<float>(rng() % 100000) / 100.0f;
            switch (form) {
            case Form::Int:
                std::snprintf(line, sizeof line, "%s = %d\r\n", name.c_str(),
                              static_cast<int>(rng() % 5000) - 100);
                break;
            case Form::Float:
                std::snprintf(line, sizeof line, "%s = %.3f\r\n", name.c_str(), a);
                break;
            case Form::Vector:
                std::snprintf(line, sizeof line, "%s = (%.2f, %.2f, %.2f)\r\n", name.c_str(), a, a * 0.5f,
                              -a);
                break;
            case Form::Pair:
                std::snprintf(line, sizeof line, "%s = %.1f, %.1f // min, max\r\n", name.c_str(), a, a * 2);
                break;
            case Form::Text:
                std::snprintf(line, sizeof line, "%s = Models\\Unit%u_%u.zk3\r\n", name.c_str(),
                              static_cast<unsigned>(rng() % 999), static_cast<unsigned>(rng() % 99));
                break;
            case Form::Bool:
                std::snprintf(line, sizeof line, "%s = %s\r\n", name.c_str(), rng() % 2 ? "true" : "false");
                break;
            }
            text += line;
            keys.push_back({name, form});
        }
        text += "\r\n";
        layout.categories.push_back(std::move(keys));
        ++serial;
    }
    WriteText(path, text);
}

void BM_IniFile(benchmark::State& state) {
    const Layout& layout = TheLayout();
    for (auto _ : state) {
        double sum = 0;
        IniFile ini(layout.path.c_str());
        for (size_t c = 0; c < layout.categories.size(); ++c) {
            ini.SelectCategory(static_cast<int>(c));
            ini.MarkCategoryVisited();
            for (const Key& key : layout.categories[c]) {
                const char* name = key.name.c_str();
                switch (key.form) {
                case Form::Int: {
                    int v = 0;
                    ini.GetInt(name, v);
                    sum += v;
                    break;
                }
                case Form::Float: {
                    float v = 0;
                    ini.GetFloat(name, v);
                    sum += v;
                    break;
                }
                case Form::Vector: {
                    platform::Vec3 v;
                    ini.GetVector(name, v);
                    sum += v.x + v.y + v.z;
                    break;
                }
                case Form::Pair: {
                    FloatRange r;
                    ini.GetRange(name, r);
                    sum += r.min + r.max;
                    break;
                }
                case Form::Text: {
                    const char* s = "";
                    ini.GetString(name, s);
                    sum += static_cast<unsigned char>(s[0]);
                    break;
                }
                case Form::Bool: {
                    bool b = false;
                    ini.GetBool(name, b);
                    sum += b;
                    break;
                }
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// What a user of inih keeps: each converted value, strings copied (inih's buffers are transient).
struct InihState {
    double sum = 0;
    std::vector<std::string> texts;
};

// Skips to the next number and converts it, as a caller of inih would split a list value.
float NextFloat(const char*& p) {
    while (*p && !((*p >= '0' && *p <= '9') || *p == '-' || *p == '.'))
        ++p;
    char* end = nullptr;
    float v = std::strtof(p, &end);
    p = end && end != p ? end : p + (*p ? 1 : 0);
    return v;
}

int InihHandler(void* user, const char*, const char* name, const char* value) {
    auto* st = static_cast<InihState*>(user);
    switch (static_cast<Form>(name[0])) {
    case Form::Int:
        st->sum += std::atoi(value);
        break;
    case Form::Float:
        st->sum += static_cast<float>(std::atof(value));
        break;
    case Form::Vector: {
        const char* p = value;
        float x = NextFloat(p);
        float y = NextFloat(p);
        float z = NextFloat(p);
        st->sum += x + y + z;
        break;
    }
    case Form::Pair: {
        const char* p = value;
        float a = NextFloat(p);
        float b = NextFloat(p);
        st->sum += a + b;
        break;
    }
    case Form::Text:
        st->texts.emplace_back(value);
        st->sum += static_cast<unsigned char>(value[0]);
        break;
    case Form::Bool:
        st->sum += value[0] == 't';
        break;
    }
    return 1;
}

void BM_Inih(benchmark::State& state) {
    const Layout& layout = TheLayout();
    for (auto _ : state) {
        InihState st;
        st.texts.reserve(200000);
        if (ini_parse(layout.path.c_str(), InihHandler, &st) < 0)
            state.SkipWithError("inih could not open the file");
        benchmark::DoNotOptimize(st.sum);
    }
}

BENCHMARK(BM_IniFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inih)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TempFolder folder;
    std::string path = folder / "Definitions.ini";
    WriteFile(path, 5 * 1024 * 1024);
    std::printf("ini file: %zu bytes, %zu categories\n",
                static_cast<size_t>(std::filesystem::file_size(path)), TheLayout().categories.size());
    // Below 1 means IniFile is faster.
    int result = RunWithRatios(argc, argv, {{"BM_IniFile", "BM_Inih"}});
    if (IniErrorsLogged())
        std::printf("unexpected: the reads reported data errors\n");
    return result;
}
