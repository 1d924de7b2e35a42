// Texture files to device textures: PNG, JPEG, TIFF, TGA, BMP, HDR and DDS.
#pragma once

#include <string>

#include "gfx/device.h"

namespace gfx {

struct TextureLoadInfo {
    std::string Name;  // debug label; empty: none
    USAGE Usage = USAGE_IMMUTABLE;
    BIND_FLAGS BindFlags = BIND_SHADER_RESOURCE;
    bool GenerateMips = true;  // full chain from level 0 (DDS files bring their own levels)
    bool IsSRGB = false;       // 8-bit colour data is sRGB encoded
    bool FlipVertically = false;
    bool PremultiplyAlpha = false;  // colour values multiplied by alpha as stored (8-bit and float images)
};

// Reads and decodes the file and creates the texture; empty when the file is missing, not a
// regular file, larger than fileLimits::kTexture, unreadable, truncated, of an unknown kind or
// too large for the device.
RefPtr<Texture> CreateTextureFromFile(const char* path, const TextureLoadInfo& info, Device& device);

}  // namespace gfx
