// A child process with a pipe to its standard input and one from its standard output and
// error together; used to drive openssl s_server and s_client.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace netpeer {

// Runs a program to completion; true when it exits with status 0.
bool Run(const std::vector<std::string>& argv);

class Process {
public:
    explicit Process(const std::vector<std::string>& argv);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void Write(const std::string& text);
    void CloseInput();
    // Reads output until it contains text; false when the output ends or 20 s pass
    // (a guard against a hanging test, not a timing check).
    bool WaitFor(const std::string& text);
    const std::string& Output() const { return output_; }
    // Waits for the process to end; its exit status, or -1.
    int Wait();
    void Stop();  // SIGSTOP: the process keeps its sockets but answers nothing
    void Kill();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string output_;
};

}  // namespace netpeer
