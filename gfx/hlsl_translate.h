// Run-time HLSL: one entry point of an HLSL source becomes GLSL 450 for the GL device.
#pragma once

#include <string>

#include "gfx/types.h"

namespace gfx {

// Compiles the entry point with glslang to SPIR-V and emits GLSL 450 with SPIRV-Cross.
// Textures and their samplers become combined samplers named after the texture (a sampler
// must be named after its texture followed by samplerSuffix); vertex
// inputs with the semantic ATTRIBn get location n; the varyings between stages are named
// after their semantics so that separately translated stages link by name.
// On failure gives false and the compiler's message in error.
bool TranslateHlslToGlsl(const std::string& source, const std::string& entryPoint, SHADER_TYPE type,
                         const std::string& samplerSuffix, std::string& glsl, std::string& error);

}  // namespace gfx
