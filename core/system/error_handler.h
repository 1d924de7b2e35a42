// Fatal-error report (standard error line, desktop message box, exit status 1) and the
// crash-signal handler that turns SIGABRT, SIGSEGV, SIGBUS, SIGFPE and SIGILL into such a report.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

class ErrorHandler {
public:
    // Writes "[title] FATAL ERROR: message" to standard error, shows a zenity error box
    // (xmessage when zenity fails) with the message as plain text, shortened to BoxText, and
    // ends the process with status 1 through exit().
    [[noreturn]] static void ShowFatalError(const std::string& title, const std::string& message);

    // Shows that box alone and returns once it is closed.
    static void ShowErrorBox(const std::string& title, const std::string& message);

    // The text as one single-quoted word of the POSIX shell.
    static std::string ShellQuote(const std::string& text);

    // The message as a box shows it: up to BoxTextLimit bytes, cut at a character boundary
    // and ended with an ellipsis when it is longer. Standard error always gets all of it.
    static std::string BoxText(const std::string& message);
    static constexpr std::size_t BoxTextLimit = 4096;

    // Installs SignalHandler for the five crash signals on an alternate stack of the calling
    // thread. Everything the handler needs (texts, argument vectors, program paths) is
    // prepared here, because the handler itself may neither allocate nor use stdio.
    static void InstallSignalHandlers();

    // Reports "Engine Crash" with the signal's description and ends the process with _exit(1).
    // The first crashing thread reports; every other thread of the process is held still
    // until the report ends, so nothing else runs or exits meanwhile.
    [[noreturn]] static void SignalHandler(int signal);

    // The message the crash report gives for a signal number.
    static std::string CrashMessage(int signal);
};

// An alternate signal stack for the thread that makes it, for as long as it lives, so that
// a stack overflow on that thread still reaches the crash report. Every thread the engine
// starts makes one first thing.
class CrashSignalStack {
public:
    CrashSignalStack();
    ~CrashSignalStack();
    CrashSignalStack(const CrashSignalStack&) = delete;
    CrashSignalStack& operator=(const CrashSignalStack&) = delete;

private:
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    stack_t previous_{};
    bool installed_ = false;
};
