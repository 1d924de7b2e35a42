/*
 * Decodes TGA, BMP and HDR data from memory with an stb_image compiled privately into this source.
 * DecodeWithStb reads the header first, applies the limits and the TGA length check, and only then
 * decodes and copies the pixels.
 */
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
// Equal to the default maxDimension; raising that limit alone would not admit larger files here.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

namespace gfx {

namespace {

// stb_image reads zeros past the end of its input; an uncompressed TGA must hold all its pixels.
bool TgaComplete(const uint8_t* bytes, size_t size, int width, int height) {
    if (size < 18) return false;
    const int type = bytes[2];
    if (type != 1 && type != 2 && type != 3) return true;  // run-length encoded: sizes unknown up front
    // The colour map size is its entry count times the entry size in whole bytes: 256 entries of
    // 24 bits take 768 bytes.
    const uint64_t colorMap = bytes[1] ? uint64_t(bytes[5] | bytes[6] << 8) * ((bytes[7] + 7) / 8) : 0;
    // Bits round up to bytes, so 15-bit pixels count 2.
    const uint64_t pixels = uint64_t(width) * uint64_t(height) * ((bytes[16] + 7) / 8);
    return 18 + uint64_t(bytes[0]) + colorMap + pixels <= size;
}

}  // namespace

bool DecodeWithStb(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    // stb_image takes the length as an int.
    if (size > static_cast<size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return false;
    const bool hdr = stbi_is_hdr_from_memory(bytes, length) != 0;
    const uint32_t bpp = hdr ? 16 : 4;
    if (width <= 0 || height <= 0 || !FitsLimits(uint64_t(width), uint64_t(height), bpp, limits)) return false;
    // With only three formats compiled in, what is neither HDR nor starts with BM must be TGA.
    const bool tga = !hdr && !(size >= 2 && bytes[0] == 'B' && bytes[1] == 'M');
    if (tga && !TgaComplete(bytes, size, width, height)) return false;

    int w = 0, h = 0;
    // The final 4 forces four channels whatever the file holds, matching bpp.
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
