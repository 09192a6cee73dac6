// A texture of the OpenGL device: a GL texture object with its mip levels, uploaded level by level from
// memory in the game's pixel format (P8 is expanded through its palette to 32 bits).
#pragma once

#include "platform/GraphicsDevice.h"

#include <array>
#include <vector>

namespace platform::sdl {

class GlTexture : public DeviceTexture {
public:
    GlTexture(int width, int height, int levels, PixelFormat format);
    ~GlTexture() override;
    // False when GL could not make the texture object.
    bool Valid() const { return m_name != 0; }

    PixelFormat Format() const override { return m_format; }
    int LevelCount() const override { return static_cast<int>(m_levels.size()); }
    int Width(int level) const override;
    int Height(int level) const override;
    bool LockLevel(int level, LockedRect& out) override;
    void UnlockLevel(int level) override;
    void SetPalette(const Argb* colours256) override;

    unsigned GetName() const { return m_name; }
    // Sets the GL sampling parameters of the object when they differ from those last set.
    void ApplySampling(int minFilter, int magFilter, int wrapS, int wrapT);

private:
    unsigned m_name = 0;
    int m_width, m_height;
    PixelFormat m_format;
    std::vector<std::vector<uint8_t>> m_levels;
    std::vector<bool> m_locked;
    std::array<Argb, 256> m_palette{};
    int m_sampling[4] = {-1, -1, -1, -1};
};

} // namespace platform::sdl
