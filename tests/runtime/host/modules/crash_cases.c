/* A module that crashes the player in the way KX_CRASH_CASE names:
 *   thread    a thread of the module faults;
 *   locked    a thread of the module faults while another one holds the allocator's lock;
 *   children  after a network call, a video decoder is started and, once the stand-in decoder
 *             has run, the update entry faults;
 *   bus, fpe, ill  the update entry touches a page past the end of an empty file, divides by
 *             zero, or runs an illegal instruction.
 * Files in the working directory tell the test what ran: "pipe-ignored" (1 or 0) after the
 * network call, "holder-blocked" (1, 0, or "sanitizer" in a sanitizer build) before the locked fault, "crashing" once the fault is about to
 * happen, "updates-after-crash" with the number of update calls after that, "shutdown-ran". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "KXAPI.h"

static const KXAPI_HostTable* T;
static const char* crashCase = "";
static int frames;
static atomic_int crashing;
static atomic_int go;
static atomic_int holderTid;
static int updatesAfterCrash;

/* Files are written with plain system calls (the allocator may be locked), whole or not at all: a
 * thread stopped by the crash between the write and the rename leaves the previous file. */
static void WriteFile(const char* name, const char* text) {
    char partial[256];
    snprintf(partial, sizeof partial, "%s.partial", name);
    int fd = open(partial, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    (void)!write(fd, text, strlen(text));
    close(fd);
    rename(partial, name);
}

static void Nap(void) {
    struct timespec t = {0, 10 * 1000 * 1000};
    nanosleep(&t, NULL);
}

static void Fault(void) {
    volatile int* page = mmap(NULL, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    WriteFile("crashing", "1\n");
    atomic_store(&crashing, 1);
    *page = 1;
}

static volatile int dividend = 7, zero = 0, quotient;

/* The sanitizer must not catch the division first. */
__attribute__((no_sanitize("undefined"))) static void Trap(const char* kind) {
    WriteFile("crashing", "1\n");
    atomic_store(&crashing, 1);
    if (strcmp(kind, "bus") == 0) {
        int fd = memfd_create("kx-empty", 0);
        volatile char* page = mmap(NULL, 4096, PROT_READ, MAP_SHARED, fd, 0);
        (void)page[0];
    } else if (strcmp(kind, "fpe") == 0) {
        quotient = dividend / zero;
    } else {
        __builtin_trap();
    }
}

static void* Crasher(void* unused) {
    (void)unused;
    while (!atomic_load(&go)) Nap();
    Fault();
    return NULL;
}

/* Blocks for good inside malloc_stats, which writes to standard error while it holds the main
 * arena's lock: standard error is made a pipe that is full and never read. */
static void* Holder(void* unused) {
    (void)unused;
    int fds[2];
    if (pipe(fds) != 0) return NULL;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    char block[4096] = {0};
    while (write(fds[1], block, sizeof block) > 0) {
    }
    while (write(fds[1], block, 1) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);
    FILE* full = fdopen(fds[1], "w");
    if (!full) return NULL;
    setvbuf(full, NULL, _IONBF, 0);
    atomic_store(&holderTid, (int)syscall(SYS_gettid));
    stderr = full;
    malloc_stats();
    return NULL;
}

/* True once the thread is blocked in write(2) (system call 1 on x86-64, 64 on arm64). */
static int BlockedInWrite(int tid) {
    char path[64], text[64] = {0};
    snprintf(path, sizeof path, "/proc/self/task/%d/syscall", tid);
    int fd = open(path, O_RDONLY);
    if (fd < 0) return 0;
    ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return 0;
#if defined(__aarch64__)
    return strncmp(text, "64 ", 3) == 0;
#else
    return strncmp(text, "1 ", 2) == 0;
#endif
}

static void Start(void* (*body)(void*)) {
    pthread_t thread;
    if (pthread_create(&thread, NULL, body, NULL) == 0) pthread_detach(thread);
}

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    T = table;
    const char* chosen = getenv("KX_CRASH_CASE");
    if (chosen) crashCase = chosen;
    /* Any network call makes the player ignore SIGPIPE from here on. */
    if (strcmp(crashCase, "children") == 0) {
        T->ConnectServer("127.0.0.1", "9", "");
        struct sigaction pipe;
        sigaction(SIGPIPE, NULL, &pipe);
        WriteFile("pipe-ignored", pipe.sa_handler == SIG_IGN ? "1\n" : "0\n");
    }
    return 1;
}

KXAPI_EXPORT void KXAPI_Update(float dt) {
    (void)dt;
    if (atomic_load(&crashing)) {
        char count[32];
        snprintf(count, sizeof count, "%d\n", ++updatesAfterCrash);
        WriteFile("updates-after-crash", count);
        return;
    }
    if (++frames != 3) {
        if (frames > 3 && strcmp(crashCase, "children") == 0 && access("ffmpeg-signals", F_OK) == 0) Fault();
        return;
    }
    if (strcmp(crashCase, "thread") == 0) {
        atomic_store(&go, 1);
        Start(Crasher);
    } else if (strcmp(crashCase, "locked") == 0) {
        /* A sanitizer's allocator has no lock that malloc_stats holds. */
        if (dlsym(RTLD_DEFAULT, "__asan_init")) {
            WriteFile("holder-blocked", "sanitizer\n");
            Start(Crasher);
            atomic_store(&go, 1);
            while (!atomic_load(&crashing)) Nap();
            return;
        }
        /* Both threads exist before the lock is taken: no allocation is needed afterwards. */
        Start(Crasher);
        Start(Holder);
        for (int i = 0; i < 500; ++i) {
            int tid = atomic_load(&holderTid);
            if (tid && BlockedInWrite(tid)) break;
            Nap();
        }
        WriteFile("holder-blocked", atomic_load(&holderTid) && BlockedInWrite(atomic_load(&holderTid)) ? "1\n" : "0\n");
        atomic_store(&go, 1);
        while (!atomic_load(&crashing)) Nap();
    } else if (strcmp(crashCase, "children") == 0) {
        T->PlayVideo(T->context, "clip.mp4", "screen");
    } else if (strcmp(crashCase, "bus") == 0 || strcmp(crashCase, "fpe") == 0 || strcmp(crashCase, "ill") == 0) {
        Trap(crashCase);
    }
}

KXAPI_EXPORT void KXAPI_Shutdown(void) { WriteFile("shutdown-ran", "1\n"); }
