// Mip levels in memory with their locks and the palette, for the textures of every graphics backend.
#include "platform/graphics/MemoryTexture.h"

#include <algorithm>

namespace platform {

MemoryTexture::MemoryTexture(int width, int height, int levels, PixelFormat format)
    : m_width(width), m_height(height), m_format(format) {
    int full = 1;
    for (int w = width, h = height; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2))
        ++full;
    int count = levels <= 0 ? full : std::min(levels, full);
    m_levels.resize(static_cast<size_t>(count));
    m_locked.assign(static_cast<size_t>(count), false);
}

int MemoryTexture::Width(int level) const {
    return std::max(1, m_width >> level);
}

int MemoryTexture::Height(int level) const {
    return std::max(1, m_height >> level);
}

bool MemoryTexture::LockLevel(int level, LockedRect& out) {
    if (level < 0 || level >= LevelCount() || m_locked[static_cast<size_t>(level)])
        return false;
    m_locked[static_cast<size_t>(level)] = true;
    std::vector<uint8_t>& bytes = m_levels[static_cast<size_t>(level)];
    if (bytes.empty())
        bytes.resize(static_cast<size_t>(Width(level)) * static_cast<size_t>(Height(level)) *
                     static_cast<size_t>(PixelFormatBytes(m_format)));
    out.bits = bytes.data();
    out.pitch = Width(level) * PixelFormatBytes(m_format);
    return true;
}

bool MemoryTexture::EndLock(int level) {
    if (level < 0 || level >= LevelCount() || !m_locked[static_cast<size_t>(level)])
        return false;
    m_locked[static_cast<size_t>(level)] = false;
    return true;
}

void MemoryTexture::LetLevelGo(int level) {
    if (!m_keepLevels && level >= 0 && level < LevelCount() && !m_locked[static_cast<size_t>(level)])
        std::vector<uint8_t>().swap(m_levels[static_cast<size_t>(level)]);
}

void MemoryTexture::SetPalette(const Argb* colours256) {
    std::copy(colours256, colours256 + 256, m_palette.begin());
}

} // namespace platform
