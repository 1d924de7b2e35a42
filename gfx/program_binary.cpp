// Linking a pipeline's program, or loading the driver's binary of it stored by an earlier run:
// the binary serves only for the very driver and shader texts it was made from, and one the
// driver refuses is replaced by a link.
#include <GL/glew.h>

#include <cstring>

#include "gfx/device.h"
#include "gfx/gl_util.h"

namespace gfx {
namespace {

std::string LinkLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    return log;
}

bool Linked(GLuint program) {
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

// A stored binary: the driver's format, then its bytes.
bool LoadBinary(GLuint program, const std::string& stored) {
    GLenum format = 0;
    if (stored.size() <= sizeof format) return false;
    std::memcpy(&format, stored.data(), sizeof format);
    glProgramBinary(program, format, stored.data() + sizeof format, static_cast<GLsizei>(stored.size() - sizeof format));
    return Linked(program);
}

std::string StoredBinary(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return {};
    GLenum format = 0;
    std::string stored(sizeof format + static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, stored.data() + sizeof format);
    if (written <= 0) return {};
    std::memcpy(stored.data(), &format, sizeof format);
    stored.resize(sizeof format + static_cast<size_t>(written));
    return stored;
}

}  // namespace

bool Device::LinkProgram(uint32_t& program, Shader& vs, Shader* ps, std::string& errors) {
    const auto key = [&] { return driver_ + '\0' + vs.glsl_ + '\0' + (ps ? ps->glsl_ : std::string()); };
    std::string stored;
    if (programStore_.Load && programStore_.Load(key(), stored)) {
        program = glCreateProgram();
        if (LoadBinary(program, stored)) return true;
        // Refused (another driver build, a damaged binary): linked afresh, without its errors.
        glDeleteProgram(program);
        gl::ClearErrors();
    }
    program = glCreateProgram();
    if (!Compile(vs, errors) || (ps && !Compile(*ps, errors))) return false;
    glAttachShader(program, vs.gl_);
    if (ps) glAttachShader(program, ps->gl_);
    if (programStore_.Store) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    if (!Linked(program)) {
        errors = "link failed: " + LinkLog(program);
        return false;
    }
    if (programStore_.Store) {
        // Keyed by the texts as linked: a retranslated shader's differ from those looked up.
        stored = StoredBinary(program);
        if (!stored.empty()) programStore_.Store(key(), stored);
    }
    return true;
}

}  // namespace gfx
