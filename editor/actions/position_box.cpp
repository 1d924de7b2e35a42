#include "editor/actions/position_box.h"

#include <unistd.h>

#include <cstdio>

#include "core/system/child_process.h"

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

// Runs a prepared program and waits for it; true when it ended with status 0.
bool Run(char* const* argv, bool quietStderr) {
    child::Setup setup;
    setup.stderrToNull = quietStderr;
    return child::RunPrepared(argv[0], argv, setup);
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
    std::vector<char*> zenityArgv = child::Pointers(zenity), xmessageArgv = child::Pointers(xmessage);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t helper = fork();
    if (helper < 0) return;
    if (helper == 0) {
        // The helper forks again and ends at once, so the box's process belongs to init and the
        // editor waits only for this short step.
        if (fork() != 0) _exit(0);
        if (!Run(zenityArgv.data(), true)) Run(xmessageArgv.data(), false);
        _exit(0);
    }
    child::Wait(helper);
}

}  // namespace positionBox
