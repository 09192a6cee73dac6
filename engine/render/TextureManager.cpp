// The texture cache: lookup by name, format choice, halving, loading, statistics and the texture log.
#include "engine/render/TextureManager.h"

#include "engine/core/FatalError.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsTable.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoSetup.h"
#include "platform/image/PngDecoder.h"
#include "platform/image/TextureLoader.h"
#include "platform/system/FileSystem.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

using platform::PixelFormat;

int ParseTgaHeader(const uint8_t* data, size_t size, TgaHeader& header) {
    header = TgaHeader{};
    if (size < 18)
        return 0;
    const uint8_t* b = data;
    auto u16 = [b](int i) { return static_cast<uint16_t>(b[i] | b[i + 1] << 8); };
    uint8_t idLength = b[0];
    header.colourMapped = b[1] != 0;
    header.imageType = b[2];
    header.uncompressed = b[2] == 1 || b[2] == 2 || b[2] == 3;
    header.colourMapFirst = static_cast<int16_t>(u16(3));
    header.colourMapLength = static_cast<int16_t>(u16(5));
    header.colourMapEntrySize = b[7];
    header.xOrigin = static_cast<int16_t>(u16(8));
    header.yOrigin = static_cast<int16_t>(u16(10));
    header.width = u16(12);
    header.height = u16(14);
    header.pixelDepth = header.colourMapped ? 8 : b[16];
    // The image id follows; a file that ends inside it is short as well.
    return size - 18 >= idLength ? 1 : 0;
}

int ReadTgaHeader(const char* path, TgaHeader& header) {
    header = TgaHeader{};
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return -1;
    // The header and the longest image id.
    uint8_t b[18 + 255];
    size_t got = std::fread(b, 1, sizeof b, file);
    std::fclose(file);
    return ParseTgaHeader(b, got, header);
}

PixelFormat ChooseTextureFormat(int depth, const std::function<bool(PixelFormat)>& supportsFormat) {
    switch (depth) {
    case 8:
        return PixelFormat::P8;
    case 16:
    case 24:
        return supportsFormat(PixelFormat::R5G6B5) ? PixelFormat::R5G6B5 : PixelFormat::X1R5G5B5;
    case 32:
        return supportsFormat(PixelFormat::A8R8G8B8) ? PixelFormat::A8R8G8B8 : PixelFormat::A4R4G4B4;
    default:
        return PixelFormat::R5G6B5;
    }
}

void ScaleDownTextureSize(int& width, int& height, int halvings) {
    for (int i = 0; i < halvings; ++i) {
        if (width <= 128 || height <= 128)
            break;
        width /= 2;
        height /= 2;
    }
}

namespace {

int BytesPerPixelOf(PixelFormat fileFormat) {
    switch (fileFormat) {
    case PixelFormat::R8G8B8:
        return 3;
    case PixelFormat::A8R8G8B8:
        return 4;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
        return 2;
    case PixelFormat::P8:
        return 1;
    default:
        return 2;
    }
}

bool HasAlphaOf(PixelFormat fileFormat) {
    return fileFormat == PixelFormat::A8R8G8B8 || fileFormat == PixelFormat::A1R5G5B5 ||
           fileFormat == PixelFormat::A4R4G4B4 || fileFormat == PixelFormat::A8L8;
}

// Whether a device texture in the format keeps no alpha of the picture: every texel is opaque.
bool IsOpaqueFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::L8:
        return true;
    default:
        return false;
    }
}

bool IsPngOrJpeg(const uint8_t* bytes, size_t size) {
    bool jpeg = size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    return jpeg || platform::IsPng(bytes, size);
}

// The log line of a picture that gives no texture, with the reason the decoder or the device gave.
Texture* Refused(const char* name, const std::string& reason) {
    Log("-Can't createtexture for '%s': %s", name, reason.c_str());
    return nullptr;
}

} // namespace

TextureManager::TextureManager(platform::GraphicsDevice* device) : m_device(device ? device : g_device) {}

TextureManager::~TextureManager() {
    Texture* texture = m_textures;
    while (texture) {
        Texture* next = texture->m_next;
        texture->m_manager = nullptr;
        texture->m_next = nullptr;
        texture = next;
    }
    m_textures = nullptr;
}

bool TextureManager::SupportsTextureFormat(PixelFormat format) const {
    if (!g_d3d)
        return true;
    platform::DisplayMode mode;
    PixelFormat display = g_backBufferFormat;
    if (display == PixelFormat::Unknown && g_d3d->GetAdapterDisplayMode(g_adapter, mode))
        display = mode.format;
    return g_d3d->CheckDeviceFormat(g_adapter, platform::DeviceType::Hardware, display,
                                    platform::ResourceUsage::Texture, format);
}

