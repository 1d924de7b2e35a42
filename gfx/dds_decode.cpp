// Reader of DirectDraw Surface files: 2D textures with their mip levels.
#include <algorithm>
#include <cstring>

#include "gfx/image_decode.h"

namespace gfx {

namespace {

// Packs the characters with the first in the lowest byte, matching ReadU32 on the same four bytes:
// DXT1 becomes 0x31545844. Being constexpr lets it serve as a case label.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Assembling single bytes makes the result independent of the host's byte order and of the
// pointer's alignment.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr size_t kHeaderSize = 124;
constexpr size_t kDx10Size = 20;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRGB = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cubemap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

// How the stored pixels become the texture's: kept as they are, or widened to RGBA8.
enum class Convert { None, BGR24, BGRX32, L8 };

// A recognised format has exactly one of blockBytes and pixelBytes non-zero, and LevelSize chooses
// its formula by that. The sizes describe the file, not the result: 24-bit BGR has pixelBytes 3
// but decodes to 4 bytes per pixel. A default value means unsupported.
struct Format {
    TEXTURE_FORMAT format = TEX_FORMAT_UNKNOWN;
    uint32_t blockBytes = 0;  // 4x4 block formats
    uint32_t pixelBytes = 0;  // bytes per stored pixel otherwise
    Convert convert = Convert::None;
};

// Every format listed here is copied without conversion; other codes give the default Format,
// which DecodeDDS rejects.
Format FromDxgi(uint32_t dxgi) {
    switch (dxgi) {
        case 2: return {TEX_FORMAT_RGBA32_FLOAT, 0, 16};
        case 10: return {TEX_FORMAT_RGBA16_FLOAT, 0, 8};
        case 28: return {TEX_FORMAT_RGBA8_UNORM, 0, 4};
        case 29: return {TEX_FORMAT_RGBA8_UNORM_SRGB, 0, 4};
        case 49: return {TEX_FORMAT_RG8_UNORM, 0, 2};
        case 61: return {TEX_FORMAT_R8_UNORM, 0, 1};
        case 71: return {TEX_FORMAT_BC1_UNORM, 8, 0};
        case 72: return {TEX_FORMAT_BC1_UNORM_SRGB, 8, 0};
        case 74: return {TEX_FORMAT_BC2_UNORM, 16, 0};
        case 75: return {TEX_FORMAT_BC2_UNORM_SRGB, 16, 0};
        case 77: return {TEX_FORMAT_BC3_UNORM, 16, 0};
        case 78: return {TEX_FORMAT_BC3_UNORM_SRGB, 16, 0};
        case 80: return {TEX_FORMAT_BC4_UNORM, 8, 0};
        case 83: return {TEX_FORMAT_BC5_UNORM, 16, 0};
        case 87: return {TEX_FORMAT_BGRA8_UNORM, 0, 4};
        case 91: return {TEX_FORMAT_BGRA8_UNORM_SRGB, 0, 4};
        case 98: return {TEX_FORMAT_BC7_UNORM, 16, 0};
        case 99: return {TEX_FORMAT_BC7_UNORM_SRGB, 16, 0};
        default: return {};
    }
}

// Handles files without the extra DX10 header. A four-character code takes precedence over the bit
// masks, and unknown codes or masks give the default Format.
Format FromPixelFormat(const uint8_t* pf) {
    const uint32_t flags = ReadU32(pf + 4), fourcc = ReadU32(pf + 8), bits = ReadU32(pf + 12);
    const uint32_t r = ReadU32(pf + 16), g = ReadU32(pf + 20), b = ReadU32(pf + 24), a = ReadU32(pf + 28);
    if (flags & kPfFourCC) {
        switch (fourcc) {
            case FourCC('D', 'X', 'T', '1'): return {TEX_FORMAT_BC1_UNORM, 8, 0};
            // DXT2 shares its block layout with DXT3, and DXT4 with DXT5, so each pair maps to one
            // format.
            case FourCC('D', 'X', 'T', '2'):
            case FourCC('D', 'X', 'T', '3'): return {TEX_FORMAT_BC2_UNORM, 16, 0};
            case FourCC('D', 'X', 'T', '4'):
            case FourCC('D', 'X', 'T', '5'): return {TEX_FORMAT_BC3_UNORM, 16, 0};
            case FourCC('A', 'T', 'I', '1'):
            case FourCC('B', 'C', '4', 'U'): return {TEX_FORMAT_BC4_UNORM, 8, 0};
            case FourCC('A', 'T', 'I', '2'):
            case FourCC('B', 'C', '5', 'U'): return {TEX_FORMAT_BC5_UNORM, 16, 0};
            default: return {};
        }
    }
    const bool alpha = (flags & kPfAlphaPixels) != 0;
    if (flags & kPfRGB) {
        // Red in the lowest byte is already RGBA order. Without the alpha flag the fourth byte has
        // no defined meaning, so Widen replaces it with 255.
        if (bits == 32 && r == 0xff && g == 0xff00 && b == 0xff0000 && (!alpha || a == 0xff000000u))
            return {TEX_FORMAT_RGBA8_UNORM, 0, 4, alpha ? Convert::None : Convert::BGRX32};
        // Blue in the lowest byte can be kept as BGRA only when the alpha mask covers the top
        // byte; otherwise the pixels are reordered and made opaque.
        if (bits == 32 && r == 0xff0000 && g == 0xff00 && b == 0xff)
            return alpha && a == 0xff000000u ? Format{TEX_FORMAT_BGRA8_UNORM, 0, 4}
                                             : Format{TEX_FORMAT_RGBA8_UNORM, 0, 4, Convert::BGRX32};
        if (bits == 24 && r == 0xff0000 && g == 0xff00 && b == 0xff) return {TEX_FORMAT_RGBA8_UNORM, 0, 3, Convert::BGR24};
        return {};
    }
    // Grey is widened to three equal channels, since a one-channel texture would sample as red.
    if ((flags & kPfLuminance) && bits == 8 && r == 0xff) return {TEX_FORMAT_RGBA8_UNORM, 0, 1, Convert::L8};
    return {};
}

// Partial blocks count as whole ones. A 10x5 level with 8-byte blocks has a stride of 3 * 8 = 24
// and 2 rows, 48 bytes in all; with 4-byte pixels it has a stride of 40 and 5 rows.
void LevelSize(const Format& f, uint32_t w, uint32_t h, uint64_t& stride, uint64_t& rows) {
    if (f.blockBytes) {
        stride = uint64_t((w + 3) / 4) * f.blockBytes;
        rows = (h + 3) / 4;
    } else {
        stride = uint64_t(w) * f.pixelBytes;
        rows = h;
    }
}

// Widens one level of stored pixels to RGBA8. The 32-bit case with masks R=0xff is already
// RGBA and only needs its X byte made opaque; with R=0xff0000 it is BGRX.
void Widen(const Format& f, bool rgbOrder, const uint8_t* src, uint32_t w, uint32_t h, uint8_t* dst) {
    // Source rows are read as tightly packed, the same layout that LevelSize computes, so one
    // running index covers the level.
    const uint64_t n = uint64_t(w) * h;
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t* d = dst + i * 4;
        switch (f.convert) {
            case Convert::BGR24: {
                const uint8_t* s = src + i * 3;
                d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
                break;
            }
            case Convert::BGRX32: {
                const uint8_t* s = src + i * 4;
                if (rgbOrder) d[0] = s[0], d[1] = s[1], d[2] = s[2];
                else d[0] = s[2], d[1] = s[1], d[2] = s[0];
                d[3] = 255;
                break;
            }
            case Convert::L8:
                d[0] = d[1] = d[2] = src[i], d[3] = 255;
                break;
            case Convert::None:
                break;
        }
    }
}

}  // namespace

