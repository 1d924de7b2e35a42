// Host function that switches the running game to another level.
#include "runtime/host_context.h"
#include "runtime/host_functions.h"
#include "runtime/host_text.h"

namespace KXAPIHost {

bool OpenLevel(void* ctx, const char* levelName) {
    Context* c = static_cast<Context*>(ctx);
    const auto name = BoundedText(levelName);
    if (!c || !name || name->empty()) return false;
    if (!c->loader) return false;
    return false;
}

}  // namespace KXAPIHost
