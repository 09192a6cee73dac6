// Texture records: counting, binding and the last release.
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/TextureManager.h"
#include "engine/render/VideoSetup.h"
#include "platform/image/DecodedImage.h"
#include "platform/image/TextureLoader.h"

#include <algorithm>
#include <cmath>
#include <string>

void Texture::Release() {
    --m_refCount;
    if (m_refCount > 0)
        return;
    if (m_manager)
        m_manager->Unlink(this);
    delete this;
}

void Texture::Bind(platform::GraphicsDevice* device) {
    BindToStage(device, 0);
}

void Texture::BindToStage(platform::GraphicsDevice* device, int stage) {
    if (!device)
        device = g_device;
    if (device)
        device->SetTexture(stage, GetDeviceTexture());
    m_usedThisFrame = true;
}

namespace {
constexpr int kOpaqueBlock = 8;
}

void Texture::MapOpaqueBlocks(const platform::DecodedImage& picture) const {
    m_pictureWidth = picture.width;
    m_pictureHeight = picture.height;
    const int columns = (picture.width + kOpaqueBlock - 1) / kOpaqueBlock;
    const int rows = (picture.height + kOpaqueBlock - 1) / kOpaqueBlock;
    m_opaqueBlocks.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), true);
    for (int y = 0; y < picture.height; ++y) {
        const size_t blockRow = static_cast<size_t>(y / kOpaqueBlock) * static_cast<size_t>(columns);
        for (int x0 = 0; x0 < picture.width; x0 += kOpaqueBlock) {
            const int x1 = std::min(picture.width, x0 + kOpaqueBlock);
            // The alpha bits that all of the block's pixels in this row have.
            platform::Argb all = 0xFF000000u;
            if (picture.paletted)
                for (int x = x0; x < x1; ++x)
                    all &= picture.At(x, y);
            else {
                const platform::Argb* row =
                    picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
                for (int x = x0; x < x1; ++x)
                    all &= row[x];
            }
            if ((all >> 24) != 0xFF)
                m_opaqueBlocks[blockRow + static_cast<size_t>(x0 / kOpaqueBlock)] = false;
        }
    }
}

bool Texture::IsOpaqueIn(float u0, float v0, float u1, float v1, int margin) const {
    if (m_opaque)
        return true;
    if (m_opaqueBlocks.empty() || m_width <= 0 || m_height <= 0)
        return false;
    // The texels of level 0 the rectangle reaches, widened by the margin and clamped to the texture; then
    // the picture's pixels those texels were filtered from.
    auto span = [margin](float a, float b, int texels, int pixels, int& from, int& to) {
        const float lo = std::min(a, b) * static_cast<float>(texels);
        const float hi = std::max(a, b) * static_cast<float>(texels);
        const int t0 = std::clamp(static_cast<int>(std::floor(lo)) - margin, 0, texels);
        const int t1 = std::clamp(static_cast<int>(std::ceil(hi)) + margin, 0, texels);
        from = static_cast<int>(static_cast<long long>(t0) * pixels / texels);
        to = static_cast<int>((static_cast<long long>(t1) * pixels + texels - 1) / texels);
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span(u0, u1, m_width, m_pictureWidth, x0, x1);
    span(v0, v1, m_height, m_pictureHeight, y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return false;
    const int columns = (m_pictureWidth + kOpaqueBlock - 1) / kOpaqueBlock;
    for (int by = y0 / kOpaqueBlock; by <= (y1 - 1) / kOpaqueBlock; ++by)
        for (int bx = x0 / kOpaqueBlock; bx <= (x1 - 1) / kOpaqueBlock; ++bx)
            if (!m_opaqueBlocks[static_cast<size_t>(by) * static_cast<size_t>(columns) +
                                static_cast<size_t>(bx)])
                return false;
    return true;
}

platform::DeviceTexture* Texture::GetDeviceTexture() const {
    if (m_pendingImage || m_pendingFile)
        FillPendingLevels();
    return m_deviceTexture.get();
}

void Texture::FillPendingLevels() const {
    std::unique_ptr<platform::DecodedImage> decoded = std::move(m_pendingImage);
    std::unique_ptr<platform::MappedFile> file = std::move(m_pendingFile);
    std::string error;
    // A file is decoded into a picture that lives only while the levels are filled from it: kept for the
    // next texture, the largest picture decoded would stay for the rest of the run.
    platform::DecodedImage picture;
    platform::DecodedImage* image = decoded.get();
    if (file) {
        image = &picture;
        if (!platform::PlaceTgaPixels(file->Data(), m_pendingLayout, *image, error)) {
            Log("-Can't createtexture for '%s': %s", m_name.c_str(), error.c_str());
            m_deviceTexture.reset();
            return;
        }
        file.reset();
        m_pendingLayout.map = {};
    }
    if (!m_opaque)
        MapOpaqueBlocks(*image);
    if (m_deviceTexture && !platform::FillTextureLevelsSpending(*m_deviceTexture, *image, error)) {
        Log("-Can't createtexture for '%s': %s", m_name.c_str(), error.c_str());
        m_deviceTexture.reset();
    }
}
