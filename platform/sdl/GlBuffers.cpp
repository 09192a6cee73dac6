// The OpenGL device's buffers: bytes in memory, and a buffer object for those drawn unchanged.
#include "platform/sdl/GlBuffers.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace platform::sdl {

GlBufferStore::~GlBufferStore() {
    DeleteObject();
}

void GlBufferStore::DeleteObject() {
    if (!m_name)
        return;
    glDeleteBuffers(1, &m_name);
    m_name = 0;
    ++s_deletions;
}

void* GlBufferStore::Lock(uint32_t offset, uint32_t size) {
    if (m_locked || offset > m_bytes.size() ||
        (size != 0 && static_cast<size_t>(offset) + size > m_bytes.size()))
        return nullptr;
    m_locked = true;
    return m_bytes.data() + offset;
}

void GlBufferStore::Unlock() {
    if (!m_locked)
        return;
    m_locked = false;
    // Written again after its object was drawn from: streamed from now on.
    if (m_uploadedWrites == m_writes && m_name) {
        m_streamed = true;
        DeleteObject();
    }
    ++m_writes;
}

unsigned GlBufferStore::Prepare(unsigned& bound) {
    if (!m_streamed && m_uploadedWrites != m_writes && !m_bytes.empty()) {
        if (!m_name)
            glGenBuffers(1, &m_name);
        if (m_name) {
            glBindBuffer(m_target, m_name);
            bound = m_name;
            glBufferData(m_target, static_cast<GLsizeiptr>(m_bytes.size()), m_bytes.data(), GL_STATIC_DRAW);
            m_uploadedWrites = m_writes;
        }
    }
    return m_streamed ? 0 : m_name;
}

uint16_t GlBufferStore::LargestIndex() {
    if (m_largestWrites != m_writes) {
        m_largest = 0;
        const auto* indices = reinterpret_cast<const uint16_t*>(m_bytes.data());
        const size_t count = m_bytes.size() / 2;
        if (count > 0)
            m_largest = *std::max_element(indices, indices + count);
        m_largestWrites = m_writes;
    }
    return m_largest;
}

} // namespace platform::sdl
