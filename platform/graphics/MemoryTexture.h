// A device texture whose mip levels are written in memory, in the texture's own pixel format: the part the
// recording and the OpenGL textures share. A backend decides what unlocking a level does with its bytes. A
// level's bytes are made when it is first locked; a texture that does not keep its levels (an OpenGL one,
// once the driver holds its copy) lets them go after the upload, and a level locked again then starts from
// zero bytes. The frame recorder asks the textures it hands out to keep their levels, since it reads them.
#pragma once

#include "platform/graphics/GraphicsDevice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class MemoryTexture : public DeviceTexture {
public:
    // The chain holds levels levels, or the whole chain down to 1 x 1 when levels <= 0 or more are asked.
    MemoryTexture(int width, int height, int levels, PixelFormat format);

    PixelFormat Format() const override { return m_format; }
    int LevelCount() const override { return static_cast<int>(m_levels.size()); }
    int Width(int level) const override;
    int Height(int level) const override;
    bool LockLevel(int level, LockedRect& out) override;
    void SetPalette(const Argb* colours256) override;
    // The bytes of one level, rows of Width(level) x bytes-per-pixel, top first; empty for a level never
    // written, or let go.
    const std::vector<uint8_t>& LevelBytes(int level) const { return m_levels[level]; }
    // Whether the levels stay in memory after their upload (the default).
    bool KeepsLevels() const { return m_keepLevels; }
    void SetKeepLevels(bool keep) { m_keepLevels = keep; }
    const std::array<Argb, 256>& Palette() const { return m_palette; }

protected:
    // Ends the lock of a level; false (nothing done) for a level outside the chain or not locked.
    bool EndLock(int level);
    // True for a level of the chain that is locked now.
    bool IsLocked(int level) const {
        return level >= 0 && level < LevelCount() && m_locked[static_cast<size_t>(level)];
    }
    // Frees the bytes of a level once it was uploaded, unless the texture keeps its levels.
    void LetLevelGo(int level);

private:
    int m_width, m_height;
    PixelFormat m_format;
    std::vector<std::vector<uint8_t>> m_levels;
    std::vector<bool> m_locked;
    bool m_keepLevels = true;
    std::array<Argb, 256> m_palette{};
};

} // namespace platform
