// Frame time of the player's renderer for 1, 100 and 1000 shaded, shadowed cubes against a bare
// OpenGL program drawing the same cubes with the same shaders and shadow pass in the simplest
// direct way: one program per pass, one uniform update and one indexed draw per cube; each side
// the median of measurements taken in turns.
//   bench_frame [installation folder with Shaders/] [seconds per side]   (default: the build's bin/)
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/frame_timing.h"
#include "bench/install_folder.h"
#include "bench/table_row.h"
#include "bench/turns.h"
#include "core/render/pipeline.h"
#include "core/scene/shapes.h"
#include "gfx/hlsl_translate.h"
#include "runtime/camera.h"

namespace {

// Draws each scene in one window through pipeline::RenderToTargets and through Bare::Frame, and
// compares the times. For each cube count main builds the scene, lights and matrices once and
// hands them to both sides, so only the way of drawing differs. Bare makes its GL objects in its
// constructor and therefore needs the context that BenchWindow::Open sets up. Both sides share
// that context, so neither can count on GL state from its own last turn. Colours, ambient light
// and shadow map size are set separately for each side and must be kept equal.
constexpr int kWidth = 1280, kHeight = 720, kShadowSize = 2048, kTurns = 9;

// The rotation is derived from the position, so cubes across the grid are turned differently: x =
// 0.8 and z = 4 give 5.6 and 44. Bare calls this at the origin just to get the mesh.
shapeProp Cube(float3 position) {
    shapeProp s;
    s.type = kCube;
    Shapes::CreateMesh(s, 0);
    s.position = position;
    s.scale = {0.5f, 0.5f, 0.5f};
    s.rotation = {position.x * 7, position.z * 11, 0};
    // Index 0 is the single material that main creates.
    s.MatAssignments[-1] = 0;
    return s;
}

// n cubes on a grid in front of a camera at the origin, and one shadow-casting sun.
std::vector<shapeProp> Scene(int n) {
    std::vector<shapeProp> scene;
    // The smallest square grid that holds n cubes: side 1 for 1, 10 for 100 and 32 for 1000.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i)
        scene.push_back(Cube({(i % side - side / 2) * 0.8f, -1.5f + (i / side % 3) * 0.3f, 4 + (i / side) * 0.8f}));
    // The sun comes after the cubes, so the vector holds n + 1 shapes and drawing loops must skip
    // it.
    shapeProp sun;
    sun.type = kDLight;
    sun.lightDirection = {-0.5f, -1, 0.3f};
    sun.lightIntensity = 2;
    scene.push_back(sun);
    return scene;
}

// View comes before projection because points are multiplied from the left as row vectors. The
// camera keeps its default state, and the aspect ratio follows the window size.
float4x4 CameraViewProjection() {
    CameraState cam;
    cam.projection = camera::Projection(60, kWidth, kHeight);
    return camera::View(cam) * cam.projection;
}

// ---- The bare program ----

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, with no error reported at this point.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compiles one entry point of a shader file under root, with its includes.
GLuint Compile(GLenum stage, const std::string& root, const std::string& file, const char* entry) {
    std::string glsl, error;
    const auto factory = gfx::CreateShaderSourceFactory(root);
    // Included files are resolved by the factory under root, so the factory must live until the
    // translation returns.
    const gfx::IncludeReader read = [&](const std::string& path, std::string& text) { return factory->Read(path, text); };
    if (!gfx::TranslateHlslToGlsl(ReadFile(root + "/" + file), entry,
                                  stage == GL_VERTEX_SHADER ? gfx::SHADER_TYPE_VERTEX : gfx::SHADER_TYPE_PIXEL,
                                  "_sampler", glsl, error, file, read)) {
        std::fprintf(stderr, "bench_frame: %s\n", error.c_str());
        std::exit(1);
    }
    const GLuint shader = glCreateShader(stage);
    const char* text = glsl.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    // The compile status is not read here: a shader that failed to compile makes the link fail,
    // and Link checks that.
    glCompileShader(shader);
    return shader;
}

GLuint Link(GLuint vs, GLuint ps) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    // A zero ps leaves the program with a vertex stage alone, which is enough for the shadow pass
    // since it writes only depth.
    if (ps) glAttachShader(program, ps);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "bench_frame: a bare program does not link\n");
        std::exit(1);
    }
    // Binding point 0 is where Frame binds the uniform buffer. A program without this block is
    // left as it is.
    const GLuint block = glGetUniformBlockIndex(program, "Constants");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
    return program;
}

// Holds plain GL names with no destructor; they last until the context goes away with the window.
struct Bare {
    GLuint lit = 0, shadow = 0, vao = 0, vbo = 0, ibo = 0, ubo = 0, white = 0, shadowMap = 0, shadowFbo = 0;
    GLuint linear = 0, point = 0;
    GLsizei indexCount = 0;

