/* Binds functions to the buttons of the window test's document and writes its label.
 * "button" logs "clicked"; "rebind" binds the clicked function to "button" once more. */
#include "KXAPI.h"

static const KXAPI_HostTable* T;

static void clicked(void) { T->Log(T->context, "clicked"); }

static void rebind(void) {
    T->Log(T->context, T->BindUIFunction(T->context, clicked, "button") ? "rebound" : "rebind failed");
}

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    T = table;
    if (!T->BindUIFunction(T->context, clicked, "button") || !T->BindUIFunction(T->context, rebind, "rebind") ||
        !T->SetText(T->context, "<b>&", "label") || T->BindUIFunction(T->context, clicked, "missing"))
        T->Log(T->context, "set-up failed");
    return 1;
}

KXAPI_EXPORT void KXAPI_Update(float dt) { (void)dt; }
KXAPI_EXPORT void KXAPI_Shutdown(void) {}
