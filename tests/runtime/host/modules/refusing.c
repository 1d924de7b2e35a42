/* A module that is refused at load: built with REFUSE_VERSION it reports that version, built with
 * WITHOUT_UPDATE it lacks the update entry, else its initialise returns 0. Every entry it reaches
 * is logged, so a test sees which were called. */
#include "KXAPI.h"

static const KXAPI_HostTable* T;

#ifdef REFUSE_VERSION
KXAPI_EXPORT int32_t KXAPI_GetVersion(void) { return REFUSE_VERSION; }
#endif

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    T = table;
    T->Log(T->context, "refusing module: initialise called");
    return 0;
}

#ifndef WITHOUT_UPDATE
KXAPI_EXPORT void KXAPI_Update(float dt) {
    (void)dt;
    T->Log(T->context, "refusing module: update called");
}
#endif

KXAPI_EXPORT void KXAPI_Shutdown(void) { T->Log(T->context, "refusing module: shutdown called"); }
