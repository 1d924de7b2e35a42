/*
 * Defines the graphics handles shared across the program, which must be set before SetUpGui.
 * Destruction runs in reverse order, so the device handle goes last.
 */
#include "runtime/device_globals.h"

gfx::RefPtr<gfx::Device> g_pDevice;
gfx::RefPtr<gfx::Context> g_pContext;
gfx::RefPtr<gfx::SwapChain> g_pSwapChain;
gfx::RefPtr<gfx::PipelineState> g_pPSO;