// Parses the headers, settles the format, measures all levels, and only then allocates and copies.
// The image is cleared first and filled after the last check, so a false return leaves it empty.
bool DecodeDDS(const uint8_t* bytes, size_t size, const DecodeLimits& limits, DecodedImage& image) {
    image = {};
    // The length test comes first because the header fields below are read without further bounds
    // checks.
    if (!bytes || size < 4 + kHeaderSize || ReadU32(bytes) != FourCC('D', 'D', 'S', ' ')) return false;
    const uint8_t* h = bytes + 4;
    if (ReadU32(h) != kHeaderSize || ReadU32(h + 72) != 32) return false;
    const uint32_t flags = ReadU32(h + 4), height = ReadU32(h + 8), width = ReadU32(h + 12);
    const uint32_t caps2 = ReadU32(h + 108);
    if (caps2 & (kCaps2Cubemap | kCaps2Volume)) return false;
    if (width == 0 || height == 0 || width > limits.maxDimension || height > limits.maxDimension) return false;

    size_t offset = 4 + kHeaderSize;
    Format format;
    const uint8_t* pf = h + 72;
    if ((ReadU32(pf + 4) & kPfFourCC) && ReadU32(pf + 8) == FourCC('D', 'X', '1', '0')) {
        // The extra header sits between the main header and the pixels, so it needs its own length
        // check and moves the pixel offset from 128 to 148.
        if (size < offset + kDx10Size) return false;
        const uint8_t* dx10 = bytes + offset;
        const uint32_t dimension = ReadU32(dx10 + 4), misc = ReadU32(dx10 + 8), arraySize = ReadU32(dx10 + 12);
        // An array size of 0 is accepted as well as 1.
        if (dimension != 3 || (misc & 0x4) || arraySize > 1) return false;  // 2D, no cube, one slice
        format = FromDxgi(ReadU32(dx10));
        offset += kDx10Size;
    } else {
        format = FromPixelFormat(pf);
    }
    if (format.format == TEX_FORMAT_UNKNOWN) return false;
    // Both 32-bit orders share Convert::BGRX32, so the red mask has to tell Widen which one the
    // file holds.
    const bool rgbOrder = format.convert == Convert::BGRX32 && ReadU32(pf + 16) == 0xff;

    // Counts the halvings down to 1: 256x64 takes 8 steps from 256, so its full chain has 9
    // levels.
    uint32_t fullChain = 1;
    for (uint32_t s = std::max(width, height); s > 1; s /= 2) ++fullChain;
    uint32_t mips = (flags & kFlagMipCount) ? ReadU32(h + 24) : 1;
    // A stored count of 0 becomes 1, and one longer than the full chain is cut, which also keeps
    // the shifts by level below 32.
    mips = std::clamp(mips, 1u, fullChain);

    // Sizes of every stored level first, against the input and the limits.
    uint64_t stored = 0, decoded = 0;
    for (uint32_t level = 0; level < mips; ++level) {
        // The shorter side reaches 0 before the longer one and is held at 1: level 7 of 256x64 is
        // 2x1.
        const uint32_t w = std::max(1u, width >> level), hh = std::max(1u, height >> level);
        uint64_t stride = 0, rows = 0;
        LevelSize(format, w, hh, stride, rows);
        stored += stride * rows;
        // The two totals differ when pixels are widened: a 4x4 level of 24-bit BGR is 48 bytes
        // stored and 64 decoded.
        decoded += format.convert == Convert::None ? stride * rows : uint64_t(w) * hh * 4;
    }
    // The subtraction cannot wrap, as size was checked against each header that offset has passed.
    // The copy loop has no bounds checks of its own and relies on this one; extra bytes after the
    // last level are ignored.
    if (stored > size - offset || decoded > limits.maxBytes) return false;

    image.format = format.format;
    image.width = width;
    image.height = height;
    image.data.resize(decoded);
    uint64_t out = 0;
    const uint8_t* src = bytes + offset;
    for (uint32_t level = 0; level < mips; ++level) {
        const uint32_t w = std::max(1u, width >> level), hh = std::max(1u, height >> level);
        uint64_t stride = 0, rows = 0;
        LevelSize(format, w, hh, stride, rows);
        DecodedImage::Level l;
        // Levels lie back to back in image.data, largest first, with offsets counted from its
        // start.
        l.offset = out;
        if (format.convert == Convert::None) {
            l.stride = stride;
            l.size = stride * rows;
            std::memcpy(image.data.data() + out, src, l.size);
        } else {
            l.stride = uint64_t(w) * 4;
            l.size = l.stride * hh;
            Widen(format, rgbOrder, src, w, hh, image.data.data() + out);
        }
        // Input advances by the stored size and output by the decoded size: a 4x4 grey level moves
        // src by 16 and out by 64.
        src += stride * rows;
        out += l.size;
        image.levels.push_back(l);
    }
    return true;
}

}  // namespace gfx
