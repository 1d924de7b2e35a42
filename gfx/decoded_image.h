// The pixel levels a texture file decodes to, and the limits every decoder checks before it
// allocates them.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/types.h"

namespace gfx {

struct DecodeLimits {
    uint32_t maxDimension = 16384;
    uint64_t maxBytes = 256ull << 20;  // all levels together
};

struct DecodedImage {
    struct Level {
        uint64_t offset = 0;  // into data
        uint64_t size = 0;
        uint64_t stride = 0;  // bytes per row, or per row of 4x4 blocks
    };
    TEXTURE_FORMAT format = TEX_FORMAT_UNKNOWN;  // RGBA8 (8-bit files), RGBA32F (HDR) or a DDS format
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Level> levels;  // from level 0; DDS files may bring several
    std::vector<uint8_t> data;
};

// Whether width x height fits the limits at that many bytes per pixel.
inline bool FitsLimits(uint64_t width, uint64_t height, uint64_t bytesPerPixel, const DecodeLimits& limits) {
    if (width == 0 || height == 0 || width > limits.maxDimension || height > limits.maxDimension) return false;
    return width * height * bytesPerPixel <= limits.maxBytes;
}

}  // namespace gfx
