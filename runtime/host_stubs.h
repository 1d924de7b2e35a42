// Stand-ins for host slots whose subsystem the player does not have yet: each fails
// safely (false) and does nothing.
#pragma once

#include <cstdint>

#include "KXAPI/KXAPI.h"

namespace KXAPIHost::Unavailable {

bool PlayVideo(void* ctx, const char* videoPath, const char* elementId);

}  // namespace KXAPIHost::Unavailable
