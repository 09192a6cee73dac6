// The type database: building, linking, sorting and numbering the definition records.
#include "engine/defs/TypeDatabase.h"

#include "engine/core/SettingsTable.h"
#include "engine/defs/IniFile.h"
#include "engine/defs/TypeInfo.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
const char* const kCacheFileName = "ExtraData.dat";
} // namespace

TypeDatabase::TypeDatabase() = default;

TypeDatabase::~TypeDatabase() {
    if (m_loadedAtStart)
        for (int i = 0; i < m_records.Count(); ++i)
            m_records[i]->Unload();
}

void TypeDatabase::RegisterKind(const char* keyword, KindFactory factory) {
    m_kinds.push_back({keyword, factory});
}

bool TypeDatabase::LoadAll() {
    OpenCache(kCacheFileName);

    std::vector<std::string> files;
    for (std::string& name : platform::FindFiles("*.ini")) {
        if (name == kIniErrorFileName)
            continue;
        StampFile(name.c_str());
        files.push_back(std::move(name));
    }

    for (const std::string& file : files) {
        IniFile ini(file.c_str());
        for (int c = 0; c < ini.GetCategoryCount(); ++c) {
            ini.SelectCategory(c);
            const char* categoryName = ini.GetCategoryName();
            const Kind* kind = nullptr;
            for (const Kind& k : m_kinds)
                if (strcasecmp(categoryName, k.keyword) == 0) {
                    kind = &k;
                    break;
                }
            if (!kind)
                continue;
            ini.MarkCategoryVisited();
            TypeInfo* record = kind->factory(ini, *this);
            if (!record)
                continue;
            record->SetCategory(kind->keyword);
            for (int i = 0; i < m_records.Count(); ++i)
                IniCheck(strcasecmp(m_records[i]->GetName().c_str(), record->GetName().c_str()) != 0,
                         "duplicate type info %s, see %s : %s", m_records[i]->GetName().c_str(), categoryName,
                         file.c_str());
            m_records.Add(record);
        }
    }

    for (int i = 0; i < m_records.Count(); ++i)
        m_records[i]->Link(*this);

    // Stable, so records of one name keep their creation order on every machine.
    std::stable_sort(m_records.Data(), m_records.Data() + m_records.Count(), CompareNames);
    for (int i = 0; i < m_records.Count(); ++i)
        m_records[i]->SetIndex(i);

    SaveCache();

    if (g_loadEverythingAtStart) {
        m_loadedAtStart = true;
        for (int i = 0; i < m_records.Count(); ++i)
            m_records[i]->Load();
    }
    return true;
}

TypeInfo* TypeDatabase::Find(const char* name, const char* category, bool report) {
    for (int i = 0; i < m_records.Count(); ++i) {
        TypeInfo* record = m_records[i];
        if (strcasecmp(record->GetName().c_str(), name) != 0)
            continue;
        if (IsCategory(record, category))
            return record;
        if (report)
            IniCheck(false, "%s was linked as type %s, but is type %s", name, category,
                     record->GetCategory() ? record->GetCategory() : "");
        return nullptr;
    }
    return nullptr;
}

bool TypeDatabase::IsCategory(const TypeInfo* record, const char* name) {
    return record && record->GetCategory() && strcasecmp(record->GetCategory(), name) == 0;
}

void TypeDatabase::AddAnonymous(TypeInfo* record, const char* kindText) {
    char name[128];
    std::snprintf(name, sizeof name, "%s %d", kindText, m_anonymousCounter);
    record->SetName(name);
    m_records.Add(record);
    ++m_anonymousCounter;
}

bool TypeDatabase::CompareNames(const TypeInfo* a, const TypeInfo* b) {
    return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) < 0;
}
