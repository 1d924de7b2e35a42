#include "gfx/stb_image_decode.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

namespace gfx {

bool DecodeWithStb(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    if (size > static_cast<size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return false;
    const bool hdr = stbi_is_hdr_from_memory(bytes, length) != 0;
    const uint32_t bpp = hdr ? 16 : 4;
    if (width <= 0 || height <= 0 || !FitsLimits(uint64_t(width), uint64_t(height), bpp, limits)) return false;

    int w = 0, h = 0;
    void* pixels = hdr ? static_cast<void*>(stbi_loadf_from_memory(bytes, length, &w, &h, &channels, 4))
                       : static_cast<void*>(stbi_load_from_memory(bytes, length, &w, &h, &channels, 4));
    if (!pixels) return false;
    if (w != width || h != height) {
        stbi_image_free(pixels);
        return false;
    }
    const uint64_t total = uint64_t(w) * h * bpp;
    image.data.resize(total);
    std::memcpy(image.data.data(), pixels, total);
    stbi_image_free(pixels);
    image.format = hdr ? TEX_FORMAT_RGBA32_FLOAT : TEX_FORMAT_RGBA8_UNORM;
    image.width = static_cast<uint32_t>(w);
    image.height = static_cast<uint32_t>(h);
    image.levels = {{0, total, uint64_t(w) * bpp}};
    return true;
}

}  // namespace gfx
