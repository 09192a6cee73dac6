// The splash picture built into the launcher: a JPEG made at build time, decoded on first use.
#include "launcher/Form1.h"

#include <cstddef>
#include <cstdio>

extern const unsigned char kSplashPictureJpeg[];
extern const size_t kSplashPictureJpegSize;

const platform::RgbImage& GetSplashPicture() {
    static const platform::RgbImage picture = [] {
        platform::RgbImage image;
        std::string error;
        if (!platform::DecodeJpeg(kSplashPictureJpeg, kSplashPictureJpegSize, image, error))
            std::fprintf(stderr, "Autorun: the built-in splash picture does not decode: %s\n", error.c_str());
        return image;
    }();
    return picture;
}
