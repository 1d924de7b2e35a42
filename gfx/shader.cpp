#include <filesystem>

#include "core/files/file_read.h"
#include "gfx/device.h"
#include "gfx/gl_util.h"
#include "gfx/hlsl_translate.h"

namespace gfx {

bool ShaderSourceFactory::Read(const std::string& path, std::string& text) const {
    std::filesystem::path file(path);
    if (file.is_relative() && !directory_.empty()) file = std::filesystem::path(directory_) / file;
    int error = 0;
    return ReadRegularFile(file, text, fileLimits::kShaderSource, &error) == ReadResult::Ok;
}

RefPtr<ShaderSourceFactory> CreateShaderSourceFactory(const std::string& directory) {
    return std::make_shared<ShaderSourceFactory>(directory);
}

Shader::~Shader() {
    if (gl_) glDeleteShader(gl_);
}

RefPtr<Shader> Device::CreateShader(const ShaderCreateInfo& info, std::string* errors) {
    auto fail = [errors](const std::string& message) {
        if (errors) *errors = message;
        return RefPtr<Shader>();
    };
    if (info.Desc.ShaderType != SHADER_TYPE_VERTEX && info.Desc.ShaderType != SHADER_TYPE_PIXEL)
        return fail("unsupported shader type");

    RefPtr<Shader> shader(new Shader(info.Desc));
    shader->samplerSuffix_ = info.CombinedSamplerSuffix;
    if (!info.Glsl.empty()) {
        shader->glsl_ = info.Glsl;
    } else {
        const ShaderSourceFactory fallback("");
        const ShaderSourceFactory& factory =
            info.pShaderSourceStreamFactory ? *info.pShaderSourceStreamFactory : fallback;
        std::string source = info.Source;
        if (source.empty()) {
            if (info.FilePath.empty()) return fail("no shader source");
            if (!factory.Read(info.FilePath, source)) return fail("cannot read shader file " + info.FilePath);
        }
        const IncludeReader readInclude = [&factory](const std::string& path, std::string& text) {
            return factory.Read(path, text);
        };
        std::string message;
        if (!TranslateHlslToGlsl(source, info.EntryPoint, info.Desc.ShaderType, info.CombinedSamplerSuffix,
                                 shader->glsl_, message, info.FilePath, readInclude))
            return fail(message);
    }

    shader->gl_ = glCreateShader(info.Desc.ShaderType == SHADER_TYPE_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (!shader->gl_) return fail("cannot create a GL shader object");
    const char* text = shader->glsl_.c_str();
    glShaderSource(shader->gl_, 1, &text, nullptr);
    glCompileShader(shader->gl_);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader->gl_, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        GLint length = 0;
        glGetShaderiv(shader->gl_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
        if (length > 0) glGetShaderInfoLog(shader->gl_, length, nullptr, log.data());
        return fail("GLSL compilation failed: " + log);
    }
    gl::Label(GL_SHADER, shader->gl_, info.Desc.Name);
    return shader;
}

}  // namespace gfx
