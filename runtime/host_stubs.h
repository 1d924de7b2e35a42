// Stand-ins for host slots whose subsystem the player does not have yet: each fails
// safely (false) and does nothing.
#pragma once

#include <cstdint>

#include "KXAPI/KXAPI.h"

namespace KXAPIHost::Unavailable {

bool BindUIFunction(void* ctx, KXAPI_UICallback function, const char* elementId);
bool PlayVideo(void* ctx, const char* videoPath, const char* elementId);
bool SetText(void* ctx, const char* text, const char* elementId);
bool SetImage(void* ctx, const char* imagePath, const char* elementId);

}  // namespace KXAPIHost::Unavailable
