// Vertex and index buffers of the OpenGL device: memory the device draws from as client arrays.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

#include <vector>

namespace platform::sdl {

template <typename Base> class GlMemoryBuffer : public Base {
public:
    explicit GlMemoryBuffer(uint32_t size) : m_bytes(size) {}
    void* Lock(uint32_t offset, uint32_t size, uint32_t) override {
        if (m_locked || offset > m_bytes.size() ||
            (size != 0 && static_cast<size_t>(offset) + size > m_bytes.size()))
            return nullptr;
        m_locked = true;
        return m_bytes.data() + offset;
    }
    void Unlock() override { m_locked = false; }
    uint32_t SizeBytes() const override { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* Data() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

using GlVertexBuffer = GlMemoryBuffer<VertexBuffer>;
using GlIndexBuffer = GlMemoryBuffer<IndexBuffer>;

} // namespace platform::sdl
