// Definition kinds of the tests' own: a linking kind and a kind that keeps model-derived values in the
// derived-data cache, counting its model loads.
#pragma once

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"
#include "engine/defs/TypeInfo.h"
#include "platform/system/FileSystem.h"

#include <string>
#include <vector>

// Keys: name; link (a record of kind linkKind, default "Test Thing"); generate (kind text of a generated
// record linked to this one, category "Generated").
class TestThing : public TypeInfo {
public:
    TestThing() = default;
    TestThing(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
        if (ini.HasEntry("link")) {
            const char* target = "";
            const char* kind = "Test Thing";
            ini.GetString("link", target);
            if (ini.HasEntry("linkKind"))
                ini.GetString("linkKind", kind);
            AddLink(linked, target, kind);
        }
        if (ini.HasEntry("generate")) {
            const char* text = "";
            ini.GetString("generate", text);
            generated = new TestThing();
            generated->SetCategory("Generated");
            generated->SetIniPath(GetIniPath());
            database.AddAnonymous(generated, text);
            AddLink(generated, nullptr, nullptr);
        }
    }
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database) { return new TestThing(ini, database); }

    void Load() override {
        if (!loaded) {
            loaded = true;
            ++loads;
        }
        TypeInfo::Load();
    }
    void Unload() override {
        if (loaded) {
            loaded = false;
            ++unloads;
            ++s_unloadsTotal;
        }
        TypeInfo::Unload();
    }

    TestThing* linked = nullptr;
    TestThing* generated = nullptr;
    bool loaded = false;
    int loads = 0;
    int unloads = 0;
    static inline int s_unloadsTotal = 0;
};

// Keys: name, modelFile. Cached after the model's stamp: the model's size (integer), its first line
// (name), half its size (float). The "model" is the file's bytes, loaded only when a value must be
// computed.
class CachedThing : public TypeInfo {
public:
    CachedThing(IniFile& ini, TypeDatabase& database) : TypeInfo(ini) {
        ini.GetStringCopy("modelFile", modelFile);
        if (!database.StampFile(modelFile.c_str()))
            LoadModel();
        size = database.CacheInt([this] {
            LoadModel();
            return static_cast<int32_t>(model.size());
        });
        firstLine = database.CacheName([this] {
            LoadModel();
            return model.substr(0, model.find('\n'));
        });
        half = database.CacheFloat([this] {
            LoadModel();
            return static_cast<float>(model.size()) * 0.5f;
        });
        model.clear();
        modelLoaded = false;
    }
    static TypeInfo* Create(IniFile& ini, TypeDatabase& database) { return new CachedThing(ini, database); }

    void LoadModel() {
        if (modelLoaded)
            return;
        modelLoaded = true;
        ++s_modelLoads;
        std::vector<uint8_t> bytes;
        platform::ReadWholeFile(modelFile, bytes);
        model.assign(bytes.begin(), bytes.end());
    }

    std::string modelFile;
    std::string model;
    bool modelLoaded = false;
    int32_t size = 0;
    std::string firstLine;
    float half = 0;

    static inline int s_modelLoads = 0;
};
