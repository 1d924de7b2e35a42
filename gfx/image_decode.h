// Decoding of texture files held in memory into pixel levels, before any GPU work. Every
// decoder checks the image size against the limits before it allocates pixels and never
// reads past the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/decoded_image.h"

namespace gfx {

// Picks the decoder from the leading bytes: PNG, JPEG, TIFF, DDS, HDR, BMP, else TGA. KTX and
// SGI files are refused.
bool DecodeImage(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image);

// The DDS reader alone (2D textures, uncompressed and BC formats).
bool DecodeDDS(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image);

// Radiance HDR files: the signature, and the reader alone (RGBE pixels to RGBA32F).
bool IsHDR(const uint8_t* bytes, size_t size);
bool DecodeHDR(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image);

}  // namespace gfx
