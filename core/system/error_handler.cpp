#include "core/system/error_handler.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <vector>

#include "core/system/child_process.h"

namespace {

constexpr const char* kCrashTitle = "Engine Crash";
constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr size_t kSignalStackSize = 64 * 1024;

// The signals that end the program with a crash report.
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

const char* SignalDescription(int signal) {
    switch (signal) {
        case SIGABRT: return "SIGABRT (Abort called)";
        case SIGSEGV: return "SIGSEGV (Segmentation Fault)";
        case SIGBUS: return "SIGBUS (Bus Error)";
        case SIGFPE: return "SIGFPE (Floating-Point Exception)";
        case SIGILL: return "SIGILL (Illegal Instruction)";
        default: return "Unknown Signal";
    }
}

std::vector<std::string> ZenityArguments(const std::string& title, const std::string& text) {
    return {"zenity", "--error", "--no-markup", "--title=" + title, "--text=" + text};
}

std::vector<std::string> XmessageArguments(const std::string& title, const std::string& text) {
    return {"xmessage", "-center", "-buttons", "OK", title + ": " + text};
}

// Absolute path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    for (const char* start = path;; ++start) {
        const char* end = start;
        while (*end != '\0' && *end != ':') ++end;
        std::string candidate = end == start ? std::string(".") : std::string(start, end);
        candidate += '/';
        candidate += program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (*end == '\0') return {};
        start = end;
    }
}

// One crash report, prepared before any crash so the handler only reads it.
struct CrashReport {
    std::string line;  // the standard-error line, newline included
    std::vector<std::string> zenity, xmessage;
    std::vector<char*> zenityArgv, xmessageArgv;

    void Prepare(int signal) {
        const std::string message = ErrorHandler::CrashMessage(signal);
        line = std::string("[") + kCrashTitle + "] FATAL ERROR: " + message + "\n";
        zenity = ZenityArguments(kCrashTitle, message);
        xmessage = XmessageArguments(kCrashTitle, message);
        zenityArgv = child::Pointers(zenity);
        xmessageArgv = child::Pointers(xmessage);
    }
};

// One report per crash signal, in the order of kCrashSignals, and one for any other signal.
CrashReport g_reports[std::size(kCrashSignals)], g_otherReport;
std::string g_zenityPath, g_xmessagePath;
std::atomic<pid_t> g_reportingThread{0};
alignas(16) char g_mainSignalStack[kSignalStackSize];

// Runs a prepared box program and waits for it; true when it ran and ended with status 0.
// Only async-signal-safe calls.
bool ShowPrepared(const std::string& path, const std::vector<char*>& argv, bool quietStderr) {
    if (path.empty()) return false;
    child::Setup setup;
    setup.stderrToNull = quietStderr;
    return child::RunPrepared(path.c_str(), argv.data(), setup);
}

void WriteAll(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Sends every other thread of the process the crash signal; its handler sees that a report
// is under way and holds the thread still. The task list is read again until it names no
// thread that was not signalled yet, which catches threads started meanwhile. Only
// async-signal-safe calls, and static buffers: one thread at a time gets here.
void HoldOtherThreads(pid_t self) {
    static pid_t signalled[4096];
    static char entries[8192];
    size_t count = 0;
    const pid_t process = getpid();
    for (int round = 0; round < 64; ++round) {
        const int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        bool found = false;
        long got;
        while ((got = syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0) {
            for (long offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
                offset += entry->d_reclen;
                pid_t tid = 0;
                const char* c = entry->d_name;
                for (; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
                if (*c != '\0' || tid <= 0 || tid == self) continue;
                if (std::find(signalled, signalled + count, tid) != signalled + count) continue;
                if (count < std::size(signalled)) signalled[count++] = tid;
                syscall(SYS_tgkill, process, tid, SIGSEGV);
                found = true;
            }
        }
        close(dir);
        if (!found) return;
    }
}

}  // namespace

std::string ErrorHandler::ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) {
        if (ch == '\'')
            quoted += "'\\''";
        else
            quoted += ch;
    }
    quoted += '\'';
    return quoted;
}

std::string ErrorHandler::BoxText(const std::string& message) {
    if (message.size() <= BoxTextLimit) return message;
    size_t cut = BoxTextLimit;
    // Back off continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
    return message.substr(0, cut) + kEllipsis;
}

std::string ErrorHandler::CrashMessage(int signal) {
    return std::string("The engine core was aborted due to: ") + SignalDescription(signal);
}

void ErrorHandler::ShowFatalError(const std::string& title, const std::string& message) {
    std::cerr << "[" << title << "] FATAL ERROR: " << message << std::endl;
    ShowErrorBox(title, message);
    std::exit(1);
}

void ErrorHandler::ShowErrorBox(const std::string& title, const std::string& message) {
    const std::string text = BoxText(message);
    child::Setup quiet;
    quiet.stderrToNull = true;
    if (!child::Run(ZenityArguments(title, text), quiet)) child::Run(XmessageArguments(title, text), {});
}

void ErrorHandler::InstallSignalHandlers() {
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) g_reports[i].Prepare(kCrashSignals[i]);
    g_otherReport.Prepare(0);
    g_zenityPath = FindOnPath("zenity");
    g_xmessagePath = FindOnPath("xmessage");

    stack_t stack{};
    stack.ss_sp = g_mainSignalStack;
    stack.ss_size = sizeof(g_mainSignalStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = &ErrorHandler::SignalHandler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

void ErrorHandler::SignalHandler(int signal) {
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t reporting = 0;
    if (!g_reportingThread.compare_exchange_strong(reporting, self)) {
        // A crash inside the report ends at once; any other thread stays here until the
        // report ends the process.
        if (reporting == self) _exit(1);
        for (;;) pause();
    }
    const CrashReport* report = &g_otherReport;
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == signal) report = &g_reports[i];
    WriteAll(report->line);
    HoldOtherThreads(self);
    if (!ShowPrepared(g_zenityPath, report->zenityArgv, true)) ShowPrepared(g_xmessagePath, report->xmessageArgv, false);
    _exit(1);
}

CrashSignalStack::CrashSignalStack() {
    // A guard page below the stack makes an overflow of the handler itself fault cleanly.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mappingSize_ = kSignalStackSize + page;
    void* mapping = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return;
    mapping_ = mapping;
    mprotect(mapping_, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping_) + page;
    stack.ss_size = kSignalStackSize;
    installed_ = sigaltstack(&stack, &previous_) == 0;
}

CrashSignalStack::~CrashSignalStack() {
    if (installed_) {
        if (previous_.ss_flags & SS_DISABLE) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        } else {
            sigaltstack(&previous_, nullptr);
        }
    }
    if (mapping_) munmap(mapping_, mappingSize_);
}
