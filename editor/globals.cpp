// The editor's global objects, defined in one place so they are built in this order before main
// and destroyed in reverse order after it. g waits in its destructor for a package build still
// running; what that build reads lives longer: the string table l is built before g here, the
// shape-type list (core/scene/scene.cpp) ahead of all of these, and the shape id counter is a
// constant-initialised atomic.
#include "editor/controls.h"
#include "editor/device_globals.h"
#include "editor/gizmo.h"
#include "editor/languages.h"
#include "editor/panels/gui.h"

Languages l;
gfx::RefPtr<gfx::PipelineState> g_pPSO;
gfx::RefPtr<gfx::Device> g_pDevice;
gfx::RefPtr<gfx::Context> g_pContext;
gfx::RefPtr<gfx::SwapChain> g_pSwapChain;
gui g;
Controlls c;
Gizmo giz;
