// The host function table handed to a user module.
#pragma once

#include "KXAPI/KXAPI.h"
#include "runtime/host/host_context.h"

namespace KXAPIHost {

// A zero-filled table of version 3 and size 368 with every slot the player offers, its
// context pointing at ctx (which must outlive the module).
KXAPI_HostTable BuildHostTable(Context& ctx);

}  // namespace KXAPIHost
