/*
 * Answers a video request with false at once, ignoring its arguments.
 */
#include "runtime/host_stubs.h"

namespace KXAPIHost::Unavailable {

bool PlayVideo(void*, const char*, const char*) { return false; }

}  // namespace KXAPIHost::Unavailable
