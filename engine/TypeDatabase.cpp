// The type database: building, linking, sorting and numbering the definition records.
#include "engine/TypeDatabase.h"

#include "engine/IniFile.h"
#include "engine/Settings.h"
#include "engine/TypeInfo.h"
#include "platform/FileSystem.h"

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
        for (TypeInfo* record : m_records)
            record->Unload();
    for (TypeInfo* record : m_records)
        delete record;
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
            for (const TypeInfo* earlier : m_records)
                IniCheck(strcasecmp(earlier->GetName().c_str(), record->GetName().c_str()) != 0,
                         "duplicate type info %s, see %s : %s", earlier->GetName().c_str(), categoryName,
                         file.c_str());
            m_records.push_back(record);
        }
    }

    for (size_t i = 0; i < m_records.size(); ++i)
        m_records[i]->Link(*this);

    // Stable, so records of one name keep their creation order on every machine.
    std::stable_sort(m_records.begin(), m_records.end(), CompareNames);
    for (size_t i = 0; i < m_records.size(); ++i)
        m_records[i]->SetIndex(static_cast<int>(i));

    SaveCache();

    if (GetSettingInt("", "LoadEverythingAtStart", 0) != 0) {
        m_loadedAtStart = true;
        for (TypeInfo* record : m_records)
            record->Load();
    }
    return true;
}

TypeInfo* TypeDatabase::Find(const char* name, const char* category, bool report) {
    for (TypeInfo* record : m_records) {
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
    m_records.push_back(record);
    ++m_anonymousCounter;
}

bool TypeDatabase::CompareNames(const TypeInfo* a, const TypeInfo* b) {
    return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) < 0;
}

TypeInfo* TypeDatabase::GetRecord(int index) const {
    if (index < 0 || index >= GetRecordCount())
        return nullptr;
    return m_records[static_cast<size_t>(index)];
}
