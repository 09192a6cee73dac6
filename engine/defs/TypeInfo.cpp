// Definition records: names, links and the pass-through of Load and Unload along the links.
#include "engine/defs/TypeInfo.h"

#include "engine/defs/IniFile.h"
#include "engine/defs/TypeDatabase.h"

#include <cstdio>

namespace {
// Link names and kinds are kept to 127 characters.
std::string Bounded(const char* text) {
    std::string s = text;
    if (s.size() > 127)
        s.resize(127);
    return s;
}
} // namespace

TypeInfo::TypeInfo(IniFile& ini) {
    if (!ini.IsEntryUsed("name"))
        ini.GetStringCopy("name", m_name);
    SetIniPath(ini.GetPath());
}

TypeInfo::TypeInfo() = default;

TypeInfo::~TypeInfo() = default;

void TypeInfo::SetIniPath(const char* path) {
    std::snprintf(m_iniPath, sizeof m_iniPath, "%s", path ? path : "");
}

void TypeInfo::Load() {
    if (m_loading)
        return;
    m_loading = true;
    for (const TypeLink& link : m_links)
        if (link.resolved)
            link.resolved->Load();
    m_loading = false;
}

void TypeInfo::Unload() {
    if (m_unloading)
        return;
    m_unloading = true;
    for (const TypeLink& link : m_links)
        if (link.resolved)
            link.resolved->Unload();
    m_unloading = false;
}

void TypeInfo::AddLinkTo(std::function<bool(TypeInfo*)> assign, TypeInfo* current, const char* name,
                         const char* category) {
    TypeLink link;
    link.assign = std::move(assign);
    if (name && category) {
        link.name = Bounded(name);
        link.category = Bounded(category);
        link.pending = true;
        link.assign(nullptr);
    } else {
        link.resolved = current;
    }
    m_links.push_back(std::move(link));
}

void TypeInfo::Link(TypeDatabase& database) {
    for (TypeLink& link : m_links) {
        if (!link.pending)
            continue;
        TypeInfo* found = database.Find(link.name.c_str(), link.category.c_str(), true);
        IniCheck(found != nullptr, "could not find type info for %s, see %s", link.name.c_str(),
                 m_name.c_str());
        if (found && !link.assign(found)) {
            // The kind keyword matched, but the record was built by a class the field cannot hold.
            IniCheck(false, "%s was linked as type %s, but its record is of another class, see %s : %s",
                     link.name.c_str(), link.category.c_str(), m_name.c_str(), m_iniPath);
            found = nullptr;
        } else if (!found) {
            link.assign(nullptr);
        }
        link.resolved = found;
        link.pending = false;
        link.name.clear();
        link.name.shrink_to_fit();
        link.category.clear();
        link.category.shrink_to_fit();
    }
}
