/*
 * Draws the UI library's triangles with OpenGL into an offscreen texture, so that tests can read
 * single pixels back. Geometry and textures are turned into GL objects first and drawn by handle,
 * with positions in pixels from the top-left corner. GL counts rows from the bottom, so the
 * shader, the scissor box and the pixel lookup each turn y over. A frame runs BeginFrame, then the
 * draws, then ReadBack; Pixel and SavePpm see only the copy that the last ReadBack made. All
 * instances share one window and its context.
 */
#include "gl_render_interface.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <fstream>

namespace uitest {

namespace {

// The object behind a geometry handle: the handle is this struct's address, and 0 means no
// geometry. ReleaseGeometry frees it together with its GL objects.
struct Geometry {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Maps pixels to clip space, which runs from -1 to 1 with y upwards. On a 400 x 300 surface, pixel
// (100, 0) gives x = 100 * 2 / 400 - 1 = -0.5 and y = 1, the top edge.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
uniform vec2 screen;
uniform vec2 translation;
out vec4 vColour;
out vec2 vUv;
void main() {
    vec2 p = position + translation;
    gl_Position = vec4(p.x * 2.0 / screen.x - 1.0, 1.0 - p.y * 2.0 / screen.y, 0.0, 1.0);
    vColour = colour;
    vUv = uv;
})";

const char* kPixel = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D tex;
out vec4 result;
void main() { result = texture(tex, vUv) * vColour; })";

GLuint MakeTexture(int width, int height, const std::uint8_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not sample its image. Clamping keeps the linear filter from mixing in texels
    // of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}


// One hidden window for the whole test process: the GL driver stays loaded until exit, so leak
// reports inside it keep their library names.
GLFWwindow* SharedWindow() {
    // The static initialiser runs once, so a failure is remembered too and later calls return null
    // without another try. The context stays current on the thread that made the first call.
    static GLFWwindow* window = [] {
        if (!glfwInit()) return static_cast<GLFWwindow*>(nullptr);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        GLFWwindow* made = glfwCreateWindow(64, 64, "ui test", nullptr, nullptr);
        if (!made) return made;
        glfwMakeContextCurrent(made);
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) return static_cast<GLFWwindow*>(nullptr);
        // Drops an error that glewInit can leave behind in a core profile.
        glGetError();
        return made;
    }();
    return window;
}

}  // namespace

// Each early return leaves ok_ false, so Ok() reports a missing context, a failed link and an
// incomplete framebuffer alike.
GLRenderInterface::GLRenderInterface(int width, int height) : width_(width), height_(height) {
    window_ = SharedWindow();
    if (!window_) return;

    const auto compile = [](GLenum type, const char* text) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex), ps = compile(GL_FRAGMENT_SHADER, kPixel);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, ps);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion here and live on until the program goes.
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return;

    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return;
    // Stands in for "no texture": a sample of 1.0 in each channel leaves the vertex colour as it
    // is, so one shader serves both cases.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white);
    ok_ = true;
}

GLRenderInterface::~GLRenderInterface() {
    // GL ignores the name 0, so this also works after a constructor that stopped half-way. The
    // shared window stays open for the next instance.
    if (window_) {
        glDeleteTextures(1, &white_);
        glDeleteTextures(1, &colour_);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteProgram(program_);
    }
}

void GLRenderInterface::BeginFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    // glClear obeys the scissor test, so a box left on by the last draw would keep the rest of the
    // old picture.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLRenderInterface::ReadBack() {
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
}

Rgba GLRenderInterface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return {};
    // Row 0 of the copy is the bottom line. With a height of 300, y = 0 reads row 299 and y = 299
    // reads row 0.
    const std::uint8_t* p = &pixels_[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

bool GLRenderInterface::SavePpm(const std::string& path) const {
    std::vector<Rgba> image;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) image.push_back(Pixel(x, y));
    WritePpm(path, width_, height_, image);
    return true;
}

