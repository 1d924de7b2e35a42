// GL details shared by the device's source files: format table, enum mapping, error checks.
#pragma once

#include <GL/glew.h>

#include <string>

#include "gfx/types.h"

namespace gfx::gl {

struct FormatInfo {
    GLenum internalFormat = 0;
    GLenum uploadFormat = 0;  // for uncompressed formats
    GLenum uploadType = 0;
    uint32_t bytesPerPixel = 0;  // uncompressed
    uint32_t bytesPerBlock = 0;  // 4x4 block formats
    bool depth = false;
    bool stencil = false;
};

// Zero internalFormat for TEX_FORMAT_UNKNOWN or an unknown value.
FormatInfo GetFormatInfo(TEXTURE_FORMAT format);

// True for the formats whose colour values are stored sRGB encoded.
bool IsSrgb(TEXTURE_FORMAT format);

GLenum ComparisonFunc(COMPARISON_FUNCTION func);
GLenum BlendFactor(BLEND_FACTOR factor);
GLenum BlendOperation(BLEND_OPERATION op);

// Discards errors raised so far, so that a later NoError() sees only new ones.
void ClearErrors();
// True when GL raised no error since the last check.
bool NoError();

// Sets the GL debug label of an object.
void Label(GLenum identifier, GLuint name, const std::string& label);

}  // namespace gfx::gl
