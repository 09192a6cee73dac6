// The base of every definition record: its name, kind keyword, index in the sorted database, the ini file
// it came from, and its references to other records. Heavy resources are loaded only by Load.
#pragma once

#include "engine/defs/TypeLink.h"

#include <string>
#include <vector>

class IniFile;
class TypeDatabase;

class TypeInfo {
public:
    // Reads "name" of the reader's current category unless an entry "name" was read already (a record
    // built as part of another from the same category: the owner names it). A missing name is reported
    // by the reader and leaves the name empty. Copies the reader's path.
    explicit TypeInfo(IniFile& ini);
    // A record without a category of its own: its owner sets the kind and registers it with
    // TypeDatabase::AddAnonymous, which names it.
    TypeInfo();
    virtual ~TypeInfo();
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    // Makes the record usable for play. The base loads every linked record in link order. A kind with
    // resources loads its own first, then calls the base; it must tolerate a second call while loaded,
    // because links may form a cycle (the base stops at a record that is already being loaded).
    virtual void Load();
    // Gives back what Load took; the same order and re-entry rule.
    virtual void Unload();

    // Asks for a reference: field is set to the record of that name and kind keyword by Link (null when
    // there is none); until then it is cleared. With a null name or category the field must already hold
    // a record the owner built (and registered); the link only makes Load and Unload reach it.
    template <class T> void AddLink(T*& field, const char* name, const char* category) {
        T** slot = &field;
        AddLinkTo(
            [slot](TypeInfo* record) {
                *slot = dynamic_cast<T*>(record);
                return !record || *slot;
            },
            field, name, category);
    }
    // Resolves every pending link with TypeDatabase::Find; a name that finds nothing is reported as
    // "could not find type info for %s, see %s". A record of the asked kind whose class the field cannot
    // hold is reported as well, and the field stays null.
    void Link(TypeDatabase& database);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Position in the database after sorting; -1 before. Network messages name records by it.
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    // The kind keyword ("Boat"), a constant text; null until set.
    const char* GetCategory() const { return m_category; }
    void SetCategory(const char* keyword) { m_category = keyword; }
    const char* GetIniPath() const { return m_iniPath; }
    void SetIniPath(const char* path);
    const std::vector<TypeLink>& GetLinks() const { return m_links; }

private:
    void AddLinkTo(std::function<bool(TypeInfo*)> assign, TypeInfo* current, const char* name,
                   const char* category);

    std::string m_name;
    int m_index = -1;
    const char* m_category = nullptr;
    char m_iniPath[260] = "";
    std::vector<TypeLink> m_links;
    bool m_loading = false;
    bool m_unloading = false;
};
