/* A stand-in for the programs under the fuzzer: behaves as its mode says, so that each outcome
 * the fuzzer tells apart can be shown on demand.
 *   fake_window MODE TITLE [FILE]
 * Modes: clean (a grey window that ends with 0 when asked to close), dark (the same, never drawn),
 * refuse (a fatal report line and status 1, no window), silent (status 255, nothing said),
 * report (a crash report line and status 1), sanitizer (a sanitizer report and status 1),
 * signal (a window that dies of SIGSEGV when asked to close), hang (no window, never ends),
 * deaf (a window that ignores the close request), grow (a window whose memory grows without
 * end, deaf to the close request), touch (a window that appends to FILE when asked to close, then ends with 0). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int is(const char* mode, const char* name) { return strcmp(mode, name) == 0; }

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: fake_window MODE TITLE [FILE]\n");
        return 2;
    }
    const char* mode = argv[1];
    if (is(mode, "refuse")) {
        fprintf(stderr, "[Level Load Error] FATAL ERROR: Invalid level file: not a level\n");
        return 1;
    }
    if (is(mode, "silent")) return 255;
    if (is(mode, "report")) {
        fprintf(stderr, "[Engine Crash] FATAL ERROR: The engine core was aborted due to: SIGSEGV (Segmentation Fault)\n");
        return 1;
    }
    if (is(mode, "sanitizer")) {
        fprintf(stderr, "=================================================================\n"
                        "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000011\n"
                        "SUMMARY: AddressSanitizer: heap-buffer-overflow fake.c:1 in main\n");
        return 1;
    }
    if (is(mode, "hang")) {
        for (;;) pause();
    }

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "fake_window: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const unsigned long grey = 0x7c7c7c;
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 320, 200, 0, 0,
                                        is(mode, "dark") ? BlackPixel(display, screen) : grey);
    XStoreName(display, window, argv[2]);
    Atom wmDelete = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &wmDelete, 1);
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);

    XEvent first;
    XNextEvent(display, &first); /* mapped: the window is up before anything else happens */
    for (;;) {
        if (is(mode, "grow")) {
            /* 32 MB more, touched, every 20 ms, until the fuzzer stops it. */
            const size_t step = 32u << 20;
            char* block = malloc(step);
            if (block) memset(block, 1, step);
            usleep(20000);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || (Atom)event.xclient.data.l[0] != wmDelete) continue;
        if (is(mode, "deaf")) continue;
        if (is(mode, "signal")) {
            signal(SIGSEGV, SIG_DFL);
            raise(SIGSEGV);
        }
        if (is(mode, "touch") && argc > 3) {
            FILE* f = fopen(argv[3], "a");
            if (f) {
                fputs("changed\n", f);
                fclose(f);
            }
        }
        break;
    }
    XCloseDisplay(display);
    return 0;
}
