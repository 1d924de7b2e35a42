// Renderer set-up time: pipeline::Initialize (HLSL translated at run time, GL compile and link,
// textures, bindings) against compiling and linking the same GLSL directly with GL.
// Run: xvfb-run -a build/bench/bench_shader_setup [resource root]   (default: the build's bin/)
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/install_folder.h"
#include "bench/table_row.h"
#include "core/render/device_glue.h"
#include "core/render/pipeline.h"
#include "gfx/hlsl_translate.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

GLuint Compile(GLenum type, const std::string& text) {
    const GLuint s = glCreateShader(type);
    const char* p = text.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    return s;
}

// The four programs of the renderer built straight from their GLSL.
void LinkDirectly(const std::vector<std::pair<std::string, std::string>>& programs) {
    for (const auto& [vs, ps] : programs) {
        const GLuint program = glCreateProgram();
        const GLuint v = Compile(GL_VERTEX_SHADER, vs);
        glAttachShader(program, v);
        GLuint f = 0;
        if (!ps.empty()) glAttachShader(program, f = Compile(GL_FRAGMENT_SHADER, ps));
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) std::fprintf(stderr, "direct link failed\n");
        glDeleteShader(v);
        if (f) glDeleteShader(f);
        glDeleteProgram(program);
    }
    glFinish();
}

}  // namespace

int main(int argc, char** argv) {
    // Measure real compilation, not Mesa's on-disk shader cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    const std::string root = InstallationFolder(argc, argv, 1).string();
    if (glfwInit() != GLFW_TRUE) return 1;
    glfwWindowHint(GLFW_CLIENT_API, getGlfwClientApiHint());
    setDeviceWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(320, 240, "shader setup bench", nullptr, nullptr);
    gfx::RefPtr<gfx::Device> device;
    gfx::RefPtr<gfx::Context> context;
    gfx::RefPtr<gfx::SwapChain> swapChain;
    if (!window || !createDeviceAndSwapChain(window, device, context, swapChain) || !device) return 1;
    const gfx::SwapChainDesc& desc = swapChain->GetDesc();

    // First use of the translator in the process (glslang's built-in tables are made here).
    std::string glsl, errors;
    const auto tr0 = Clock::now();
    gfx::TranslateHlslToGlsl("float4 VS(float3 p : ATTRIB0) : SV_Position { return float4(p, 1); }", "VS",
                             gfx::SHADER_TYPE_VERTEX, "_sampler", glsl, errors);
    const double translatorStart = Ms(tr0, Clock::now());

    constexpr int kRuns = 10;
    double cold = 0, warm = 0;
    std::vector<std::pair<std::string, std::string>> programs;
    for (int run = 0; run <= kRuns; ++run) {
        const auto t0 = Clock::now();
        gfx::RefPtr<gfx::PipelineState> lit =
            pipeline::Initialize(device.get(), desc.ColorBufferFormat, desc.DepthBufferFormat, root.c_str(), {});
        glFinish();
        const auto t1 = Clock::now();
        if (!lit) {
            std::fprintf(stderr, "pipeline::Initialize failed\n");
            return 1;
        }
        if (run == 0) {
            cold = Ms(t0, t1);
            for (const auto* pso : {pipeline::s_ShadowPSO.get(), lit.get(), pipeline::s_TransparentPSO.get(),
                                    pipeline::s_OutlinePSO.get()}) {
                const gfx::GraphicsPipelineDesc& d = pso->GetDesc();
                programs.emplace_back(d.pVS->GetGLSL(), d.pPS ? d.pPS->GetGLSL() : std::string());
            }
        } else {
            warm += Ms(t0, t1);
        }
        lit.reset();
        pipeline::Shutdown();
    }
    warm /= kRuns;

    double direct = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto t0 = Clock::now();
        LinkDirectly(programs);
        direct += Ms(t0, Clock::now());
    }
    direct /= kRuns;

    // The four translations alone, warm.
    const auto factory = gfx::CreateShaderSourceFactory(root);
    const gfx::IncludeReader read = [&](const std::string& path, std::string& text) { return factory->Read(path, text); };
    const std::string sceneFile = "Shaders/shader.hlsl", shadowFile = "Shaders/shadow.hlsl";
    std::string source, shadowSource;
    factory->Read(sceneFile, source);
    factory->Read(shadowFile, shadowSource);
    const auto ts0 = Clock::now();
    for (int run = 0; run < kRuns; ++run) {
        gfx::TranslateHlslToGlsl(source, "VS", gfx::SHADER_TYPE_VERTEX, "_sampler", glsl, errors, sceneFile, read);
        gfx::TranslateHlslToGlsl(source, "PS", gfx::SHADER_TYPE_PIXEL, "_sampler", glsl, errors, sceneFile, read);
        gfx::TranslateHlslToGlsl(source, "PSOutline", gfx::SHADER_TYPE_PIXEL, "_sampler", glsl, errors, sceneFile,
                                 read);
        gfx::TranslateHlslToGlsl(shadowSource, "VS", gfx::SHADER_TYPE_VERTEX, "_sampler", glsl, errors, shadowFile,
                                 read);
    }
    const double translations = Ms(ts0, Clock::now()) / kRuns;

    std::printf("translator start-up (first HLSL translation in the process): %.2f ms\n", translatorStart);
    std::printf("pipeline::Initialize cold: %.2f ms, warm: %.2f ms (mean of %d)\n", cold, warm, kRuns);
    std::printf("direct GL compile+link of the same GLSL: %.2f ms (mean of %d)\n", direct, kRuns);
    std::printf("HLSL to GLSL translation of the four entry points, warm: %.2f ms (mean of %d)\n", translations, kRuns);
    std::printf("ratio Initialize/direct: cold %.2f, warm %.2f\n", cold / direct, warm / direct);
    TableRow("renderer set-up, warm, against a GL compile and link", Figure(warm, "ms"), Figure(direct, "ms"),
             warm / direct, "none");

    context.reset();
    swapChain.reset();
    device.reset();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
