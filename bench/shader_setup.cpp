// Renderer set-up time: pipeline::Initialize (shaders from the translation cache or translated
// from HLSL, GL compile and link, textures, bindings) against compiling and linking the same GLSL
// directly with GL, in turns.
// Run: xvfb-run -a build/bench/bench_shader_setup [resource root]   (default: the build's bin/)
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/install_folder.h"
#include "bench/table_row.h"
#include "bench/turns.h"
#include "core/render/device_glue.h"
#include "core/render/pipeline.h"
#include "core/render/shader_cache.h"
#include "gfx/hlsl_translate.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Does not look at the compile status; a shader that failed to compile shows up as a failed link
// in LinkDirectly. The caller deletes the returned shader.
GLuint Compile(GLenum type, const std::string& text) {
    const GLuint s = glCreateShader(type);
    const char* p = text.c_str();
    // A null length array tells GL that the string ends at its NUL. GL copies the text during the
    // call, so p need not outlive it.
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
        // An empty ps stands for a pipeline without a pixel shader; the program is then linked
        // from its vertex shader alone and f stays 0.
        if (!ps.empty()) glAttachShader(program, f = Compile(GL_FRAGMENT_SHADER, ps));
        glLinkProgram(program);
        GLint ok = 0;
        // Asking for the link status also makes a driver that links in the background finish this
        // program before the next one starts.
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) std::fprintf(stderr, "direct link failed\n");
        // A shader still attached is only marked for deletion here; it goes away when the program
        // is deleted below.
        glDeleteShader(v);
        if (f) glDeleteShader(f);
        glDeleteProgram(program);
    }
    // Waits for outstanding GL work, so that it counts in the time taken by the caller. The
    // initialize lambda in main does the same before it reads the clock.
    glFinish();
}

}  // namespace

