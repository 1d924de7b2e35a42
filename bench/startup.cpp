// Time from exec to the first presented frame: KX_Sim on a project of the benchmark's own (an
// empty level, written into a temporary folder with the installation's Shaders/ and backends/
// beside it, as a package holds them) against a bare GLFW program opening the same window, in
// turns; the caches live in the project folder and are warm, then (a row for information) the
// shader cache is emptied before each start.
// Watches the screen centre of $DISPLAY (no window manager, so windows open at the origin) until
// the renderer's clear colour appears.
//   bench_startup [installation folder with KX_Sim] [runs]   (default: the build's bin/)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The renderer clears to linear 0.2 grey: 124 in the sRGB framebuffer.
constexpr int kClearLevel = 124;

bool CentreShowsClearColour(Display* display) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 640, 360, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return std::abs(r - kClearLevel) <= 6 && std::abs(g - kClearLevel) <= 6 && std::abs(b - kClearLevel) <= 6;
}

void WaitUntilCleared(Display* display) {
    while (CentreShowsClearColour(display)) usleep(1000);
}

// A 1x1 white PNG: the default material's texture.
constexpr unsigned char kWhitePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0x0d,
    0xef, 0x46, 0xb8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A project whose start level is empty and names an empty user-interface document; empty on failure.
fs::path MakeProject(const fs::path& installation) {
    std::string pattern = (fs::temp_directory_path() / "kx-bench-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    const fs::path folder = pattern;
    std::error_code error;
    fs::create_directories(folder / "Levels", error);
    fs::create_directories(folder / "Textures", error);
    std::ofstream(folder / (folder.filename().string() + "PS.json")) << "{\n    \"OLevel\": \"Main\"\n}";
    std::ofstream(folder / "Levels" / "Main.json")
        << "{\n    \"ABI\": \"\",\n    \"UIPath\": \"ui.rml\",\n    \"shadowMapSize\": 1024,\n    \"shapes\": [],\n"
           "    \"version\": 0\n}";
    std::ofstream(folder / "ui.rml") << "<rml><head></head><body></body></rml>\n";
    std::ofstream(folder / "Textures" / "Default.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(kWhitePng), sizeof kWhitePng);
    for (const char* name : {"Shaders", "backends"}) fs::create_directory_symlink(installation / name, folder / name, error);
    // One error code serves every step above, so what the player needs is looked at itself.
    if (!fs::exists(folder / "Levels" / "Main.json", error) || !fs::exists(folder / "Shaders" / "shader.hlsl", error) ||
        !fs::is_directory(folder / "backends", error)) {
        fs::remove_all(folder, error);
        return {};
    }
    return folder;
}

// The last line the program wrote to its standard error, kept in the project folder.
std::string LastLine(const fs::path& log) {
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// Seconds from fork/exec to the first frame on screen, or a negative value after a line on
// standard error. A fatal report ends the wait at once (its message box would wait for a click).
double TimeToFirstFrame(Display* display, const fs::path& program, const fs::path& folder) {
    const fs::path log = folder / "stderr.txt";
    WaitUntilCleared(display);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_startup: fork");
        return -1;
    }
    if (pid == 0) {
        setpgid(0, 0);  // with its message boxes, if any, in a group of its own
        if (chdir(folder.c_str()) != 0 || !freopen(log.c_str(), "w", stderr)) _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    int status = 0;
    for (int poll = 0; Clock::now() - start < std::chrono::seconds(60); ++poll) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "bench_startup: %s ended (status %d) before its first frame: %s\n",
                         program.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                         LastLine(log).c_str());
            return -1;
        }
        if (poll % 50 == 49 && LastLine(log).find("FATAL ERROR") != std::string::npos) {
            std::fprintf(stderr, "bench_startup: %s: %s\n", program.c_str(), LastLine(log).c_str());
            break;
        }
        if (CentreShowsClearColour(display)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        usleep(500);
    }
    if (seconds < 0 && Clock::now() - start >= std::chrono::seconds(60))
        std::fprintf(stderr, "bench_startup: %s showed no frame within 60 s\n", program.c_str());
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path installation = InstallationFolder(argc, argv, 1);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const fs::path sim = installation / "KX_Sim", bare = BenchmarkFolder() / "bench_bare_window";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 1;
    }
    const fs::path project = MakeProject(installation);
    if (project.empty()) {
        std::fprintf(stderr, "bench_startup: cannot write a project into %s\n", fs::temp_directory_path().c_str());
        return 1;
    }
    setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card needed
    // The caches (translated shaders, Mesa's) of the project alone, warmed by one run of each side.
    const fs::path cache = project / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    bool failed = false;
    const auto time = [&](const fs::path& program) {
        const double s = failed ? -1 : TimeToFirstFrame(display, program, project);
        failed = failed || s < 0;
        return s * 1e3;
    };
    time(sim);
    time(bare);
    const Turns warm = InTurns(runs, [&] { return time(sim); }, [&] { return time(bare); });
    const Turns cold = InTurns(
        runs,
        [&] {
            std::error_code error;
            fs::remove_all(cache / "kelvara", error);
            return time(sim);
        },
        [&] { return time(bare); });
    std::error_code error;
    fs::remove_all(project, error);
    XCloseDisplay(display);
    if (failed) return 1;
    PrintTurns("KX_Sim first frame (empty level) against a bare GLFW window", warm, "ms");
    PrintTurns("the same with no translated shaders in the cache", cold, "ms");
    TableRow("startup, first frame", Cell(warm.Ours(), "ms"), Cell(warm.Peer(), "ms"), warm.Ratio(), "<= 1.25");
    TableRow("startup, first frame, shader cache empty", Cell(cold.Ours(), "ms"), Cell(cold.Peer(), "ms"),
             cold.Ratio(), "none");
    return 0;
}
