/*
 * Translates engine enums into GL constants and wraps GL's error flags and debug labels. The
 * mappings are pure switches without shared state, whereas the error helpers consume the context's
 * error flags. A checked operation therefore runs between ClearErrors and NoError, with no other
 * glGetError call in between.
 */
#include "gfx/gl_util.h"

namespace gfx::gl {

// Each row lists internal format, upload format, upload type, bytes per pixel, bytes per block,
// depth and stencil. Either the pixel size or the block size is zero, which tells uncompressed
// from block-compressed formats.
FormatInfo GetFormatInfo(TEXTURE_FORMAT format) {
    switch (format) {
        case TEX_FORMAT_RGBA8_UNORM: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 0, false, false};
        case TEX_FORMAT_RGBA8_UNORM_SRGB: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 0, false, false};
        // BGRA shares its internal format with RGBA; only the upload format differs, so GL swaps
        // red and blue while reading the pixels.
        case TEX_FORMAT_BGRA8_UNORM: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0, false, false};
        case TEX_FORMAT_BGRA8_UNORM_SRGB: return {GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0, false, false};
        case TEX_FORMAT_R8_UNORM: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 0, false, false};
        case TEX_FORMAT_RG8_UNORM: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 0, false, false};
        case TEX_FORMAT_RGBA16_FLOAT: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 0, false, false};
        case TEX_FORMAT_RGBA32_FLOAT: return {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 0, false, false};
        case TEX_FORMAT_D16_UNORM:
            return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, 0, true, false};
        case TEX_FORMAT_D24_UNORM_S8_UINT:
            // Depth and stencil share one 32-bit word, 24 bits plus 8, hence 4 bytes per pixel and
            // both flags set.
            return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, 0, true, true};
        case TEX_FORMAT_D32_FLOAT: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, 0, true, false};
        // Compressed data is uploaded by internal format alone, so upload format and type stay 0.
        // Sizes count whole 4x4 blocks: a 5x5 BC1 image covers 2x2 blocks of 8 bytes, 32 in total.
        case TEX_FORMAT_BC1_UNORM: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 8, false, false};
        case TEX_FORMAT_BC1_UNORM_SRGB: return {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 0, 0, 0, 8, false, false};
        case TEX_FORMAT_BC2_UNORM: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 16, false, false};
        case TEX_FORMAT_BC2_UNORM_SRGB: return {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 0, 16, false, false};
        case TEX_FORMAT_BC3_UNORM: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 16, false, false};
        case TEX_FORMAT_BC3_UNORM_SRGB: return {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 0, 16, false, false};
        case TEX_FORMAT_BC4_UNORM: return {GL_COMPRESSED_RED_RGTC1, 0, 0, 0, 8, false, false};
        case TEX_FORMAT_BC5_UNORM: return {GL_COMPRESSED_RG_RGTC2, 0, 0, 0, 16, false, false};
        case TEX_FORMAT_BC7_UNORM: return {GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 0, 16, false, false};
        case TEX_FORMAT_BC7_UNORM_SRGB: return {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, 0, 16, false, false};
        default: return {};
    }
}

// Must agree with the sRGB internal formats in GetFormatInfo; a new sRGB format has to be added to
// both switches.
bool IsSrgb(TEXTURE_FORMAT format) {
    switch (format) {
        case TEX_FORMAT_RGBA8_UNORM_SRGB:
        case TEX_FORMAT_BGRA8_UNORM_SRGB:
        case TEX_FORMAT_BC1_UNORM_SRGB:
        case TEX_FORMAT_BC2_UNORM_SRGB:
        case TEX_FORMAT_BC3_UNORM_SRGB:
        case TEX_FORMAT_BC7_UNORM_SRGB:
            return true;
        default:
            return false;
    }
}

GLenum ComparisonFunc(COMPARISON_FUNCTION func) {
    switch (func) {
        case COMPARISON_FUNC_NEVER: return GL_NEVER;
        case COMPARISON_FUNC_LESS: return GL_LESS;
        case COMPARISON_FUNC_EQUAL: return GL_EQUAL;
        case COMPARISON_FUNC_LESS_EQUAL: return GL_LEQUAL;
        case COMPARISON_FUNC_GREATER: return GL_GREATER;
        case COMPARISON_FUNC_NOT_EQUAL: return GL_NOTEQUAL;
        case COMPARISON_FUNC_GREATER_EQUAL: return GL_GEQUAL;
        case COMPARISON_FUNC_ALWAYS: return GL_ALWAYS;
    }
    // Reached only by a value outside the enum; the comparison then passes everything.
    return GL_ALWAYS;
}

GLenum BlendFactor(BLEND_FACTOR factor) {
    switch (factor) {
        case BLEND_FACTOR_ZERO: return GL_ZERO;
        case BLEND_FACTOR_ONE: return GL_ONE;
        case BLEND_FACTOR_SRC_COLOR: return GL_SRC_COLOR;
        case BLEND_FACTOR_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_FACTOR_SRC_ALPHA: return GL_SRC_ALPHA;
        case BLEND_FACTOR_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_FACTOR_DEST_ALPHA: return GL_DST_ALPHA;
        case BLEND_FACTOR_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_FACTOR_DEST_COLOR: return GL_DST_COLOR;
        case BLEND_FACTOR_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    }
    // A value outside the enum leaves its operand unscaled.
    return GL_ONE;
}

GLenum BlendOperation(BLEND_OPERATION op) {
    switch (op) {
        case BLEND_OPERATION_ADD: return GL_FUNC_ADD;
        case BLEND_OPERATION_SUBTRACT: return GL_FUNC_SUBTRACT;
        case BLEND_OPERATION_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case BLEND_OPERATION_MIN: return GL_MIN;
        case BLEND_OPERATION_MAX: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

void ClearErrors() {
    // The condition does the work, as each glGetError call returns and clears one flag. The cap of
    // 64 ends the loop even if GL keeps reporting an error, as it may without a usable context.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Reads the flags until none is left, so the errors are gone afterwards and a second call straight
// away returns true.
bool NoError() {
    bool ok = true;
    for (int i = 0; i < 64; ++i) {
        if (glGetError() == GL_NO_ERROR) break;
        ok = false;
    }
    return ok;
}

void Label(GLenum identifier, GLuint name, const std::string& label) {
    // The entry point is a pointer that stays null where the context offers no debug labels;
    // labelling is then skipped.
    if (label.empty() || !glObjectLabel) return;
    GLint maxLength = 0;
    glGetIntegerv(GL_MAX_LABEL_LENGTH, &maxLength);
    // GL rejects a label whose length is not below the limit. With a limit of 256, a 300-character
    // label is cut to 255, while one of 255 passes whole. If the limit reads as 0, the full length
    // is used.
    const GLsizei length = static_cast<GLsizei>(
        maxLength > 0 && label.size() >= static_cast<size_t>(maxLength) ? maxLength - 1 : label.size());
    glObjectLabel(identifier, name, length, label.c_str());
}

}  // namespace gfx::gl
