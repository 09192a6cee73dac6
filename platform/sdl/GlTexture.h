// A texture of the OpenGL device: a GL texture object with its mip levels, uploaded level by level from
// memory in the game's pixel format (P8 is expanded through its palette to 32 bits). A level's bytes are
// let go once uploaded, unless the texture is asked to keep them.
#pragma once

#include "platform/graphics/MemoryTexture.h"

#include <cstdint>
#include <vector>

namespace platform::sdl {

class GlTexture : public MemoryTexture {
public:
    GlTexture(int width, int height, int levels, PixelFormat format);
    ~GlTexture() override;
    // False when GL could not make the texture object.
    bool Valid() const { return m_name != 0; }

    void UnlockLevel(int level) override;
    // Without a kept copy of the levels, the rows go to GL as they are.
    bool WriteLevel(int level, const void* rows, int pitch) override;

    unsigned GetName() const { return m_name; }
    // How many texture objects were deleted so far: a name the device remembers as bound may have been
    // deleted (and given out again) once this changes.
    static uint64_t Deletions();
    // Called just before any texture object's picture changes or the object is deleted, so that draws the
    // device still holds are drawn with the picture they were made with. A null hook takes away the hook
    // set with the same context, and only that one.
    static void SetChangeHook(void (*hook)(void* context), void* context);
    // Sets the GL sampling parameters of the object when they differ from those last set.
    void ApplySampling(int minFilter, int magFilter, int wrapS, int wrapT);
    // Whether every texel of level 0 in columns x0..x1-1 and rows y0..y1-1 (within the level) has an alpha
    // of 1 as GL samples it; a format without alpha has it everywhere. False for an empty rectangle and
    // before level 0 was given.
    bool OpaqueIn(int x0, int y0, int x1, int y1) const;

private:
    // Gives GL the level's pixels: count of them, in the texture's format.
    void Upload(int level, const void* data, size_t count);

    // Notes which blocks of level 0 hold only opaque texels, from the pixels as GL was given them.
    void NoteOpacity(const void* pixels, int width, int height);

    unsigned m_name = 0;
    // Level 0's opacity: every texel opaque, or (when not) one flag per block of kOpacityBlock squared
    // texels, rows of blocks top first; nothing known until level 0 is uploaded.
    static constexpr int kOpacityBlock = 8;
    bool m_opacityKnown = false;
    bool m_allOpaque = false;
    int m_blockColumns = 0;
    std::vector<uint8_t> m_opaqueBlocks;
    int m_sampling[4] = {-1, -1, -1, -1};
};

} // namespace platform::sdl
