// Run-time HLSL: one entry point of an HLSL source becomes GLSL 450 for the GL device.
#pragma once

#include <functional>
#include <string>

#include "gfx/types.h"

namespace gfx {

// Compiles the entry point with glslang to SPIR-V and emits GLSL 450 with SPIRV-Cross.
// Textures and their samplers become combined samplers named after the texture (a sampler
// must be named after its texture followed by samplerSuffix); vertex
// inputs with the semantic ATTRIBn get location n; the varyings between stages are named
// after their semantics so that separately translated stages link by name.
// An #include "name" is read through readInclude with name joined to the folder of sourceName
// (the path the source was read from); without a reader every include fails.
// On failure gives false and the compiler's message in error.
using IncludeReader = std::function<bool(const std::string& path, std::string& text)>;
bool TranslateHlslToGlsl(const std::string& source, const std::string& entryPoint, SHADER_TYPE type,
                         const std::string& samplerSuffix, std::string& glsl, std::string& error,
                         const std::string& sourceName = "", const IncludeReader& readInclude = {});

// Everything a translation depends on besides its arguments and the files it includes: the
// versions of glslang and SPIRV-Cross built in, and a digest of their libraries and of this
// translation code with its options. Translations agree when their identities and inputs do.
const std::string& TranslatorIdentity();

}  // namespace gfx
