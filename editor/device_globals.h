// The editor's rendering device objects, created at start-up and released at shutdown.
#pragma once

#include "gfx/device.h"

extern gfx::RefPtr<gfx::PipelineState> g_pPSO;  // the lit scene pipeline
extern gfx::RefPtr<gfx::Device> g_pDevice;
extern gfx::RefPtr<gfx::Context> g_pContext;
extern gfx::RefPtr<gfx::SwapChain> g_pSwapChain;
