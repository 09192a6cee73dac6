// Textures from picture files, in the stead of a texture-from-file utility: the picture is decoded, resized
// with a box filter to the size asked for, converted to the format asked for and given a full chain of
// box-filtered mip levels. The file's own pixel format is reported for the statistics.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/image/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// TGA, PNG or JPEG, told apart by their signatures (anything else is read as TGA). False with the
// decoder's reason in error for a picture it refuses, out of memory included.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);
// Each target pixel is the mean of the source pixels it covers (the nearest one when enlarging); paletted
// pictures keep their palette and take the first index of each block.
DecodedImage ResizeImage(const DecodedImage& image, int width, int height);
// Writes count colours in format (A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4,
// L8); channels are rounded to the nearest level.
void ConvertPixels(const Argb* colours, int count, PixelFormat format, uint8_t* out);

struct TextureFromFile {
    std::unique_ptr<DeviceTexture> texture;
    PixelFormat fileFormat = PixelFormat::Unknown;
    int fileWidth = 0;
    int fileHeight = 0;
};

// Makes the device texture of width x height in format with its full chain of levels, none of them filled:
// null with the reason in error when the sizes are bad, a P8 texture is asked of a picture without a
// palette or the device refuses the texture. A P8 texture takes the picture's palette.
std::unique_ptr<DeviceTexture> CreateEmptyTexture(GraphicsDevice& device, const DecodedImage& image,
                                                  int width, int height, PixelFormat format,
                                                  std::string& error);
// Fills every level of a texture made by CreateEmptyTexture from the same picture: level 0 is the picture
// resized to the texture's size, each further level the box-filtered halving of the one above it, each
// converted to the texture's format. Out of memory is a failure with its reason.
bool FillTextureLevels(DeviceTexture& texture, const DecodedImage& image, std::string& error);
// The same, but the picture's own storage is used for the smaller levels: it is left holding one of them.
bool FillTextureLevelsSpending(DeviceTexture& texture, DecodedImage& image, std::string& error);
// Makes a texture of width x height in format with the full mip chain from a decoded picture (the two
// steps above). A P8
// texture needs a paletted picture (its indices and palette are kept); other formats take any picture.
// Out of memory is a failure with its reason, like a refused texture.
bool CreateTextureFromImage(GraphicsDevice& device, const DecodedImage& image, int width, int height,
                            PixelFormat format, TextureFromFile& out, std::string& error);
// The same from a file (a name as the game writes it). False with the reason in error when the file cannot
// be read or decoded or the device refuses the texture.
bool CreateTextureFromFile(GraphicsDevice& device, const char* path, int width, int height,
                           PixelFormat format, TextureFromFile& out, std::string& error);

} // namespace platform
