/*
 * Turns one HLSL entry point into GLSL text by way of SPIR-V words held in memory. CompileToSpirv
 * has glslang parse, link and map the source, with Includer supplying included text.
 * TranslateHlslToGlsl then edits names, locations and bindings on the SPIR-V before SPIRV-Cross
 * prints it. The second step reads HLSL semantics that the first step was told to keep, so the
 * options of one and the loops of the other must change together.
 */
#include "gfx/hlsl_translate.h"

#include <glslang/build_info.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <cctype>
#include <cstdlib>
#include <charconv>
#include <filesystem>
#include <memory>
#include <vector>

namespace gfx {

namespace {

// The static is initialised once, on the first call, even when threads race for it, and a failure
// is remembered rather than tried again. The exit handler is registered only after a successful
// start.
bool InitGlslang() {
    static const bool ok = [] {
        if (!glslang::InitializeProcess()) return false;
        std::atexit([] { glslang::FinalizeProcess(); });
        return true;
    }();
    return ok;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// "ATTRIB3" -> 3; -1 for any other semantic.
int AttribIndex(const std::string& semantic) {
    const std::string s = Upper(semantic);
    // A size of 6 is the bare word ATTRIB with no number after it.
    if (s.rfind("ATTRIB", 0) != 0 || s.size() == 6) return -1;
    int n = -1;
    const char* first = s.data() + 6;
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    // The digits must reach the end of the string, so "ATTRIB3X" gives -1. from_chars accepts a
    // minus sign, so "ATTRIB-2" parses and is turned away by n >= 0.
    return (ec == std::errc() && ptr == last && n >= 0) ? n : -1;
}

// Quoted includes, named relative to the including file, read through the caller's reader.
class Includer : public glslang::TShader::Includer {
public:
    // Only a reference is kept, so the reader must outlive the includer; CompileToSpirv keeps its
    // includer within the one call.
    explicit Includer(const IncludeReader& read) : read_(read) {}

    IncludeResult* includeLocal(const char* headerName, const char* includerName, size_t depth) override {
        // A null result makes the include fail. The depth limit ends the recursion of a file that
        // includes itself.
        if (!read_ || depth > kMaxDepth) return nullptr;
        // From "shaders/a.hlsl", the header "../common/b.hlsl" becomes "common/b.hlsl". The result
        // is handed back as the name of the included file, so its own includes resolve from its
        // folder.
        const std::string path =
            (std::filesystem::path(includerName ? includerName : "").parent_path() / headerName).lexically_normal();
        auto text = std::make_unique<std::string>();
        if (!read_(path, *text)) return nullptr;
        // IncludeResult only points at the characters, so the string must live as long as it does.
        // The string travels as userData and is deleted with the result in releaseInclude.
        const std::string* held = text.release();
        return new IncludeResult(path, held->data(), held->size(), const_cast<std::string*>(held));
    }
    IncludeResult* includeSystem(const char*, const char*, size_t) override { return nullptr; }
    void releaseInclude(IncludeResult* result) override {
        if (!result) return;
        delete static_cast<std::string*>(result->userData);
        delete result;
    }

private:
    static constexpr size_t kMaxDepth = 16;
    const IncludeReader& read_;
};

bool CompileToSpirv(const std::string& source, const std::string& sourceName, const IncludeReader& readInclude,
                    const std::string& entryPoint, EShLanguage stage, std::vector<uint32_t>& spirv,
                    std::string& error) {
    glslang::TShader shader(stage);
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    const char* name = sourceName.c_str();
    // The shader keeps these pointers rather than copies, so text, length and name must stay in
    // place until parse is done.
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(entryPoint.c_str());
    shader.setSourceEntryPoint(entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write the semantics into the SPIR-V as decorations; TranslateHlslToGlsl reads
    // them back to choose locations and names.
    shader.setEnvTargetHlslFunctionality1();
    // Gives numbers to resources and varyings that the HLSL leaves unnumbered. Many are dropped or
    // replaced later, before GLSL is emitted.
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslOffsets);
    Includer includer(readInclude);
    if (!shader.parse(GetDefaultResources(), 100, false, messages, includer)) {
        error = shader.getInfoLog();
        return false;
    }
    // Declared after the shader so that it is destroyed first; the program refers to data owned by
    // the shader.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        error = program.getInfoLog();
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &options);
    return !spirv.empty();
}

// Without these decorations the GLSL carries no binding numbers, which leaves
// CreateGraphicsPipelineState free to assign slots after linking.
void DropBinding(spirv_cross::CompilerGLSL& compiler, spirv_cross::ID id) {
    compiler.unset_decoration(id, spv::DecorationBinding);
    compiler.unset_decoration(id, spv::DecorationDescriptorSet);
}

}  // namespace

const std::string& TranslatorIdentity() {
    static const std::string identity =
        "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." + std::to_string(GLSLANG_VERSION_MINOR) + "." +
        std::to_string(GLSLANG_VERSION_PATCH) + GLSLANG_VERSION_FLAVOR + ", SPIRV-Cross C API " +
        std::to_string(SPVC_C_API_VERSION_MAJOR) + "." + std::to_string(SPVC_C_API_VERSION_MINOR) + "." +
        std::to_string(SPVC_C_API_VERSION_PATCH) + ", build " + KX_TRANSLATOR_DIGEST;
    return identity;
}

bool TranslateHlslToGlsl(const std::string& source, const std::string& entryPoint, SHADER_TYPE type,
                         const std::string& samplerSuffix, std::string& glsl, std::string& error,
                         const std::string& sourceName, const IncludeReader& readInclude) {
    // Cleared first, so an early return leaves no text from a previous call.
    glsl.clear();
    error.clear();
    if (!InitGlslang()) {
        error = "glslang could not be initialised";
        return false;
    }
    if (type != SHADER_TYPE_VERTEX && type != SHADER_TYPE_PIXEL) {
        error = "unsupported shader stage";
        return false;
    }
    const EShLanguage stage = type == SHADER_TYPE_VERTEX ? EShLangVertex : EShLangFragment;
    std::vector<uint32_t> spirv;
    if (!CompileToSpirv(source, sourceName, readInclude, entryPoint, stage, spirv, error)) return false;

    // SPIRV-Cross reports failure by throwing, which is turned into a message here.
    try {
        spirv_cross::CompilerGLSL compiler(std::move(spirv));
        spirv_cross::CompilerGLSL::Options options = compiler.get_common_options();
        options.version = 450;
        options.es = false;
        options.vulkan_semantics = false;
        options.separate_shader_objects = false;
        compiler.set_common_options(options);

        // GLSL for OpenGL has no separate textures and samplers, so each pair used together
        // becomes one new object. This must come before get_shader_resources, or the new objects
        // would be missing from sampled_images.
        compiler.build_combined_image_samplers();
        for (const spirv_cross::CombinedImageSampler& c : compiler.get_combined_image_samplers()) {
            const std::string texture = compiler.get_name(c.image_id);
            const std::string sampler = compiler.get_name(c.sampler_id);
            // With the suffix "_sampler", texture "g_Tex" must be sampled through "g_Tex_sampler".
            // Two differently named samplers on one texture cannot both pass, which keeps the
            // texture's name free for a single combined object.
            if (sampler != texture + samplerSuffix) {
                error = "sampler '" + sampler + "' samples texture '" + texture + "'; its sampler must be named '" +
                        texture + samplerSuffix + "'";
                return false;
            }
            compiler.set_name(c.combined_id, compiler.get_name(c.image_id));
            DropBinding(compiler, c.combined_id);
        }
        const spirv_cross::ShaderResources resources = compiler.get_shader_resources();
        for (const auto& r : resources.uniform_buffers) DropBinding(compiler, r.id);
        for (const auto& r : resources.sampled_images) DropBinding(compiler, r.id);

        for (const auto& r : resources.stage_inputs) {
            const std::string semantic = compiler.get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE);
            if (type == SHADER_TYPE_VERTEX) {
                // ATTRIB2 gets location 2 in place of the automatic one, matching InputIndex 2 of
                // the input layout. Other semantics keep the location they have.
                const int index = AttribIndex(semantic);
                if (index >= 0) compiler.set_decoration(r.id, spv::DecorationLocation, static_cast<uint32_t>(index));
            } else if (!semantic.empty()) {
                // A TEXCOORD0 input here and a TEXCOORD0 output of the vertex stage both become
                // kx_TEXCOORD0. The location goes because the stages are numbered separately and
                // their numbers need not agree.
                compiler.set_name(r.id, "kx_" + Upper(semantic));
                compiler.unset_decoration(r.id, spv::DecorationLocation);
            }
        }
        // Pixel outputs are left alone: their locations select the render target and have no later
        // stage to match by name.
        if (type == SHADER_TYPE_VERTEX) {
            for (const auto& r : resources.stage_outputs) {
                const std::string semantic =
                    compiler.get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE);
                if (semantic.empty()) continue;
                compiler.set_name(r.id, "kx_" + Upper(semantic));
                compiler.unset_decoration(r.id, spv::DecorationLocation);
            }
        }
        glsl = compiler.compile();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace gfx
