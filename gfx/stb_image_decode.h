// TGA and BMP files through stb_image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/decoded_image.h"

namespace gfx {

// Both become RGBA8; files whose pixels do not all lie in the input are refused.
bool DecodeWithStb(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image);

}  // namespace gfx
