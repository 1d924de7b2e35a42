/*
 * Makes Shader objects and compiles them to GL shader objects. CreateShader has two paths: ready
 * GLSL is only stored, to be compiled when Device::LinkProgram calls Compile, while HLSL is read,
 * translated and compiled at once, so its errors reach the creator. Both end in Compile, which
 * keeps its result in gl_; a nonzero gl_ means the work is done. Compiling and deleting need a
 * current GL context.
 */
#include <filesystem>

#include "core/files/file_read.h"
#include "gfx/device.h"
#include "gfx/gl_util.h"
#include "gfx/hlsl_translate.h"

namespace gfx {

bool ShaderSourceFactory::Read(const std::string& path, std::string& text) const {
    std::filesystem::path file(path);
    // An empty directory_ leaves relative paths to the process's working directory.
    if (file.is_relative() && !directory_.empty()) file = std::filesystem::path(directory_) / file;
    int error = 0;
    return ReadRegularFile(file, text, fileLimits::kShaderSource, &error) == ReadResult::Ok;
}

RefPtr<ShaderSourceFactory> CreateShaderSourceFactory(const std::string& directory) {
    return std::make_shared<ShaderSourceFactory>(directory);
}

Shader::~Shader() {
    // GL only flags a shader still attached to a program, so programs already linked keep working.
    if (gl_) glDeleteShader(gl_);
}

namespace {

// The shader's compiled GL object, or 0 with the compiler's log in log.
GLuint CompileGlsl(SHADER_TYPE type, const std::string& glsl, std::string& log) {
    const GLuint shader = glCreateShader(type == SHADER_TYPE_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (!shader) {
        log = "cannot create a GL shader object";
        return 0;
    }
    const char* text = glsl.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    log.assign(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    log = "GLSL compilation failed: " + log;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

bool Device::Compile(Shader& shader, std::string& errors) {
    // Pipelines sharing a shader compile it once.
    if (shader.gl_) return true;
    shader.gl_ = CompileGlsl(shader.desc_.ShaderType, shader.glsl_, errors);
    // Second chance for stored GLSL that the driver refuses. If translating fails too, errors
    // keeps the first compiler log; after a successful retry that log is still there, so errors
    // counts only when the result is false.
    if (!shader.gl_ && shader.retranslate_) {
        std::string fresh, error;
        if (shader.retranslate_(fresh, error)) {
            // Replaced in the shader itself because LinkProgram builds its storage key from glsl_
            // after compiling.
            shader.glsl_ = std::move(fresh);
            shader.gl_ = CompileGlsl(shader.desc_.ShaderType, shader.glsl_, errors);
        }
        // Dropped whatever the outcome, so a shader is retranslated at most once.
        shader.retranslate_ = {};
    }
    if (!shader.gl_) return false;
    gl::Label(GL_SHADER, shader.gl_, shader.desc_.Name);
    return true;
}

RefPtr<Shader> Device::CreateShader(const ShaderCreateInfo& info, std::string* errors) {
    auto fail = [errors](const std::string& message) {
        if (errors) *errors = message;
        return RefPtr<Shader>();
    };
    // The types combine as bits, but a shader has one stage: VERTEX | PIXEL (3) is refused like
    // UNKNOWN (0).
    if (info.Desc.ShaderType != SHADER_TYPE_VERTEX && info.Desc.ShaderType != SHADER_TYPE_PIXEL)
        return fail("unsupported shader type");

    RefPtr<Shader> shader(new Shader(info.Desc));
    shader->samplerSuffix_ = info.CombinedSamplerSuffix;
    if (!info.Glsl.empty()) {
        // Compiled by the first pipeline that needs it.
        shader->glsl_ = info.Glsl;
        shader->retranslate_ = info.Retranslate;
        return shader;
    }
    const ShaderSourceFactory fallback("");
    const ShaderSourceFactory& factory = info.pShaderSourceStreamFactory ? *info.pShaderSourceStreamFactory : fallback;
    std::string source = info.Source;
    // Source text wins over FilePath, which is still passed to the translator.
    if (source.empty()) {
        if (info.FilePath.empty()) return fail("no shader source");
        if (!factory.Read(info.FilePath, source)) return fail("cannot read shader file " + info.FilePath);
    }
    const IncludeReader readInclude = [&factory](const std::string& path, std::string& text) {
        return factory.Read(path, text);
    };
    std::string message;
    if (!TranslateHlslToGlsl(source, info.EntryPoint, info.Desc.ShaderType, info.CombinedSamplerSuffix, shader->glsl_,
                             message, info.FilePath, readInclude))
        return fail(message);
    if (!Compile(*shader, message)) return fail(message);
    return shader;
}

}  // namespace gfx
