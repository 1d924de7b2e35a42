/*
 * Decodes TGA and BMP bytes into a single-level RGBA8 image, with stb_image compiled privately
 * into this unit. DecodeWithStb orders its steps by cost: header query, limits, a check that the
 * pixels are all present, and only then the decoding. The completeness checks parse the headers
 * themselves and pass the kinds they do not judge on to stb_image. The caller's image is written
 * only once decoding has succeeded.
 */
#include "gfx/stb_image_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

namespace gfx {

namespace {

// Little-endian whatever the host's byte order; callers check beforehand that the bytes exist.
uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// stb_image reads zeros past the end of its input, so a TGA must hold all its pixels: stored
// ones in full, run-length ones as packets that cover the image.
bool TgaComplete(const uint8_t* bytes, size_t size, int width, int height) {
    if (size < 18) return false;
    const int type = bytes[2];
    // The palette lies between the ID field and the pixels, its entries rounded up to whole bytes:
    // 256 entries of 24 bits take 256 * 3 = 768 bytes.
    const uint64_t colorMap = bytes[1] ? uint64_t(U16(bytes + 5)) * ((bytes[7] + 7) / 8) : 0;
    const uint64_t pixelBytes = (bytes[16] + 7) / 8;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    uint64_t at = 18 + uint64_t(bytes[0]) + colorMap;
    if (type == 1 || type == 2 || type == 3) return at + pixels * pixelBytes <= size;
    if (type != 9 && type != 10 && type != 11) return true;  // stb_image refuses it
    for (uint64_t done = 0; done < pixels;) {
        if (at >= size) return false;
        const uint8_t packet = bytes[at++];
        // The low seven bits hold the pixel count less one, the top bit marks a run. With 4-byte
        // pixels, 0x83 is 4 pixels from 4 bytes and 0x03 is 4 pixels from 16.
        const uint64_t count = (packet & 0x7f) + 1u;
        at += packet & 0x80 ? pixelBytes : count * pixelBytes;
        done += count;
    }
    // The loop tests only where a packet starts; this catches a last packet whose pixels run past
    // the end.
    return at <= size;
}

// An uncompressed BMP must hold its whole pixel array after its headers.
bool BmpComplete(const uint8_t* bytes, size_t size) {
    if (size < 26) return false;
    const uint64_t headerSize = U32(bytes + 14);
    uint64_t width = 0, height = 0, bitsPerPixel = 0, compression = 0;
    if (headerSize == 12) {
        width = U16(bytes + 18);
        height = U16(bytes + 20);
        bitsPerPixel = U16(bytes + 24);
    } else {
        if (size < 34) return false;
        // Widened before negation, since the lowest int32_t has no positive counterpart.
        const int32_t w = static_cast<int32_t>(U32(bytes + 18)), h = static_cast<int32_t>(U32(bytes + 22));
        width = static_cast<uint64_t>(w < 0 ? -int64_t(w) : w);
        height = static_cast<uint64_t>(h < 0 ? -int64_t(h) : h);  // negative: rows from the top
        bitsPerPixel = U16(bytes + 28);
        compression = U32(bytes + 30);
    }
    if (compression != 0 && compression != 3 && compression != 6) return true;  // stb_image decides
    const uint64_t start = std::max<uint64_t>(U32(bytes + 10), 14 + headerSize);
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12 bytes.
    const uint64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    // Dividing the space left avoids height * rowBytes, which could overflow with hostile-sized
    // headers; a zero rowBytes must not become the divisor.
    return start <= size && height <= (size - start) / (rowBytes ? rowBytes : 1);
}

}  // namespace

bool DecodeWithStb(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    if (size > static_cast<size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return false;
    if (width <= 0 || height <= 0 || !FitsLimits(uint64_t(width), uint64_t(height), 4, limits)) return false;
    const bool bmp = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    // TGA has no signature at its start, so whatever lacks "BM" is checked as one.
    if (bmp ? !BmpComplete(bytes, size) : !TgaComplete(bytes, size, width, height)) return false;

    int w = 0, h = 0;
    // The 4 forces RGBA output; channels receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels) return false;
    if (w != width || h != height) {
        stbi_image_free(pixels);
        return false;
    }
    const uint64_t total = uint64_t(w) * h * 4;
    image.data.resize(total);
    std::memcpy(image.data.data(), pixels, total);
    stbi_image_free(pixels);
    image.format = TEX_FORMAT_RGBA8_UNORM;
    image.width = static_cast<uint32_t>(w);
    image.height = static_cast<uint32_t>(h);
    image.levels = {{0, total, uint64_t(w) * 4}};
    return true;
}

}  // namespace gfx
