// Time from exec to the first presented frame: KX_Sim in a project folder against a bare GLFW
// program opening the same window. Watches the screen centre of $DISPLAY (no window manager, so
// windows open at the origin) until the clear colour appears.
//   startup <KX_Sim> <project folder> <bare_window> [runs]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/median.h"

namespace {

using Clock = std::chrono::steady_clock;

bool CentreShowsClearColour(Display* display) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 640, 360, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return std::abs(r - 63) <= 6 && std::abs(g - 63) <= 6 && std::abs(b - 79) <= 6;
}

void WaitUntilCleared(Display* display) {
    while (CentreShowsClearColour(display)) usleep(1000);
}

// Seconds from fork/exec to the first frame on screen, or a negative value on failure.
double TimeToFirstFrame(Display* display, const char* program, const char* folder) {
    WaitUntilCleared(display);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder) != 0) _exit(127);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    while (Clock::now() - start < std::chrono::seconds(60)) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
        if (CentreShowsClearColour(display)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        usleep(500);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <KX_Sim> <project folder> <bare_window> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup: no X display\n");
        return 1;
    }
    std::vector<double> sim, bare;
    for (int i = 0; i < runs; ++i) {
        const double s = TimeToFirstFrame(display, argv[1], argv[2]);
        const double b = TimeToFirstFrame(display, argv[3], argv[2]);
        if (s < 0 || b < 0) {
            std::fprintf(stderr, "startup: a program ended or showed no frame\n");
            return 1;
        }
        sim.push_back(s);
        bare.push_back(b);
    }
    const double s = Median(sim), b = Median(bare);
    std::printf("KX_Sim first frame: %.1f ms, bare GLFW window: %.1f ms, ratio %.2f (median of %d)\n", s * 1e3,
                b * 1e3, s / b, runs);
    XCloseDisplay(display);
    return 0;
}
