// The captured frame of the user interface drawn with OpenGL in the simplest direct way: one
// program for textured draws and one for plain colours, a uniform for screen size and
// translation, one vertex array per geometry, premultiplied-alpha blending and the scissor.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>

#include "bench/ui_capture.h"

// Uploads a captured interface frame to OpenGL once and then replays its draw list as often as
// asked. Build needs a current context with direct state access; it links the programs, turns each
// geometry and texture into GL objects stored under its captured handle, and keeps the draws. Draw
// sets up blending and scissoring and issues the draws in captured order, finding the objects by
// those handles. With depth testing off, that order alone decides what lies on top.
class BareUi {
public:
    // False, after a line on standard error, when a program does not link.
    bool Build(const CapturedFrame& frame, int width, int height) {
        width_ = width;
        height_ = height;
        textured_ = Link(kTexturedFragment);
        colour_ = Link(kColourFragment);
        if (!textured_ || !colour_) return false;
        // Unit 0 is where Draw binds both the texture and the sampler.
        glProgramUniform1i(textured_, glGetUniformLocation(textured_, "tex"), 0);
        for (const auto& [handle, g] : frame.geometries) {
            Mesh& m = meshes_[handle];
            glCreateBuffers(1, &m.vbo);
            // Flags of 0 make the storage immutable and closed to later updates from the CPU,
            // which suits geometry that is only drawn.
            glNamedBufferStorage(m.vbo, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(g.vertices[0])),
                                 g.vertices.data(), 0);
            glCreateBuffers(1, &m.ibo);
            glNamedBufferStorage(m.ibo, static_cast<GLsizeiptr>(g.indices.size() * 4), g.indices.data(), 0);
            glCreateVertexArrays(1, &m.vao);
            glVertexArrayVertexBuffer(m.vao, 0, m.vbo, 0, sizeof(g.vertices[0]));
            glVertexArrayElementBuffer(m.vao, m.ibo);
            // Byte offsets within a vertex: two position floats fill 0 to 7, four colour bytes 8
            // to 11, and the texture coordinates start at 12. They must match the captured vertex
            // layout.
            const GLuint offsets[3] = {0, 8, 12};
            for (GLuint i = 0; i < 3; ++i) {
                glEnableVertexArrayAttrib(m.vao, i);
                glVertexArrayAttribBinding(m.vao, i, 0);
            }
            glVertexArrayAttribFormat(m.vao, 0, 2, GL_FLOAT, GL_FALSE, offsets[0]);
            glVertexArrayAttribFormat(m.vao, 1, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsets[1]);
            glVertexArrayAttribFormat(m.vao, 2, 2, GL_FLOAT, GL_FALSE, offsets[2]);
            m.count = static_cast<GLsizei>(g.indices.size());
        }
        for (const auto& [handle, t] : frame.textures) {
            GLuint& name = textures_[handle];
            // A full chain down to one texel: 256 by 64 gives 1 + 8 = 9 levels, and a size between
            // powers of two rounds down.
            const GLsizei levels = t.mipmapped ? 1 + static_cast<GLsizei>(std::log2(std::max(t.width, t.height))) : 1;
            glCreateTextures(GL_TEXTURE_2D, 1, &name);
            glTextureStorage2D(name, levels, GL_RGBA8, t.width, t.height);
            glTextureSubImage2D(name, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
            if (t.mipmapped) glGenerateTextureMipmap(name);
        }
        // One sampler overrides the filter and wrap settings of every texture. Those without
        // mipmaps have a single level, so the mipmap filter still works on them.
        glCreateSamplers(1, &sampler_);
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glSamplerParameteri(sampler_, wrap, GL_CLAMP_TO_EDGE);
        // The list is copied, so Draw does not go back to the captured frame.
        draws_ = frame.draws;
        return true;
    }

