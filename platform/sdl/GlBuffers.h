// Vertex and index buffers of the OpenGL device. Each keeps its bytes in memory, where the device checks
// indices and gathers small draws into one. A buffer drawn from unchanged also gets a GL buffer object with
// the same bytes, so that drawing it copies nothing; a buffer that is written again after it was drawn from
// is streamed from then on: it is drawn from memory, which the driver copies as it would copy a rewritten
// buffer object, without making the draws that still read the old bytes wait.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

#include <vector>

namespace platform::sdl {

// The bytes and the GL buffer object of one buffer (target GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER).
class GlBufferStore {
public:
    GlBufferStore(uint32_t size, unsigned target) : m_bytes(size), m_target(target) {}
    ~GlBufferStore();
    GlBufferStore(const GlBufferStore&) = delete;
    GlBufferStore& operator=(const GlBufferStore&) = delete;

    void* Lock(uint32_t offset, uint32_t size);
    void Unlock();
    uint32_t SizeBytes() const { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* Data() const { return m_bytes.data(); }
    // The buffer object to draw from, made or brought up to date first; 0 while the buffer is streamed (or
    // the object cannot be made): then draw from Data(). bound is the name bound to the target, kept up to
    // date when an upload binds the object.
    unsigned Prepare(unsigned& bound);
    // Streamed buffers are drawn from memory.
    bool Streamed() const { return m_streamed; }
    // Index buffers: the largest index in the buffer (read again after each write).
    uint16_t LargestIndex();
    // How many buffer objects were deleted so far: GL unbinds a deleted object and may hand its name to the
    // next one, so what the device knows of its bindings is void after a deletion.
    static uint64_t Deletions() { return s_deletions; }

private:
    void DeleteObject();
    static inline uint64_t s_deletions = 0;
    std::vector<uint8_t> m_bytes;
    unsigned m_target;
    unsigned m_name = 0;
    bool m_locked = false;
    bool m_streamed = false;
    // The object holds the bytes as they were after this many writes.
    uint64_t m_writes = 0;
    uint64_t m_uploadedWrites = ~uint64_t{0};
    uint64_t m_largestWrites = ~uint64_t{0};
    uint16_t m_largest = 0;
};

template <typename Base> class GlMemoryBuffer : public Base {
public:
    GlMemoryBuffer(uint32_t size, unsigned target) : m_store(size, target) {}
    void* Lock(uint32_t offset, uint32_t size, uint32_t) override { return m_store.Lock(offset, size); }
    void Unlock() override { m_store.Unlock(); }
    uint32_t SizeBytes() const override { return m_store.SizeBytes(); }
    const uint8_t* Data() const { return m_store.Data(); }
    GlBufferStore& Store() { return m_store; }

private:
    GlBufferStore m_store;
};

using GlVertexBuffer = GlMemoryBuffer<VertexBuffer>;
using GlIndexBuffer = GlMemoryBuffer<IndexBuffer>;

} // namespace platform::sdl