    explicit Bare(const std::string& root) {
        const std::string scene = "Shaders/shader.hlsl", shadowFile = "Shaders/shadow.hlsl";
        lit = Link(Compile(GL_VERTEX_SHADER, root, scene, "VS"), Compile(GL_FRAGMENT_SHADER, root, scene, "PS"));
        shadow = Link(Compile(GL_VERTEX_SHADER, root, shadowFile, "VS"), 0);
        // glUniform1i writes to the program in use, so lit must be current here. Units 0 and 1
        // match the texture units that Frame binds.
        glUseProgram(lit);
        glUniform1i(glGetUniformLocation(lit, "g_Texture"), 0);
        glUniform1i(glGetUniformLocation(lit, "g_ShadowMap"), 1);

        const shapeProp cube = Cube({0, 0, 0});
        std::vector<pipeline::Vertex> vertices;
        // Colours and texture coordinates are read at the vertex's index, so both arrays must be
        // at least as long as vert. The w of the position is dropped.
        for (size_t i = 0; i < cube.vert.size(); ++i) {
            const float4& v = cube.vert[i];
            vertices.push_back({{v.x, v.y, v.z}, cube.VColors[i], cube.UV[i]});
        }
        indexCount = static_cast<GLsizei>(cube.indices.size());
        glCreateBuffers(1, &vbo);
        glNamedBufferStorage(vbo, static_cast<GLsizeiptr>(vertices.size() * sizeof(pipeline::Vertex)), vertices.data(), 0);
        glCreateBuffers(1, &ibo);
        // Four bytes per index, in step with GL_UNSIGNED_INT in the draw call.
        glNamedBufferStorage(ibo, static_cast<GLsizeiptr>(cube.indices.size() * 4), cube.indices.data(), 0);
        glCreateBuffers(1, &ubo);
        // The storage is immutable, and without the dynamic flag glNamedBufferSubData would be
        // refused. The vertex and index buffers never change, so they do without it.
        glNamedBufferStorage(ubo, sizeof(pipeline::ObjectConstants), nullptr, GL_DYNAMIC_STORAGE_BIT);
        glCreateVertexArrays(1, &vao);
        glVertexArrayVertexBuffer(vao, 0, vbo, 0, sizeof(pipeline::Vertex));
        glVertexArrayElementBuffer(vao, ibo);
        // Position is 3 floats at byte 0, colour 3 floats at 12 and texture coordinates 2 floats
        // at 24. These must follow any change to pipeline::Vertex.
        const GLuint offsets[3] = {0, 12, 24}, sizes[3] = {3, 3, 2};
        for (GLuint i = 0; i < 3; ++i) {
            glEnableVertexArrayAttrib(vao, i);
            glVertexArrayAttribFormat(vao, i, static_cast<GLint>(sizes[i]), GL_FLOAT, GL_FALSE, offsets[i]);
            glVertexArrayAttribBinding(vao, i, 0);
        }
        // One white texel reads as 1 in every channel, so lit has a texture to sample that adds no
        // colour.
        const unsigned char pixel[4] = {255, 255, 255, 255};
        glCreateTextures(GL_TEXTURE_2D, 1, &white);
        glTextureStorage2D(white, 1, GL_SRGB8_ALPHA8, 1, 1);
        glTextureSubImage2D(white, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glCreateTextures(GL_TEXTURE_2D, 1, &shadowMap);
        glTextureStorage2D(shadowMap, 1, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize);
        glCreateFramebuffers(1, &shadowFbo);
        glNamedFramebufferTexture(shadowFbo, GL_DEPTH_ATTACHMENT, shadowMap, 0);
        // The framebuffer has a depth attachment and no colour buffer to draw to.
        glNamedFramebufferDrawBuffer(shadowFbo, GL_NONE);
        glCreateSamplers(1, &linear);
        // Magnification is linear by default; the default minification filter would use mipmaps,
        // and the white texture has a single level.
        glSamplerParameteri(linear, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glCreateSamplers(1, &point);
        glSamplerParameteri(point, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(point, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Lookups beyond the shadow map take the edge texel instead of wrapping round to the
        // opposite side.
        glSamplerParameteri(point, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(point, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Fills the constants shared by all cubes once, then draws the scene twice: from the light
    // into the shadow map, then from the camera into the window while sampling that map.
    void Frame(const std::vector<shapeProp>& scene, const float4x4& viewProj, const std::vector<pipeline::LightData>& lights,
               const float4x4& lightViewProj, const float4x4& shadowMatrix) {
        pipeline::ObjectConstants c{};
        c.shadowMatrix = shadowMatrix.Transpose();
        // The first value is the size of one shadow texel, 1/2048 or about 0.00049; the last is
        // the number of lights filled in below.
        c.shadowParams = {1.0f / kShadowSize, 0.005f, 0, static_cast<float>(lights.size())};
        // Ambient and material colour repeat the 0.02 and 0.8 that main gives the renderer; change
        // them together.
        c.ambient = {0.02f, 0.02f, 0.02f, 1};
        c.materialColor = {0.8f, 0.8f, 0.8f, 1};
        c.materialParams = {0.5f, 0, 0, 0};
        for (size_t i = 0; i < lights.size(); ++i) {
            // Each light is packed into three four-part vectors, with kind, intensity and range in
            // the spare fourth parts.
            c.lightPositions[i] = {lights[i].position.x, lights[i].position.y, lights[i].position.z, lights[i].kind};
            c.lightColors[i] = {lights[i].color.x, lights[i].color.y, lights[i].color.z, lights[i].intensity};
            c.lightDirections[i] = {lights[i].direction.x, lights[i].direction.y, lights[i].direction.z, lights[i].range};
        }
        glBindVertexArray(vao);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // glClear leaves depth untouched while depth writes are off, so this must come before both
        // clears.
        glDepthMask(GL_TRUE);

        // The lambda captures c by reference: viewProj is set once per pass, the model matrix per
        // cube, and the whole block is uploaded before each draw.
        auto drawAll = [&](const float4x4& vp) {
            c.viewProj = vp.Transpose();
            for (const shapeProp& s : scene) {
                if (s.type != kCube) continue;
                c.model = pipeline::GetModelMatrix(s).Transpose();
                glNamedBufferSubData(ubo, 0, sizeof c, &c);
                glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
            }
        };
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glUseProgram(shadow);
        drawAll(lightViewProj);

        // The shadow map must stop being the render target before the lit pass samples it. The
        // viewport changes too, from the map's size to the window's.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glUseProgram(lit);
        glBindTextureUnit(0, white);
        glBindSampler(0, linear);
        glBindTextureUnit(1, shadowMap);
        glBindSampler(1, point);
        drawAll(viewProj);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string root = InstallationFolder(argc, argv, 1).string();
    // The time is split over the turns: 2 seconds in 9 turns is about 0.22 s per measurement.
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    BenchWindow bench;
    if (!bench.Open("bench_frame", kWidth, kHeight)) return 1;
    GLFWwindow* window = bench.window;
    gfx::RefPtr<gfx::Device>& device = bench.device;
    gfx::RefPtr<gfx::Context>& context = bench.context;
    gfx::RefPtr<gfx::SwapChain>& swapChain = bench.swapChain;
    // The same map size as the bare program's, so that both shadow passes fill equally many
    // texels.
    windowState::shadowMap = kShadowSize;
    windowState::ambientIntensity = 0.02f;
    windowState::currentShape = -1;
    pipeline::s_Variant = pipeline::Variant::Player;
    std::vector<materialProp> materials(1);
    materials[0].color = {0.8f, 0.8f, 0.8f};
    const gfx::SwapChainDesc& desc = swapChain->GetDesc();
    gfx::RefPtr<gfx::PipelineState> lit =
        pipeline::Initialize(device.get(), desc.ColorBufferFormat, desc.DepthBufferFormat, root.c_str(), materials);
    if (!lit) {
        std::fprintf(stderr, "bench_frame: renderer set-up failed\n");
        return 1;
    }
    Bare bare(root);
    const float4x4 viewProj = CameraViewProjection();

    for (int n : {1, 100, 1000}) {
        const std::vector<shapeProp> scene = Scene(n);
        const std::vector<pipeline::LightData> lights = pipeline::CollectLights(scene);
        // lights[0] relies on Scene adding a sun to every scene, even the one with a single cube.
        const float4x4 lightViewProj = pipeline::GetLightViewProjection(device.get(), lights[0].direction);
        // Moves x and y from -1..1 to 0..1 for the shadow lookup: -1 becomes -0.5 + 0.5 = 0, and 1
        // becomes 1. Depth stays unchanged.
        const float4x4 bias = float4x4::Scale(0.5f, 0.5f, 1) * float4x4::Translation(0.5f, 0.5f, 0);
        const Turns t = InTurns(
            kTurns,
            [&] {
                return MillisecondsPerFrame(window, seconds / kTurns, [&] {
                    pipeline::RenderToTargets(lit, context.get(), swapChain->GetCurrentBackBufferRTV(),
                                              swapChain->GetDepthBufferDSV(), kWidth, kHeight, viewProj, device.get(),
                                              scene, materials);
                });
            },
            [&] {
                return MillisecondsPerFrame(window, seconds / kTurns, [&] {
                    bare.Frame(scene, viewProj, lights, lightViewProj, lightViewProj * bias);
                });
            });
        const std::string name = std::to_string(n) + (n == 1 ? " cube" : " cubes");
        PrintTurns(name + ", renderer against bare GL (ms per frame)", t, "ms", 2);
        TableRow("frame, " + name + ", against bare GL", Cell(t.Ours(), "ms", 2), Cell(t.Peer(), "ms", 2), t.Ratio(),
                 "<= 1.30");
    }
    // The pipeline state and the renderer's own resources go before bench, whose destructor
    // releases the device and the window on return.
    lit.reset();
    pipeline::Shutdown();
    return 0;
}
