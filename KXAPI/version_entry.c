/* The version entry the module build links into every user module. */
#include "KXAPI.h"

KXAPI_EXPORT int32_t KXAPI_GetVersion(void) { return (int32_t)KXAPI_VERSION; }
