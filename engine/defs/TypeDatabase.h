// The type database: every definition record of the game, read from every *.ini file of the working
// folder, linked by name, sorted by name and numbered. The number (index) names a record in network
// messages, so every machine that reads the same files gets the same numbering.
//
// A category of an ini file is a definition when its name is a registered kind keyword (compared without
// regard to case); the kind's factory builds the record from the reader. Kinds register before LoadAll:
// "Chunk", "Bullet", "Chunk Explosion", "Gun", "Airplane Gun", "Airplane", "Boat Gun", "Boat", "Infantry",
// "Tank", "Particle Effect", "Sound Effect", "Effect", "Ambient Sounds", "Impacts", "Bubbly Sound Effect",
// "Ripple Effect".
//
// Values that can only be computed from model files are kept in the derived-data cache "ExtraData.dat":
// a headerless little-endian byte stream of the ini files' stamps, then per caching record its model's
// stamp and its values. While the offered bytes equal the stored ones, stored values are read instead of
// computed; from the first difference on everything is computed and the file is rewritten at the end.
#pragma once

#include "engine/core/PtrArray.h"
#include "engine/core/SceneNode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IniFile;
class TypeInfo;

class TypeDatabase : public SceneNode {
public:
    // Builds the record of one definition category; the reader's current category is the definition.
    using KindFactory = TypeInfo* (*)(IniFile& ini, TypeDatabase& database);

    TypeDatabase();
    // With the records loaded at start, unloads each; then deletes every record (generated ones too).
    ~TypeDatabase() override;

    // Registers a kind keyword (a constant text that outlives the database) and its factory.
    void RegisterKind(const char* keyword, KindFactory factory);

    // Builds the whole registry from the working folder: opens the cache, stamps and reads every *.ini file
    // but "error.ini" in byte-wise name order, links, sorts with CompareNames, numbers, saves the cache,
    // and with g_loadEverythingAtStart loads every record. Always true.
    bool LoadAll();

    // The first record whose name equals name without regard to case, when its kind is category; when
    // the kind differs, reports "%s was linked as type %s, but is type %s" (if report) and returns null.
    // No record of that name: null, nothing reported.
    TypeInfo* Find(const char* name, const char* category, bool report);
    static bool IsCategory(const TypeInfo* record, const char* name);
    // Names a generated record "<kind text> <n>" with the counter shared by all kinds, appends it, and
    // counts on. The database owns it from here.
    void AddAnonymous(TypeInfo* record, const char* kindText);
    // Byte-wise, case-sensitive order of the names ("Zebra" before "apple").
    static bool CompareNames(const TypeInfo* a, const TypeInfo* b);

    int GetRecordCount() const { return m_records.Count(); }
    // The record of an index (null when out of range: indices come from the network).
    TypeInfo* GetRecord(int index) const { return m_records.Get(index); }

    // The derived-data cache. Used only while LoadAll builds the records.
    // Opens (creating it empty when missing) and reads the cache file; fatal "Can't open file '%s'".
    void OpenCache(const char* path);
    // Offers n bytes: while valid and the stored bytes at the cursor equal them, the cursor moves on;
    // otherwise (and forever after in this run) they are written at the cursor.
    void CacheMatch(const void* bytes, size_t n);
    // Offers the stamp of a file (name with its zero, u32 creation time, u32 write time, u32 size; zeros
    // for a file that does not exist or is no regular file). Returns CacheValid().
    bool StampFile(const char* fileName);
    bool CacheValid() const { return m_cacheValid; }
    // The n stored bytes at the cursor, which moves on; only while valid. When fewer than n bytes are
    // left the cache turns invalid and null is returned with the cursor unmoved. The pointer is good only
    // until the next write.
    const uint8_t* CacheRead(size_t n);
    // Writes n bytes at the cursor (the buffer grows in 100-byte steps), moves on, and returns where they
    // lie now; good only until the next write.
    const uint8_t* CacheWrite(const void* bytes, size_t n);
    // Does nothing while the cache is valid; otherwise writes the stream up to the cursor to the file,
    // replacing it. Fatal "Can't create file '%s'" when it cannot be written.
    void SaveCache();

    // One value through the cache: read while valid, else computed, written and taken back in its stored
    // form. A stored stream that ends inside the value invalidates the cache, and the value is computed
    // and written from that point. compute is called only when the value is not read; a kind whose model
    // stamp matched loads its model from there.
    int32_t CacheInt(const std::function<int32_t()>& compute);
    // CacheInt whose stored value must pass accept: a stored value it refuses invalidates the cache at
    // that value (logged with its position), which is then computed and written in its place.
    int32_t CacheInt(const std::function<int32_t()>& compute, const std::function<bool(int32_t)>& accept);
    // A bounding-box coordinate: the float truncated toward zero to an i32, saturated at the i32 limits
    // (NaN stores 0), so that the +/-3.4028235e38 of a model without vertices keeps its sign.
    int32_t CacheBound(const std::function<float()>& compute);
    static int32_t SaturatingInt32(float value);
    float CacheFloat(const std::function<float()>& compute);
    // A name: i32 length with the zero, then the bytes. A stored length that does not fit the stream or
    // a name without its zero invalidates the cache and the whole name is rewritten.
    std::string CacheName(const std::function<std::string()>& compute);

    size_t GetCacheCursor() const { return m_cacheCursor; }

private:
    struct Kind {
        const char* keyword;
        KindFactory factory;
    };

    // Owning; in creation order until LoadAll sorts it by name.
    PtrArray<TypeInfo> m_records;
    std::vector<Kind> m_kinds;
    int m_anonymousCounter = 0;
    bool m_loadedAtStart = false;

    std::string m_cachePath;
    bool m_cacheValid = false;
    std::vector<uint8_t> m_cache;
    size_t m_cacheCursor = 0;
};
