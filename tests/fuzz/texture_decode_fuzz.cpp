// Texture files from outside: the decoders (DDS and the library headers) on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "gfx/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::DecodeLimits limits;
    limits.maxDimension = 2048;
    limits.maxBytes = 16u << 20;
    gfx::DecodedImage image;
    if (gfx::DecodeImage(data, size, limits, image)) {
        // Every level the decoder reports lies inside its pixel data.
        for (const gfx::DecodedImage::Level& level : image.levels)
            if (level.offset > image.data.size() || level.size > image.data.size() - level.offset) __builtin_trap();
    }
    gfx::DecodeDDS(data, size, limits, image);
    return 0;
}
