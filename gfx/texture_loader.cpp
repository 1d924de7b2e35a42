/*
 * Carries a texture file to a device texture: the bytes are read whole, decoded, altered in place
 * as the load options ask, then uploaded. The helpers work on the decoded image through each
 * level's offset, size and stride, before the texture exists. Mip levels come either from the file
 * or from GL, which generates them after the upload. A failure at any step gives an empty pointer.
 */
#include "gfx/texture_loader.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

#include "core/files/file_read.h"
#include "gfx/image_decode.h"

namespace gfx {

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
    return ReadRegularFile(path, bytes, fileLimits::kTexture, nullptr) == ReadResult::Ok && !bytes.empty();
}

// Formats without an sRGB twin come back unchanged, so IsSRGB has no effect on float images.
TEXTURE_FORMAT AsSRGB(TEXTURE_FORMAT f) {
    switch (f) {
        case TEX_FORMAT_RGBA8_UNORM: return TEX_FORMAT_RGBA8_UNORM_SRGB;
        case TEX_FORMAT_BGRA8_UNORM: return TEX_FORMAT_BGRA8_UNORM_SRGB;
        case TEX_FORMAT_BC1_UNORM: return TEX_FORMAT_BC1_UNORM_SRGB;
        case TEX_FORMAT_BC2_UNORM: return TEX_FORMAT_BC2_UNORM_SRGB;
        case TEX_FORMAT_BC3_UNORM: return TEX_FORMAT_BC3_UNORM_SRGB;
        case TEX_FORMAT_BC7_UNORM: return TEX_FORMAT_BC7_UNORM_SRGB;
        default: return f;
    }
}

// Relies on the block formats being contiguous in TEXTURE_FORMAT; another kind of format must not
// be added between them.
bool IsBlockFormat(TEXTURE_FORMAT f) { return f >= TEX_FORMAT_BC1_UNORM && f <= TEX_FORMAT_BC7_UNORM_SRGB; }

// Swaps rows from the ends inwards, in every level: of 5 rows, 0 and 4 then 1 and 3 change places
// and row 2 stays. Each level needs a nonzero stride and at least one row.
void FlipRows(DecodedImage& image) {
    for (const DecodedImage::Level& level : image.levels) {
        const uint64_t rows = level.size / level.stride;
        uint8_t* base = image.data.data() + level.offset;
        for (uint64_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(base + top * level.stride, base + (top + 1) * level.stride, base + bottom * level.stride);
    }
}

// Alpha is the fourth component in RGBA and BGRA alike, so one loop serves both. The + 127 rounds
// to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Other formats are left as they
// are.
void Premultiply(DecodedImage& image) {
    const DecodedImage::Level& level = image.levels.front();
    if (image.format == TEX_FORMAT_RGBA8_UNORM || image.format == TEX_FORMAT_BGRA8_UNORM) {
        uint8_t* p = image.data.data() + level.offset;
        for (uint64_t i = 0; i + 4 <= level.size; i += 4)
            for (int c = 0; c < 3; ++c) p[i + c] = static_cast<uint8_t>((p[i + c] * p[i + 3] + 127) / 255);
    } else if (image.format == TEX_FORMAT_RGBA32_FLOAT) {
        uint8_t* p = image.data.data() + level.offset;
        for (uint64_t i = 0; i + 16 <= level.size; i += 16) {
            float texel[4];
            std::memcpy(texel, p + i, sizeof texel);
            for (int c = 0; c < 3; ++c) texel[c] *= texel[3];
            std::memcpy(p + i, texel, sizeof texel);
        }
    }
}

}  // namespace

RefPtr<Texture> CreateTextureFromFile(const char* path, const TextureLoadInfo& info, Device& device) {
    if (!path || !*path) return {};
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) return {};
    DecodeLimits limits;
    // An image larger than the device allows is thus refused by the decoder rather than at texture
    // creation.
    limits.maxDimension = std::min(limits.maxDimension, device.GetMaxTextureSize());
    DecodedImage image;
    if (!DecodeImage(bytes.data(), bytes.size(), limits, image)) return {};
    bytes = {};

    const bool block = IsBlockFormat(image.format);
    // Block-compressed rows cannot be flipped by swapping rows; such files load as stored.
    if (info.FlipVertically && !block) FlipRows(image);
    // Only single-level images: mipmaps generated afterwards average premultiplied texels.
    if (info.PremultiplyAlpha && image.levels.size() == 1) Premultiply(image);

    TextureDesc desc;
    desc.Name = info.Name;
    desc.Width = image.width;
    desc.Height = image.height;
    // Only the format changes, not the bytes: sampling then converts to linear.
    desc.Format = info.IsSRGB ? AsSRGB(image.format) : image.format;
    desc.BindFlags = info.BindFlags;
    desc.Usage = info.Usage;
    const bool generate = info.GenerateMips && image.levels.size() == 1 && !block;
    // 0 asks for the full chain, 9 levels for 256x256, of which only level 0 is supplied here.
    desc.MipLevels = generate ? 0 : static_cast<uint32_t>(image.levels.size());

    std::vector<TextureSubResData> levels;
    // These pointers refer into image.data, which must stay unchanged until CreateTexture returns.
    for (const DecodedImage::Level& level : image.levels)
        levels.push_back({image.data.data() + level.offset, level.stride});
    const TextureData data{levels.data(), static_cast<uint32_t>(levels.size())};
    RefPtr<Texture> texture = device.CreateTexture(desc, &data);
    // A 1x1 texture has nothing to generate. The call takes the texture by name, so no binding is
    // disturbed.
    if (texture && generate && texture->GetDesc().MipLevels > 1) glGenerateTextureMipmap(texture->GetNativeHandle());
    return texture;
}

}  // namespace gfx
