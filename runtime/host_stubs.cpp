#include "runtime/host_stubs.h"

namespace KXAPIHost::Unavailable {

bool BindUIFunction(void*, KXAPI_UICallback, const char*) { return false; }
bool PlayVideo(void*, const char*, const char*) { return false; }
bool SetText(void*, const char*, const char*) { return false; }
bool SetImage(void*, const char*, const char*) { return false; }

}  // namespace KXAPIHost::Unavailable