Texture* TextureManager::LoadTexture(const char* name, bool noScaledown) {
    for (Texture* texture = m_textures; texture; texture = texture->m_next)
        if (strcasecmp(texture->m_name.c_str(), name) == 0) {
            texture->AddRef();
            return texture;
        }
    Log("-Attempting to load texture '%s'", name);

    auto file = std::make_unique<platform::MappedFile>();
    platform::MappedFile& bytes = *file;
    bool readable = false;
    try {
        // Pages are read as the picture is checked or decoded: a true-colour one waits for its first draw.
        readable = bytes.Open(name, false);
    } catch (const std::bad_alloc&) {
        return Refused(name, "out of memory for the file's bytes");
    }
    platform::DecodedImage image;
    std::string error;
    int width = 0, height = 0, depth = 0;
    bool decoded = false;
    if (readable && IsPngOrJpeg(bytes.Data(), bytes.Size())) {
        // PNG and JPEG files have no TGA header: the decoded picture gives the size and depth.
        if (!platform::DecodeImage(bytes.Data(), bytes.Size(), image, error))
            return Refused(name, error);
        width = image.width;
        height = image.height;
        depth = image.fileFormat == PixelFormat::A8R8G8B8 ? 32 : 24;
        decoded = true;
    } else {
        if (!readable) {
            Log("-Can't read header for '%s'", name);
            FatalError("Can't read texture '%s'", name);
        }
        // The header from the bytes already read, as ReadTgaHeader reads it from the file.
        TgaHeader header;
        int result = ParseTgaHeader(bytes.Data(), bytes.Size(), header);
        if (result == 0)
            return Refused(name, "shorter than its TGA header");
        width = header.width;
        height = header.height;
        depth = header.pixelDepth;
        // Grey with alpha takes the format of a 32-bit file, so that its alpha is kept.
        if ((header.imageType == 3 || header.imageType == 11) && depth == 16)
            depth = 32;
    }

    PixelFormat format =
        ChooseTextureFormat(depth, [this](PixelFormat f) { return SupportsTextureFormat(f); });
    if (!noScaledown)
        ScaleDownTextureSize(width, height, g_textureScaledown);

    if (!m_device)
        return Refused(name, "no graphics device");
    // A TGA file is checked whole now, so that a bad one is refused at load as the decoder refuses it; a
    // true-colour one is decoded only when the texture is first drawn with, so that a picture no screen
    // has drawn yet takes no memory.
    platform::TgaLayout layout;
    bool deferred = false;
    if (!decoded) {
        if (!platform::InspectTga(bytes.Data(), bytes.Size(), layout, error))
            return Refused(name, error);
        deferred = layout.baseType == 2;
        if (!deferred && !platform::PlaceTgaPixels(bytes.Data(), layout, image, error))
            return Refused(name, error);
    }
    if (!deferred)
        bytes.Close();
    else
        // The pages the check read (and those the system read around them) are read again when the
        // picture is decoded; until then they cost the process nothing.
        bytes.ReleasePages();
    if (format == PixelFormat::P8 && !image.paletted)
        format = SupportsTextureFormat(PixelFormat::A8R8G8B8) ? PixelFormat::A8R8G8B8 : PixelFormat::A4R4G4B4;
    // The device texture is made now, so that a refused one gives no record; its levels are made and
    // filled from the picture when the texture is first drawn with (Texture::GetDeviceTexture), so that a
    // texture only some screen draws costs that screen alone.
    std::unique_ptr<platform::DeviceTexture> deviceTexture =
        platform::CreateEmptyTexture(*m_device, image, width, height, format, error);
    if (!deviceTexture)
        return Refused(name, error);
    const PixelFormat fileFormat = deferred ? platform::TgaFileFormat(layout) : image.fileFormat;

    Texture* texture = new Texture;
    texture->m_deviceTexture = std::move(deviceTexture);
    if (deferred) {
        texture->m_pendingFile = std::move(file);
        texture->m_pendingLayout = std::move(layout);
    } else
        texture->m_pendingImage = std::make_unique<platform::DecodedImage>(std::move(image));
    texture->m_name = name;
    texture->m_manager = this;
    texture->m_next = m_textures;
    m_textures = texture;
    texture->m_width = width;
    texture->m_height = height;
    texture->m_format = format;
    texture->m_bytesPerPixel = BytesPerPixelOf(fileFormat);
    texture->m_hasAlpha = HasAlphaOf(fileFormat);
    texture->m_opaque = IsOpaqueFormat(format);
    texture->m_estimatedBytes =
        static_cast<int>(static_cast<float>(width * height) * 1.33333f) * texture->m_bytesPerPixel;
    Log("-Successfully loaded texture '%s'", name);
    return texture;
}

void TextureManager::Update(float) {
    for (Texture* texture = m_textures; texture; texture = texture->m_next)
        texture->m_usedThisFrame = false;
}

void TextureManager::OnKey(int, bool) {}

void TextureManager::GetStats(int& count, int& bytes, int& usedCount, int& usedBytes) const {
    count = bytes = usedCount = usedBytes = 0;
    for (Texture* texture = m_textures; texture; texture = texture->m_next) {
        ++count;
        bytes += texture->m_estimatedBytes;
        if (texture->m_usedThisFrame) {
            ++usedCount;
            usedBytes += texture->m_estimatedBytes;
        }
    }
}

void TextureManager::LogTextures() const {
    Log("TEXTURES LOADED:");
    int count = 0, total = 0;
    for (Texture* texture = m_textures; texture; texture = texture->m_next) {
        Log("-%s (%dx%d) %dk", texture->m_name.c_str(), texture->m_width, texture->m_height,
            texture->m_estimatedBytes / 1024);
        ++count;
        total += texture->m_estimatedBytes;
    }
    Log("TOTAL of %d textures, %dk bytes", count, total / 1024);
}

void TextureManager::Unlink(Texture* texture) {
    for (Texture** link = &m_textures; *link; link = &(*link)->m_next)
        if (*link == texture) {
            *link = texture->m_next;
            texture->m_next = nullptr;
            return;
        }
}
