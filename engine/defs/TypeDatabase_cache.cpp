// The derived-data cache of the type database: matching, reading and writing the byte stream, saving it.
#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/defs/TypeDatabase.h"
#include "platform/system/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

void PutU32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint32_t Seconds(uint64_t hundredNanoseconds) {
    return static_cast<uint32_t>(hundredNanoseconds / 10000000ull);
}

} // namespace

void TypeDatabase::OpenCache(const char* path) {
    m_cachePath = path;
    FILE* file = platform::OpenFile(path, "a+b");
    if (!file)
        FatalError("Can't open file '%s'", path);
    std::rewind(file);
    m_cache.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        m_cache.insert(m_cache.end(), buffer, buffer + got);
    std::fclose(file);
    m_cacheValid = true;
    m_cacheCursor = 0;
}

void TypeDatabase::CacheMatch(const void* bytes, size_t n) {
    if (m_cacheValid) {
        m_cacheValid = n <= m_cache.size() - m_cacheCursor &&
                       (n == 0 || std::memcmp(m_cache.data() + m_cacheCursor, bytes, n) == 0);
        if (m_cacheValid) {
            m_cacheCursor += n;
            return;
        }
    }
    CacheWrite(bytes, n);
}

bool TypeDatabase::StampFile(const char* fileName) {
    uint64_t created = 0;
    uint64_t written = 0;
    int64_t size = platform::GetFileSize(fileName);
    // A folder (an empty name is the working folder) stamps like a missing file.
    if (!platform::IsRegularFile(fileName) || !platform::GetFileStamp(fileName, created) ||
        !platform::GetFileWriteTime(fileName, written) || size < 0) {
        created = written = 0;
        size = 0;
    }
    size_t nameBytes = std::strlen(fileName) + 1;
    std::vector<uint8_t> stamp(nameBytes + 12);
    std::memcpy(stamp.data(), fileName, nameBytes);
    PutU32(stamp.data() + nameBytes, Seconds(created));
    PutU32(stamp.data() + nameBytes + 4, Seconds(written));
    PutU32(stamp.data() + nameBytes + 8, static_cast<uint32_t>(size));
    CacheMatch(stamp.data(), stamp.size());
    return m_cacheValid;
}

const uint8_t* TypeDatabase::CacheRead(size_t n) {
    if (!m_cacheValid || n > m_cache.size() - m_cacheCursor) {
        m_cacheValid = false;
        return nullptr;
    }
    const uint8_t* at = m_cache.data() + m_cacheCursor;
    m_cacheCursor += n;
    return at;
}

const uint8_t* TypeDatabase::CacheWrite(const void* bytes, size_t n) {
    // The bytes may lie in the buffer itself, which growing moves.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
    size_t size = m_cache.size();
    while (m_cacheCursor + n > size)
        size += 100;
    if (size != m_cache.size())
        m_cache.resize(size);
    if (n)
        std::memcpy(m_cache.data() + m_cacheCursor, copy.data(), n);
    const uint8_t* at = m_cache.data() + m_cacheCursor;
    m_cacheCursor += n;
    return at;
}

void TypeDatabase::SaveCache() {
    if (m_cacheValid)
        return;
    if (!platform::WriteFileAtomically(platform::ResolvePath(m_cachePath), m_cache.data(), m_cacheCursor))
        FatalError("Can't create file '%s'", m_cachePath.c_str());
}

int32_t TypeDatabase::CacheInt(const std::function<int32_t()>& compute) {
    if (m_cacheValid)
        if (const uint8_t* at = CacheRead(4))
            return static_cast<int32_t>(GetU32(at));
    uint8_t bytes[4];
    PutU32(bytes, static_cast<uint32_t>(compute()));
    return static_cast<int32_t>(GetU32(CacheWrite(bytes, 4)));
}

int32_t TypeDatabase::CacheInt(const std::function<int32_t()>& compute,
                               const std::function<bool(int32_t)>& accept) {
    if (m_cacheValid)
        if (const uint8_t* at = CacheRead(4)) {
            const int32_t stored = static_cast<int32_t>(GetU32(at));
            if (accept(stored))
                return stored;
            m_cacheCursor -= 4;
            m_cacheValid = false;
            Log("%s holds %d at byte %zu, which no model gives: computed anew from there",
                m_cachePath.c_str(), static_cast<int>(stored), m_cacheCursor);
        }
    uint8_t bytes[4];
    PutU32(bytes, static_cast<uint32_t>(compute()));
    return static_cast<int32_t>(GetU32(CacheWrite(bytes, 4)));
}

int32_t TypeDatabase::SaturatingInt32(float value) {
    // 2^31 is the first float above the i32 range; -2^31 itself still converts.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t TypeDatabase::CacheBound(const std::function<float()>& compute) {
    return CacheInt([&compute] { return SaturatingInt32(compute()); });
}

float TypeDatabase::CacheFloat(const std::function<float()>& compute) {
    uint32_t bits;
    if (m_cacheValid)
        if (const uint8_t* at = CacheRead(4)) {
            bits = GetU32(at);
            float v;
            std::memcpy(&v, &bits, 4);
            return v;
        }
    float value = compute();
    std::memcpy(&bits, &value, 4);
    uint8_t bytes[4];
    PutU32(bytes, bits);
    bits = GetU32(CacheWrite(bytes, 4));
    std::memcpy(&value, &bits, 4);
    return value;
}

std::string TypeDatabase::CacheName(const std::function<std::string()>& compute) {
    if (m_cacheValid) {
        size_t start = m_cacheCursor;
        if (const uint8_t* at = CacheRead(4)) {
            int32_t length = static_cast<int32_t>(GetU32(at));
            const uint8_t* text = length > 0 ? CacheRead(static_cast<size_t>(length)) : nullptr;
            if (text && text[length - 1] == 0)
                return std::string(reinterpret_cast<const char*>(text));
            m_cacheValid = false;
            m_cacheCursor = start;
        }
    }
    std::string name = compute();
    name = name.c_str();
    uint8_t length[4];
    PutU32(length, static_cast<uint32_t>(name.size() + 1));
    CacheWrite(length, 4);
    return std::string(reinterpret_cast<const char*>(CacheWrite(name.c_str(), name.size() + 1)));
}
