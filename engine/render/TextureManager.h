// The one cache of textures. Users ask for a texture by file name and get a shared, counted Texture; a
// file is read once while anyone holds it. The manager chooses the pixel format from the file's depth and
// what the device supports, halves large textures as "TextureScaledown" says, and keeps the statistics.
// Lifetime: a child of the game object from Engine::Init until the children are deleted; textures still
// held then lose their manager and delete themselves at their last release.
#pragma once

#include "engine/core/SceneNode.h"
#include "platform/graphics/GraphicsDevice.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class Texture;

// The 18-byte header of a TGA file, as far as the manager reads it.
struct TgaHeader {
    uint8_t imageType = 0;
    bool uncompressed = false; // image type 1, 2 or 3
    bool colourMapped = false; // colour map type not 0
    int16_t xOrigin = 0, yOrigin = 0;
    int16_t colourMapFirst = 0, colourMapLength = 0;
    uint8_t colourMapEntrySize = 0;
    uint16_t width = 0, height = 0;
    uint8_t pixelDepth = 0; // 8 for any colour-mapped file
};

// Reads the header of a TGA file: 1 on success, -1 when the file cannot be opened, 0 when it is shorter
// than its header (bad content).
int ReadTgaHeader(const char* path, TgaHeader& header);
// The same from a file's first bytes (1, or 0 when they end inside the header or its image id).
int ParseTgaHeader(const uint8_t* data, size_t size, TgaHeader& header);

// The device format for a file of this depth: 8 gives P8; 16 and 24 give R5G6B5, else X1R5G5B5; 32 gives
// A8R8G8B8, else A4R4G4B4; any other depth R5G6B5. supportsFormat answers whether the device can texture
// from a format.
platform::PixelFormat ChooseTextureFormat(int depth,
                                          const std::function<bool(platform::PixelFormat)>& supportsFormat);
// Halves width and height together up to `halvings` times, while both are above 128 before the halving.
void ScaleDownTextureSize(int& width, int& height, int halvings);

class TextureManager : public SceneNode {
public:
    // Textures are made on the device given (g_device when null) on the adapter g_d3d and g_adapter name.
    explicit TextureManager(platform::GraphicsDevice* device = nullptr);
    ~TextureManager() override;

    // The texture of the file, shared by name without regard to case; one more reference for the caller.
    // A file that cannot be opened is fatal; a picture that gives no texture (bad content, out of memory, a
    // refused texture) logs "-Can't createtexture for '%s': <reason>" and gives null. 16-bit grey with
    // alpha is given the format a 32-bit file would get.
    Texture* LoadTexture(const char* name, bool noScaledown);
    // Clears every texture's used-this-frame flag; the update is not passed on.
    void Update(float dt) override;
    // Swallows keys.
    void OnKey(int key, bool down) override;
    void GetStats(int& count, int& bytes, int& usedCount, int& usedBytes) const;
    // "TEXTURES LOADED:", one "-%s (%dx%d) %dk" per texture, "TOTAL of %d textures, %dk bytes".
    void LogTextures() const;
    void Unlink(Texture* texture);
    Texture* GetFirstTexture() const { return m_textures; }

private:
    bool SupportsTextureFormat(platform::PixelFormat format) const;
    platform::GraphicsDevice* m_device;
    Texture* m_textures = nullptr;
};
