#include "editor/position_box.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace positionBox {

namespace {

std::string Decimal(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

// "x, y, z,  position, yaw yaw, pitch pitch"
std::string Values(float3 p, float yaw, float pitch) {
    return Decimal(p.x) + ", " + Decimal(p.y) + ", " + Decimal(p.z) + ", " + " position, " + Decimal(yaw) +
           " yaw, " + Decimal(pitch) + " pitch";
}

std::vector<char*> Pointers(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (std::string& a : args) out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::vector<std::string> ZenityArguments(float3 position, float yaw, float pitch) {
    return {"zenity", "--error", "--title= Position of Cam ", "--text=" + Values(position, yaw, pitch)};
}

std::vector<std::string> XmessageArguments(float3 position, float yaw, float pitch) {
    return {"xmessage", "-center", "-buttons", "OK", " Position of Cam : " + Values(position, yaw, pitch) + ", "};
}

void Show(float3 position, float yaw, float pitch) {
    // Everything the children use is made before forking: after a fork only plain system calls.
    std::vector<std::string> zenity = ZenityArguments(position, yaw, pitch);
    std::vector<std::string> xmessage = XmessageArguments(position, yaw, pitch);
    std::vector<char*> zenityArgv = Pointers(zenity), xmessageArgv = Pointers(xmessage);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t helper = fork();
    if (helper < 0) {
        if (devNull >= 0) close(devNull);
        return;
    }
    if (helper == 0) {
        // The helper forks again and ends at once, so the box's process belongs to init and the
        // editor waits only for this short step.
        if (fork() != 0) _exit(0);
        const pid_t box = fork();
        if (box == 0) {
            if (devNull >= 0) dup2(devNull, STDERR_FILENO);
            execvp(zenityArgv[0], zenityArgv.data());
            _exit(127);
        }
        int status = 0;
        bool shown = false;
        if (box > 0) {
            pid_t done;
            do {
                done = waitpid(box, &status, 0);
            } while (done < 0 && errno == EINTR);
            shown = done == box && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (!shown) execvp(xmessageArgv[0], xmessageArgv.data());
        _exit(0);
    }
    if (devNull >= 0) close(devNull);
    while (waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace positionBox
