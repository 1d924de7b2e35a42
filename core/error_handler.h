// Fatal-error report (standard error line, desktop message box, exit status 1) and the
// crash-signal handler that turns SIGABRT and SIGSEGV into such a report.
#pragma once

#include <string>

class ErrorHandler {
public:
    // Writes "[title] FATAL ERROR: message" to standard error, shows a zenity error box
    // (xmessage when zenity fails) and ends the process with status 1 through exit().
    [[noreturn]] static void ShowFatalError(const std::string& title, const std::string& message);

    // The text as one single-quoted word of the POSIX shell.
    static std::string ShellQuote(const std::string& text);

    // Installs SignalHandler for SIGABRT and SIGSEGV on an alternate stack. Everything the
    // handler needs (texts, argument vectors, program paths) is prepared here, because the
    // handler itself may neither allocate nor use stdio.
    static void InstallSignalHandlers();

    // Reports "Engine Crash" with the signal's description and ends the process with _exit(1).
    [[noreturn]] static void SignalHandler(int signal);

    // The message the crash report gives for a signal number.
    static std::string CrashMessage(int signal);
};
