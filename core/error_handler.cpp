/*
 * Turns a fatal error or a crash signal into a standard-error line, a desktop box and exit status
 * 1, along two separate paths. ShowFatalError runs in ordinary code, so it may allocate, go
 * through the shell and leave by exit(). For crashes, InstallSignalHandlers fills the global
 * reports and program paths in advance, and SignalHandler later only reads them and works through
 * write, fork and execve. The globals must therefore be complete before the handlers are installed
 * and stay unchanged afterwards.
 */
#include "core/error_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <cstdlib>
#include <iostream>

extern char** environ;

namespace {

constexpr const char* kCrashTitle = "Engine Crash";

const char* SignalDescription(int signal) {
    switch (signal) {
        case SIGABRT: return "SIGABRT (Abort called)";
        case SIGSEGV: return "SIGSEGV (Segmentation Fault)";
        default: return "Unknown Signal";
    }
}

// Absolute path of a program found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string dirs = path;
    size_t start = 0;
    // The <= lets a trailing colon count as one last empty entry: for "/bin:" the second pass
    // starts at 5, equal to the size, and looks in ".".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// One crash report, prepared before any crash so the handler only reads it.
struct CrashReport {
    std::string line;  // the standard-error line, newline included
    std::string zenityTitle, zenityText, xmessageText;
    // These point into the strings above, so Prepare sets the strings first, and a prepared report
    // must not be copied, moved or edited.
    const char* zenityArgv[5] = {};
    const char* xmessageArgv[6] = {};

    void Prepare(int signal) {
        const std::string message = ErrorHandler::CrashMessage(signal);
        line = std::string("[") + kCrashTitle + "] FATAL ERROR: " + message + "\n";
        zenityTitle = std::string("--title=") + kCrashTitle;
        zenityText = "--text=" + message;
        xmessageText = std::string(kCrashTitle) + ": " + message;
        const char* z[] = {"zenity", "--error", zenityTitle.c_str(), zenityText.c_str(), nullptr};
        const char* x[] = {"xmessage", "-center", "-buttons", "OK", xmessageText.c_str(), nullptr};
        std::copy(std::begin(z), std::end(z), zenityArgv);
        std::copy(std::begin(x), std::end(x), xmessageArgv);
    }
};

CrashReport g_abortReport, g_segvReport, g_otherReport;
std::string g_zenityPath, g_xmessagePath;
// Kernel id of the thread that is reporting a crash; 0 means none, as no thread has that id.
std::atomic<long> g_handlerThread{0};
alignas(16) char g_altStack[64 * 1024];

// Runs a prepared program and waits for it; returns its wait status, or -1 when it could not run.
// Only async-signal-safe calls.
int RunAndWait(const std::string& path, const char* const* argv, bool quietStderr) {
    if (path.empty()) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (quietStderr) {
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        }
        execve(path.c_str(), const_cast<char* const*>(argv), environ);
        // Reached only when execve fails. The parent then sees a non-zero status, and _exit keeps
        // the child from running the parent's exit handlers.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

void WriteAll(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        // Gives up silently, since there is nowhere left to report to and the desktop box should
        // still follow.
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

std::string ErrorHandler::ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds \' and reopens
    // it: it's becomes 'it'\''s'.
    for (char ch : text) {
        if (ch == '\'')
            quoted += "'\\''";
        else
            quoted += ch;
    }
    quoted += '\'';
    return quoted;
}

std::string ErrorHandler::CrashMessage(int signal) {
    return std::string("The engine core was aborted due to: ") + SignalDescription(signal);
}

void ErrorHandler::ShowFatalError(const std::string& title, const std::string& message) {
    std::cerr << "[" << title << "] FATAL ERROR: " << message << std::endl;
    const std::string zenity =
        "zenity --error --title=" + ShellQuote(title) + " --text=" + ShellQuote(message) + " 2>/dev/null";
    // A missing zenity makes the shell return a non-zero status too, so one test covers both a
    // missing and a failing program.
    if (std::system(zenity.c_str()) != 0) {
        const std::string xmessage = "xmessage -center -buttons OK " + ShellQuote(title + ": " + message);
        [[maybe_unused]] int ignored = std::system(xmessage.c_str());
    }
    std::exit(1);
}

void ErrorHandler::InstallSignalHandlers() {
    g_abortReport.Prepare(SIGABRT);
    g_segvReport.Prepare(SIGSEGV);
    g_otherReport.Prepare(0);
    g_zenityPath = FindOnPath("zenity");
    g_xmessagePath = FindOnPath("xmessage");

    // A stack overflow raises SIGSEGV with no room left for a handler frame, so the handler gets
    // its own stack. sigaltstack registers it for the calling thread.
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = &ErrorHandler::SignalHandler;
    action.sa_flags = SA_ONSTACK;
    // With an empty mask, a SIGSEGV can still interrupt the SIGABRT report, and SignalHandler then
    // ends the process at once.
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
    sigaction(SIGSEGV, &action, nullptr);
}

void ErrorHandler::SignalHandler(int signal) {
    const long self = syscall(SYS_gettid);
    long expected = 0;
    // When the exchange fails, expected receives the id of the thread already reporting, which the
    // next test compares with this one.
    if (!g_handlerThread.compare_exchange_strong(expected, self)) {
        // A crash inside the report ends at once; another thread waits for the report to end the process.
        if (expected == self) _exit(1);
        for (;;) pause();
    }
    const CrashReport& report =
        signal == SIGABRT ? g_abortReport : signal == SIGSEGV ? g_segvReport : g_otherReport;
    // Written before the boxes, because those wait for the user.
    WriteAll(report.line);
    if (RunAndWait(g_zenityPath, report.zenityArgv, true) != 0)
        RunAndWait(g_xmessagePath, report.xmessageArgv, false);
    _exit(1);
}