    void Draw() const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        glDisable(GL_FRAMEBUFFER_SRGB);  // the colours are sRGB bytes already
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnablei(GL_BLEND, 0);
        glBlendEquationSeparatei(0, GL_FUNC_ADD, GL_FUNC_ADD);
        // The colours are already multiplied by alpha, so the source factor is one.
        // Half-transparent white arrives as 0.5 and over black stays 0.5; multiplying by alpha
        // again would give 0.25.
        glBlendFuncSeparatei(0, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_SCISSOR_TEST);
        glBindSampler(0, sampler_);
        for (const CapturedDraw& d : draws_) {
            const auto mesh = meshes_.find(d.geometry);
            if (mesh == meshes_.end()) continue;
            // The scissor test stays on for the whole list, so a draw without its own rectangle
            // gets the full window.
            int left = 0, top = 0, right = width_, bottom = height_;
            if (d.scissorOn) {
                left = std::max(d.scissor.left, 0);
                top = std::max(d.scissor.top, 0);
                right = std::min(d.scissor.right, width_);
                bottom = std::min(d.scissor.bottom, height_);
            }
            // Skips draws that are clipped away entirely; glScissor would reject a negative size
            // and keep the previous rectangle.
            if (right <= left || bottom <= top) continue;
            const GLuint program = d.texture ? textured_ : colour_;
            glUseProgram(program);
            // Both programs share the vertex shader, which fixes this uniform at location 0. It is
            // set after glUseProgram because it goes to the program in use.
            glUniform4f(0, static_cast<float>(width_), static_cast<float>(height_), d.translation.x, d.translation.y);
            if (d.texture) glBindTextureUnit(0, textures_.at(d.texture));
            glBindVertexArray(mesh->second.vao);
            // Captured rectangles count down from the top, OpenGL's up from the bottom. In a
            // window 720 high, top 100 and bottom 300 give y = 420 and height 200.
            glScissor(left, height_ - bottom, right - left, bottom - top);
            glDrawElements(GL_TRIANGLES, mesh->second.count, GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_SCISSOR_TEST);
        glDisablei(GL_BLEND, 0);
        // Clearing the depth buffer obeys this mask, so it is switched back on for whatever
        // renders next.
        glDepthMask(GL_TRUE);
    }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };

    // Maps pixels to clip space with y flipped: at width 1280, x = 0, 640 and 1280 become -1, 0
    // and 1, while y = 0 becomes 1, the top edge.
    static constexpr const char* kVertex = R"(#version 450 core
layout(location = 0) uniform vec4 screenAndTranslation;
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main() {
    vec2 p = position + screenAndTranslation.zw;
    gl_Position = vec4(p.x * 2.0 / screenAndTranslation.x - 1.0, 1.0 - p.y * 2.0 / screenAndTranslation.y, 0.0, 1.0);
    vColour = colour;
    vUv = uv;
}
)";
    static constexpr const char* kTexturedFragment = R"(#version 450 core
uniform sampler2D tex;
in vec4 vColour;
in vec2 vUv;
out vec4 colour;
void main() { colour = texture(tex, vUv) * vColour; }
)";
    static constexpr const char* kColourFragment = R"(#version 450 core
in vec4 vColour;
in vec2 vUv;
out vec4 colour;
void main() { colour = vColour; }
)";

    // The compile status is not read here; a shader that fails to compile shows up as a link
    // failure in Link.
    static GLuint Compile(GLenum stage, const char* text) {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    }
    static GLuint Link(const char* fragment) {
        const GLuint program = glCreateProgram();
        glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
        glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fragment));
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) std::fprintf(stderr, "bench_ui: a bare program does not link\n");
        return ok ? program : 0;
    }

    int width_ = 0, height_ = 0;
    GLuint textured_ = 0, colour_ = 0, sampler_ = 0;
    std::map<ui::CompiledGeometryHandle, Mesh> meshes_;
    std::map<ui::TextureHandle, GLuint> textures_;
    std::vector<CapturedDraw> draws_;
};