int main(int argc, char** argv) {
    // Measure real compilation, not Mesa's on-disk shader cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    const std::string root = InstallationFolder(argc, argv, 1).string();
    if (glfwInit() != GLFW_TRUE) return 1;
    // Hints affect only windows created afterwards, so they all come before glfwCreateWindow. The
    // window stays hidden, as it is needed only for its GL context.
    glfwWindowHint(GLFW_CLIENT_API, getGlfwClientApiHint());
    setDeviceWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(320, 240, "shader setup bench", nullptr, nullptr);
    gfx::RefPtr<gfx::Device> device;
    gfx::RefPtr<gfx::Context> context;
    gfx::RefPtr<gfx::SwapChain> swapChain;
    if (!window || !createDeviceAndSwapChain(window, device, context, swapChain) || !device) return 1;
    const gfx::SwapChainDesc& desc = swapChain->GetDesc();

    // Entries of the shader cache in a folder of this run; "uncached" points below a file.
    std::string folder = (std::filesystem::temp_directory_path() / "kx-bench-shaders-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so from here on folder holds the name
    // of the directory really created.
    if (!mkdtemp(folder.data())) return 1;
    // No directory can be made below a plain file, so a cache placed under "file/xdg" can never
    // store an entry, and each run with that path has to translate again.
    std::ofstream(std::filesystem::path(folder) / "file") << "";
    const std::string cached = folder + "/xdg", uncached = folder + "/file/xdg";

    // Times one set-up with the given cache folder and undoes it, so that the next call starts
    // over. The environment change, the clearing of the memory cache and the shutdown all lie
    // outside the timed part.
    const auto initialize = [&](const std::string& cacheHome) {
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        shaderCache::ClearMemory();  // as in a new process
        const auto t0 = Clock::now();
        gfx::RefPtr<gfx::PipelineState> lit =
            pipeline::Initialize(device.get(), desc.ColorBufferFormat, desc.DepthBufferFormat, root.c_str(), {});
        glFinish();
        const double ms = Ms(t0, Clock::now());
        if (!lit) {
            std::fprintf(stderr, "pipeline::Initialize failed\n");
            std::exit(1);
        }
        // The reference held here is dropped before the pipeline shuts down; the same order is
        // kept after the GLSL has been collected below.
        lit.reset();
        pipeline::Shutdown();
        return ms;
    };

    // The first set-up of the process: glslang's built-in tables are made, the cache is empty.
    const double cold = initialize(cached);
    // Set up once more, untimed and kept alive this time, to read the GLSL that the direct side
    // will compile.
    gfx::RefPtr<gfx::PipelineState> lit =
        pipeline::Initialize(device.get(), desc.ColorBufferFormat, desc.DepthBufferFormat, root.c_str(), {});
    if (!lit) return 1;
    std::vector<std::pair<std::string, std::string>> programs;
    for (const auto* pso :
         {pipeline::s_ShadowPSO.get(), lit.get(), pipeline::s_TransparentPSO.get(), pipeline::s_OutlinePSO.get()}) {
        const gfx::GraphicsPipelineDesc& d = pso->GetDesc();
        // The pairs own their strings, so the text stays valid after the shutdown below. A missing
        // pixel shader becomes an empty string, which LinkDirectly recognises.
        programs.emplace_back(d.pVS->GetGLSL(), d.pPS ? d.pPS->GetGLSL() : std::string());
    }
    lit.reset();
    pipeline::Shutdown();

    // Compiles the same collected texts on each call, giving the peer figure for both comparisons
    // below.
    const auto direct = [&] {
        const auto t0 = Clock::now();
        LinkDirectly(programs);
        return Ms(t0, Clock::now());
    };
    // An odd count makes the median a true middle run: the sixth of 11 sorted values.
    constexpr int kRuns = 11;
    // The cold set-up above used this same folder, so its entries are already there when these
    // runs begin.
    const Turns fromCache = InTurns(kRuns, [&] { return initialize(cached); }, direct);
    const Turns translated = InTurns(kRuns, [&] { return initialize(uncached); }, direct);

    // The four translations alone, warm.
    const auto factory = gfx::CreateShaderSourceFactory(root);
    const gfx::IncludeReader read = [&](const std::string& path, std::string& text) { return factory->Read(path, text); };
    const std::string sceneFile = "Shaders/shader.hlsl", shadowFile = "Shaders/shadow.hlsl";
    std::string source, shadowSource, glsl, errors;
    // Both main sources are loaded before the clock starts; whatever they include is fetched
    // through read during the timed loop.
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
    // The mean for one set of four translations, not for a single one: 110 ms over the 11 runs
    // would print as 10 ms.
    const double translations = Ms(ts0, Clock::now()) / kRuns;
    // With an error code remove_all reports a failure there instead of throwing, so a folder that
    // cannot be removed does not lose the results.
    std::error_code error;
    std::filesystem::remove_all(folder, error);

    std::printf("pipeline::Initialize, first in the process with an empty cache: %.2f ms\n", cold);
    PrintTurns("pipeline::Initialize with the shaders in the cache, against a GL compile and link", fromCache, "ms");
    PrintTurns("pipeline::Initialize translating every shader, against a GL compile and link", translated, "ms");
    std::printf("HLSL to GLSL translation of the four entry points, warm: %.2f ms (mean of %d)\n", translations, kRuns);
    // These figures are times, so a lower ratio is better: 30 ms against 10 ms gives 3.00. The
    // target "none" marks the row as information.
    TableRow("renderer set-up, shaders cached, against a GL compile and link", Cell(fromCache.Ours(), "ms"),
             Cell(fromCache.Peer(), "ms"), fromCache.Ratio(), "none");
    TableRow("renderer set-up, shaders translated, against a GL compile and link", Cell(translated.Ours(), "ms"),
             Cell(translated.Peer(), "ms"), translated.Ratio(), "none");

    // The graphics objects are released while the window and its GL context still exist;
    // destroying the window first would leave them without a context to clean up in.
    context.reset();
    swapChain.reset();
    device.reset();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