ui::CompiledGeometryHandle GLRenderInterface::CompileGeometry(std::span<const ui::Vertex> vertices,
                                                              std::span<const int> indices) {
    if (vertices.empty() || indices.empty()) return 0;
    // An index outside the vertices would make the GPU read past the buffer, so one bad index
    // refuses the whole mesh.
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) return 0;
    auto* g = new Geometry;
    glGenVertexArrays(1, &g->vao);
    glBindVertexArray(g->vao);
    glGenBuffers(1, &g->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size_bytes(), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g->ibo);
    // The vertex array records this binding, so it has to be bound already, and is unbound before
    // the index buffer could be.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size_bytes(), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ui::Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // A vertex is two floats of position (bytes 0 to 7), four colour bytes (8 to 11) and two
    // floats of uv from byte 12. These offsets must follow ui::Vertex. Normalising turns a colour
    // byte of 255 into 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ui::Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ui::Vertex), reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    g->count = static_cast<GLsizei>(indices.size());
    return reinterpret_cast<ui::CompiledGeometryHandle>(g);
}

void GLRenderInterface::RenderGeometry(ui::CompiledGeometryHandle geometry, ui::Vector2f translation,
                                       ui::TextureHandle texture) {
    auto* g = reinterpret_cast<Geometry*>(geometry);
    if (!g) return;
    ++draws;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glUseProgram(program_);
    glUniform2f(glGetUniformLocation(program_, "screen"), float(width_), float(height_));
    glUniform2f(glGetUniformLocation(program_, "translation"), translation.x, translation.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GLuint>(texture) : white_);
    glUniform1i(glGetUniformLocation(program_, "tex"), 0);
    glEnable(GL_BLEND);
    // Expects colours already multiplied by their alpha: white at half opacity comes as 128 in all
    // four channels and adds 128 to a black ground.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (scissor_) {
        glEnable(GL_SCISSOR_TEST);
        const int left = std::max(region_.left, 0), top = std::max(region_.top, 0);
        const int right = std::min(region_.right, width_), bottom = std::min(region_.bottom, height_);
        // A region that is empty or wholly outside the surface draws nothing, though the call has
        // been counted in draws.
        if (right <= left || bottom <= top) return;
        // GL wants the lower-left corner. On a height of 300, a region from top 10 to bottom 50
        // becomes y = 250 with height 40.
        glScissor(left, height_ - bottom, right - left, bottom - top);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void GLRenderInterface::ReleaseGeometry(ui::CompiledGeometryHandle geometry) {
    auto* g = reinterpret_cast<Geometry*>(geometry);
    if (!g) return;
    glDeleteBuffers(1, &g->ibo);
    glDeleteBuffers(1, &g->vbo);
    glDeleteVertexArrays(1, &g->vao);
    delete g;
}

ui::TextureHandle GLRenderInterface::LoadTexture(ui::Vector2i& size, const std::string& source) {
    loaded.push_back(source);
    std::ifstream in(source, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255 || width <= 0 || height <= 0)
        return 0;
    // Skips the single whitespace byte after the maximum value; left in, it would shift each
    // colour by one byte.
    in.get();
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3), rgba;
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return 0;
    for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    // Set only on success, so the caller's size is untouched when 0 is returned.
    size = ui::Vector2i{width, height};
    return MakeTexture(width, height, rgba.data());
}

ui::TextureHandle GLRenderInterface::GenerateTexture(std::span<const std::uint8_t> source, ui::Vector2i size) {
    // Needs four bytes for each pixel, so 2 x 3 takes at least 24; surplus bytes are ignored.
    if (size.x <= 0 || size.y <= 0 || source.size() < static_cast<size_t>(size.x) * size.y * 4) return 0;
    return MakeTexture(size.x, size.y, source.data());
}

void GLRenderInterface::ReleaseTexture(ui::TextureHandle texture) {
    GLuint name = static_cast<GLuint>(texture);
    if (name) glDeleteTextures(1, &name);
}

// Writes rows in the order given, top line first, and drops alpha. The header takes its size from
// the arguments, so pixels must hold width * height entries.
void WritePpm(const std::string& path, int width, int height, const std::vector<Rgba>& pixels) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const Rgba& p : pixels) out.put(char(p.r)).put(char(p.g)).put(char(p.b));
}

}  // namespace uitest
