// A texture the game draws with: a device texture shared by file name through the TextureManager and
// counted by its holders. A plain record, not a scene node.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/image/DecodedImage.h"
#include "platform/image/TgaDecoder.h"
#include "platform/system/FileSystem.h"

#include <memory>
#include <string>
#include <vector>

class TextureManager;

class Texture {
public:
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // One more holder.
    void AddRef() { ++m_refCount; }
    // One holder less; the last one unlinks the texture from its manager (when there still is one) and
    // deletes it.
    void Release();
    // Sets the texture on stage 0 of the device (g_device when none is given) and marks it used this frame.
    void Bind(platform::GraphicsDevice* device = nullptr);
    // The same on another stage.
    void BindToStage(platform::GraphicsDevice* device, int stage);

    int GetRefCount() const { return m_refCount; }
    bool IsUsedThisFrame() const { return m_usedThisFrame; }
    void ClearUsed() { m_usedThisFrame = false; }
    // The device texture, its levels filled from the picture on the first call (null when that failed for
    // want of memory: the texture then draws as none).
    platform::DeviceTexture* GetDeviceTexture() const;
    // True until the levels are filled.
    bool HasPendingLevels() const { return m_pendingImage != nullptr || m_pendingFile != nullptr; }
    const std::string& GetName() const { return m_name; }
    TextureManager* GetManager() const { return m_manager; }
    // From the file's own pixel format.
    bool HasAlpha() const { return m_hasAlpha; }
    // Whether every texel a draw samples in the rectangle from (u0, v0) to (u1, v1) (0..1 across the
    // texture, clamped at its edges; level 0 only) is fully opaque, so that a draw of that part covers
    // what is under it. margin widens the rectangle by that many texels on each side (one for linear
    // filtering). Answered from the picture's opaque 8 x 8 blocks, which are known once the levels are
    // filled; false where unsure.
    bool IsOpaqueIn(float u0, float v0, float u1, float v1, int margin) const;
    int GetBytesPerPixel() const { return m_bytesPerPixel; }
    // The size asked of the loader (the file's size after halving).
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetEstimatedBytes() const { return m_estimatedBytes; }
    // The format the device texture was made in.
    platform::PixelFormat GetFormat() const { return m_format; }

private:
    friend class TextureManager;
    Texture() = default;
    ~Texture() = default;
    // Keeps which 8 x 8 blocks of the picture are opaque.
    void MapOpaqueBlocks(const platform::DecodedImage& picture) const;
    // Decodes the pending file (when there is one) and fills the levels from the picture.
    void FillPendingLevels() const;

    int m_refCount = 1;
    bool m_usedThisFrame = false;
    mutable std::unique_ptr<platform::DeviceTexture> m_deviceTexture;
    // The decoded picture until the levels are filled from it; or, for a true-colour TGA, its file (checked
    // whole at load) and layout, decoded when the levels are filled.
    mutable std::unique_ptr<platform::DecodedImage> m_pendingImage;
    mutable std::unique_ptr<platform::MappedFile> m_pendingFile;
    mutable platform::TgaLayout m_pendingLayout;
    std::string m_name;
    Texture* m_next = nullptr;
    TextureManager* m_manager = nullptr;
    bool m_hasAlpha = false;
    // Every texel is opaque; else, for each 8 x 8 block of the file's picture (rows top first), whether
    // all of its pixels are.
    bool m_opaque = false;
    mutable int m_pictureWidth = 0;
    mutable int m_pictureHeight = 0;
    mutable std::vector<bool> m_opaqueBlocks;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerPixel = 0;
    int m_estimatedBytes = 0;
    platform::PixelFormat m_format = platform::PixelFormat::Unknown;
};
