// GL texture objects: upload of the levels with format translation, sampling parameters.
#include "platform/sdl/GlTexture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::sdl {

GlTexture::GlTexture(int width, int height, int levels, PixelFormat format)
    : MemoryTexture(width, height, levels, format) {
    // The driver keeps its own copy of every level.
    SetKeepLevels(false);
    glGenTextures(1, &m_name);
    if (!m_name)
        return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, LevelCount() - 1);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

namespace {
uint64_t g_deletions = 0;
void (*g_changeHook)(void*) = nullptr;
void* g_changeContext = nullptr;
void Changing() {
    if (g_changeHook)
        g_changeHook(g_changeContext);
}
} // namespace

void GlTexture::SetChangeHook(void (*hook)(void* context), void* context) {
    if (!hook && context != g_changeContext)
        return;
    g_changeHook = hook;
    g_changeContext = hook ? context : nullptr;
}

GlTexture::~GlTexture() {
    if (m_name) {
        Changing();
        glDeleteTextures(1, &m_name);
        ++g_deletions;
    }
}

uint64_t GlTexture::Deletions() {
    return g_deletions;
}

void GlTexture::UnlockLevel(int level) {
    if (!EndLock(level))
        return;
    const auto& bytes = LevelBytes(level);
    Upload(level, bytes.data(), bytes.size() / static_cast<size_t>(PixelFormatBytes(Format())));
    LetLevelGo(level);
}

bool GlTexture::WriteLevel(int level, const void* rows, int pitch) {
    const int w = Width(level);
    if (KeepsLevels() || level < 0 || level >= LevelCount() || pitch != w * PixelFormatBytes(Format()))
        return MemoryTexture::WriteLevel(level, rows, pitch);
    // A locked level is not written over (as LockLevel refuses it).
    if (IsLocked(level))
        return false;
    Upload(level, rows, static_cast<size_t>(w) * static_cast<size_t>(Height(level)));
    LetLevelGo(level);
    return true;
}

void GlTexture::Upload(int level, const void* pixels, size_t count) {
    Changing();
    int w = Width(level), h = Height(level);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint internal = GL_RGBA8;
    GLenum format = GL_BGRA, type = GL_UNSIGNED_BYTE;
    const void* data = pixels;
    std::vector<Argb> expanded;
    switch (Format()) {
    case PixelFormat::A8R8G8B8:
        break;
    case PixelFormat::X8R8G8B8:
        internal = GL_RGB8;
        break;
    case PixelFormat::R8G8B8:
        internal = GL_RGB8;
        format = GL_BGR;
        break;
    case PixelFormat::R5G6B5:
        internal = GL_RGB5;
        format = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case PixelFormat::X1R5G5B5:
        internal = GL_RGB5;
        type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        break;
    case PixelFormat::A1R5G5B5:
        internal = GL_RGB5_A1;
        type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        break;
    case PixelFormat::A4R4G4B4:
        internal = GL_RGBA4;
        type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        break;
    case PixelFormat::L8:
        internal = GL_LUMINANCE8;
        format = GL_LUMINANCE;
        break;
    case PixelFormat::P8:
        // No paletted textures in Mesa: expand through the palette.
        expanded.resize(count);
        for (size_t i = 0; i < count; ++i)
            expanded[i] = Palette()[static_cast<const uint8_t*>(pixels)[i]];
        data = expanded.data();
        break;
    default:
        break;
    }
    if (level == 0)
        NoteOpacity(data, w, h);
    glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, format, type, data);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void GlTexture::NoteOpacity(const void* pixels, int width, int height) {
    m_opacityKnown = true;
    m_allOpaque = true;
    m_opaqueBlocks.clear();
    m_blockColumns = 0;
    // The alpha of texel i as GL holds it, at its largest value when opaque; formats without alpha have
    // none to look at.
    uint32_t mask = 0;
    int bytes = 0;
    switch (Format()) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::P8: // expanded to A8R8G8B8 by then
        mask = 0xFF000000u;
        bytes = 4;
        break;
    case PixelFormat::A1R5G5B5:
        mask = 0x8000u;
        bytes = 2;
        break;
    case PixelFormat::A4R4G4B4:
        mask = 0xF000u;
        bytes = 2;
        break;
    default:
        return;
    }
    m_blockColumns = (width + kOpacityBlock - 1) / kOpacityBlock;
    const int blockRows = (height + kOpacityBlock - 1) / kOpacityBlock;
    m_opaqueBlocks.assign(static_cast<size_t>(m_blockColumns) * static_cast<size_t>(blockRows), 1);
    // A run of texels is opaque when its alpha bits survive the AND of all of them; each block is looked
    // at row by row until one of its rows is not (a loop the compiler vectorises: the whole picture is
    // read for every texture the device is given).
    const auto* bytesOf = static_cast<const uint8_t*>(pixels);
    auto runOpaque = [&](size_t first, int count) {
        const uint8_t* p = bytesOf + first * static_cast<size_t>(bytes);
        if (bytes == 4) {
            uint32_t all = ~0u;
            for (int i = 0; i < count; ++i) {
                uint32_t v;
                std::memcpy(&v, p + 4 * i, 4);
                all &= v;
            }
            return (all & mask) == mask;
        }
        uint16_t all = 0xFFFF;
        for (int i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            all = static_cast<uint16_t>(all & v);
        }
        return (all & mask) == mask;
    };
    for (int by = 0; by < blockRows; ++by) {
        const int y1 = std::min(height, (by + 1) * kOpacityBlock);
        for (int bx = 0; bx < m_blockColumns; ++bx) {
            const int x0 = bx * kOpacityBlock;
            const int count = std::min(width, x0 + kOpacityBlock) - x0;
            bool opaque = true;
            for (int y = by * kOpacityBlock; y < y1 && opaque; ++y)
                opaque = runOpaque(
                    static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0), count);
            if (!opaque) {
                m_opaqueBlocks[static_cast<size_t>(by) * static_cast<size_t>(m_blockColumns) +
                               static_cast<size_t>(bx)] = 0;
                m_allOpaque = false;
            }
        }
    }
    if (m_allOpaque)
        m_opaqueBlocks.clear();
}

bool GlTexture::OpaqueIn(int x0, int y0, int x1, int y1) const {
    if (!m_opacityKnown)
        return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, Width(0));
    y1 = std::min(y1, Height(0));
    if (x0 >= x1 || y0 >= y1)
        return false;
    if (m_allOpaque)
        return true;
    for (int by = y0 / kOpacityBlock; by <= (y1 - 1) / kOpacityBlock; ++by)
        for (int bx = x0 / kOpacityBlock; bx <= (x1 - 1) / kOpacityBlock; ++bx)
            if (!m_opaqueBlocks[static_cast<size_t>(by) * static_cast<size_t>(m_blockColumns) +
                                static_cast<size_t>(bx)])
                return false;
    return true;
}

void GlTexture::ApplySampling(int minFilter, int magFilter, int wrapS, int wrapT) {
    int wanted[4] = {minFilter, magFilter, wrapS, wrapT};
    static const GLenum names[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                    GL_TEXTURE_WRAP_T};
    for (int i = 0; i < 4; ++i)
        if (m_sampling[i] != wanted[i]) {
            glTexParameteri(GL_TEXTURE_2D, names[i], wanted[i]);
            m_sampling[i] = wanted[i];
        }
}

} // namespace platform::sdl
