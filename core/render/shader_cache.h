// Translated shaders kept between runs on disk and within a run in memory, so that a start does
// not translate HLSL that an earlier start translated already.
#pragma once

#include <filesystem>
#include <string>

#include "gfx/device.h"
#include "gfx/hlsl_translate.h"
#include "gfx/types.h"

namespace shaderCache {

// One entry point of an HLSL text.
struct Request {
    std::string source;
    std::string sourceName;  // path the source was read from, which includes are named relative to; may be empty
    std::string entryPoint;
    gfx::SHADER_TYPE stage = gfx::SHADER_TYPE_UNKNOWN;
    std::string samplerSuffix = "_sampler";
};

enum class Origin { Translated, Cached };

// The folder of the entries on disk: "kelvara/shaders" in $XDG_CACHE_HOME, or in ~/.cache when
// that is unset, empty or relative; empty when no absolute folder can be named.
std::filesystem::path Folder();

// The GLSL of the request, as gfx::TranslateHlslToGlsl gives it. An entry stored earlier serves
// when it is intact and its translator, request and every file that translation read through
// readInclude are byte for byte what they are now; anything else (no entry, a damaged or cut
// entry, a changed include) translates afresh and stores the entry. With fresh set, entries are
// not looked at but replaced. Entries that cannot be read or written are passed over in silence:
// the translation stands. False with the translator's message in error when the translation fails.
bool Translate(const Request& request, const gfx::IncludeReader& readInclude, std::string& glsl, std::string& error,
               Origin* origin = nullptr, bool fresh = false);

// The device's shader of info (its GLSL left empty) from the request's translation through
// Translate; a stored text that the driver refuses is translated afresh, so that damage no check
// can see still ends in the picture a translation gives. Empty with errors set on failure.
gfx::RefPtr<gfx::Shader> CreateShader(gfx::Device& device, gfx::ShaderCreateInfo info, const Request& request,
                                      const gfx::IncludeReader& readInclude, std::string& errors);

// The device's store of linked programs in the same folder ("<fingerprint>.program"): a binary
// serves only for the very key it was stored with; anything else is no binary.
gfx::ProgramBinaryStore ProgramStore();

// Forgets the entries kept in memory; the folder's stay.
void ClearMemory();

}  // namespace shaderCache
