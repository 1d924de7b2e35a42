// TGA, BMP and HDR files through stb_image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/decoded_image.h"

namespace gfx {

// 8-bit files become RGBA8, HDR files RGBA32F.
bool DecodeWithStb(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image);

}  // namespace gfx
