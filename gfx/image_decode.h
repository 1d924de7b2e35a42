// Decoding of texture files held in memory into pixel levels, before any GPU work. Every
// decoder checks the image size against the limits before it allocates pixels and never
// reads past the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/decoded_image.h"

namespace gfx {

// Picks the decoder from the leading bytes: PNG, JPEG, TIFF, DDS, BMP, HDR, else TGA.
bool DecodeImage(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image);

// The DDS reader alone (2D textures, uncompressed and BC formats).
bool DecodeDDS(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image);

}  // namespace gfx
